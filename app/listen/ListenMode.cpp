#include "ListenMode.h"

#include "Frame.h"
#include "ShellState.h"
#include "TransportControls.h"
#include "Notify.h"
#include "zentrax.h"

#include "Chords.h"
#include "CommandIds.h"
#include "HarpModel.h"
#include "HoleUsage.h"
#include "ListeningSession.h"
#include "SongLoader.h"
#include "TabView.h"

#include <QTimer>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace qorvina::shell::listening {

namespace {

namespace cmd = res::cmd;

/// How long after the delay the last notes are judged at the song's end: the detector's
/// window and the input's buffer have been heard by then.
constexpr int kEndMarginMs = 100;

/// Listen as a user of the listening session: it judges what the session hands it.
class ListenUser final : public ListeningUser {
public:
    void hear(const std::vector<SongHeard> &heard) override;
    bool onHold(int32_t) override;
    void settingsChanged() override;
    void inputLost(const std::string &problem) override;
};

struct State {
    ListenUser user;
    /// Listen is on: it is a user of the session.
    bool on = false;
    std::unique_ptr<listen::LiveJudge> judge;
    std::optional<listen::TempoMap> map;
    std::string lastScore;
    /// The shown song told of other notes since the judge was made (another song, track or
    /// transposition): they need a judge of their own, even when they look like the last ones.
    bool notesChanged = false;
    /// A wrong note's text holds the note display until the next note is judged.
    bool holdsNoteDisplay = false;
};

State &state()
{
    static State s;
    return s;
}

ListeningSession &session() { return listeningSession(); }

const ListeningWindow &window() { return listeningWindow(); }

void repaint() { window().repaintView(); }

/// A fresh judge for the shown track as it is now.
void newPass()
{
    State &s = state();
    s.map.emplace(listen::storedTempos(), midifile::songReader.division);
    s.judge = std::make_unique<listen::LiveJudge>(listen::shownTrackNotes(*s.map), session().settings().judgeSettings());
    s.notesChanged = false;
    harp::noteEdges.assign(song::shownSong().displayNotes().size(), harp::NoEdge);
    harp::noteTiming.assign(harp::noteEdges.size(), harp::InTimeMark);
}

/// The early or late mark of a note judged right.
int8_t timingMark(const listen::NoteJudgement &j)
{
    if (j.verdict != listen::Verdict::Right || std::fabs(j.offsetMs) <= listen::Timing::kInTimeMs)
        return harp::InTimeMark;
    return j.offsetMs < 0 ? harp::EarlyMark : harp::LateMark;
}

/// Whether the shown track's notes are those the judge was made for.
bool judgeIsForShownNotes() { return !state().notesChanged; }

void showScore()
{
    State &s = state();
    if (!s.judge)
        return;
    const listen::Score score = s.judge->score();
    if (score.total == 0)
        return;
    s.lastScore = score.text();
    // Statistics shows the pass's score, how early or late, and on a line of its own the
    // right share by technique.
    const std::string timing = listen::timingOf(s.judge->judgements()).text();
    harp::setListenedScore(s.lastScore + (timing.empty() ? "" : ", " + timing) + "\nRight: " +
                           listen::techniqueShares(s.judge->notes(), s.judge->judgements(), &s.judge->judged()));
    window().showHint("Listened: " + s.lastScore);
}

/// The tab of key on the chosen harp ("+4", "3''"), or its note name when the harp has none.
std::string tabOf(int key)
{
    harp::TabEntry entry;
    return harp::lookupTab(key, entry) == 0 ? std::string(entry.tabText) : harp::noteLabel(key);
}

/// A wrong note in words on the hint line and, in the note display's few characters, in
/// tab; the note display keeps it until the next note has been judged.
void sayWrongNote(int heardKey, int wantedKey)
{
    window().showHint("You played " + listen::heardOnHarp(heardKey) + ", the song wants " +
                      listen::heardOnHarp(wantedKey));
    window().showNoteText("Played " + tabOf(heardKey) + ", not " + tabOf(wantedKey));
    state().holdsNoteDisplay = true;
}

/// Note i's mark on the tab: right, wrong (with what was heard) or missed.
void markNote(std::size_t i, const listen::NoteJudgement &j)
{
    if (i < harp::noteEdges.size())
        harp::setNoteMark(i, j.verdict == listen::Verdict::Right   ? harp::RightEdge
                             : j.verdict == listen::Verdict::Wrong ? harp::WrongEdge
                                                                   : harp::MissedEdge,
                          j.heardKey);
}

/// The chords among the notes just judged, heard again on the spectrum of what the input
/// heard while they sounded: every pitch of the chord together, and no leak beside it.
void hearChords(const std::vector<std::size_t> &judged)
{
    State &s = state();
    const std::vector<listen::JudgeNote> &notes = s.judge->notes();
    for (std::size_t i : judged) {
        if (!s.judge->inChord(i) || (i > 0 && notes[i - 1].startMs == notes[i].startMs))
            continue; // a chord is heard once, at its first note
        std::vector<int> keys;
        double end = notes[i].endMs;
        std::size_t last = i;
        for (; last < notes.size() && notes[last].startMs == notes[i].startMs; ++last) {
            keys.push_back(notes[last].key);
            end = std::max(end, notes[last].endMs);
        }
        int rate = 0;
        const std::vector<float> audio = session().input()->heardAudio(session().heardAt(notes[i].startMs),
                                                                   session().heardAt(end), rate);
        if (audio.empty() || rate <= 0)
            continue; // nothing kept: the pitch's judgement stands
        const listen::ChordHearing h = listen::hearChord(audio.data(), audio.size(), rate, 0.0,
                                                         1000.0 * static_cast<double>(audio.size()) / rate, keys,
                                                         listen::neighbourKeys(keys));
        for (std::size_t k = i; k < last; ++k) {
            listen::NoteJudgement j = s.judge->judgements()[k];
            j.verdict = h.verdict;
            s.judge->rejudge(k, j);
        }
        if (h.verdict == listen::Verdict::Wrong)
            window().showHint(!h.missing.empty()
                                  ? "The chord lacked " + listen::heardOnHarp(h.missing.front())
                                  : "Heard " + listen::heardOnHarp(h.extra.front()) + " beside the chord");
    }
}

/// Marks the notes just judged, and says what was wrong.
void showJudged(const std::vector<std::size_t> &judged)
{
    State &s = state();
    for (std::size_t i : judged) {
        const listen::NoteJudgement &j = s.judge->judgements()[i];
        markNote(i, j);
        if (i < harp::noteTiming.size())
            harp::noteTiming[i] = timingMark(j);
        s.holdsNoteDisplay = false;
        if (j.verdict == listen::Verdict::Wrong && !s.judge->inChord(i) &&
            i < song::shownSong().displayNotes().size())
            sayWrongNote(j.heardKey, song::shownSong().displayNotes()[i].key);
    }
}

/// What the session heard, on the song's time line: judged as the notes' windows close.
void judgeHeard(const std::vector<SongHeard> &heard)
{
    State &s = state();
    if (!s.on || !s.judge)
        return;
    const bool fresh = !judgeIsForShownNotes();
    if (fresh)
        newPass();   // another song, track or transposition: judge the notes shown now
    std::vector<listen::TimedPitch> timed;
    for (const SongHeard &h : heard)
        if (h.songMs)
            timed.push_back({*h.songMs, h.heard.pitch});
    s.judge->hear(timed);
    // The song clock stands still while the song does: nothing is judged until it plays on.
    if (!MIDIISPLAYING() || !session().clockRuns())
        return;
    const std::vector<std::size_t> judged = s.judge->judgeUpTo(session().songMsNow(), session().clock().speedPercent);
    hearChords(judged);
    showJudged(judged);
    // A note heard steadily in tune is marked right at once; its judgement above, once the
    // note has been heard long enough or its window has closed, keeps or replaces the mark.
    const std::vector<std::size_t> provisional = s.judge->provisionallyRight();
    for (std::size_t i : provisional)
        if (i < harp::noteEdges.size())
            harp::setNoteMark(i, harp::RightEdge);
    // Polled often: the view is painted again only when a mark changed.
    if (fresh || !judged.empty() || !provisional.empty())
        repaint();
}

void stopListening()
{
    State &s = state();
    if (s.on)
        session().leave(s.user);
    s.on = false;
    // The pass ends here: the song's end or a loop's return, heard by nobody, scores nothing.
    s.judge.reset();
    s.holdsNoteDisplay = false;
    window().setChecked(cmd::Listen, false);
}

void sayListeningStaysOff(const std::string &what)
{
    ui::messageBox(what + "\nListening stays off.", "Listen", ui::MessageIcon::Exclamation, ui::mainWindowId());
    window().setChecked(cmd::Listen, false);
}

void ListenUser::hear(const std::vector<SongHeard> &heard) { judgeHeard(heard); }

bool ListenUser::onHold(int32_t)
{
    state().holdsNoteDisplay = false; // the note display says what the song waits for
    return false;
}

void ListenUser::settingsChanged()
{
    State &s = state();
    if (s.judge)
        s.judge->setSettings(session().settings().judgeSettings());
}

void ListenUser::inputLost(const std::string &problem)
{
    State &s = state();
    s.on = false;
    s.judge.reset();
    s.holdsNoteDisplay = false;
    harp::noteEdges.clear();
    if (problem.empty())
        return; // the window went
    sayListeningStaysOff(problem);
    repaint();
}

} // namespace

bool isOn() { return state().on; }

bool holdsNoteDisplay() { return state().on && state().holdsNoteDisplay; }

void songChanged(song::Change change)
{
    // Another song: the last score (shown by Statistics) belongs to the one before.
    if (change == song::Change::Load)
        harp::setListenedScore({});
    if (change == song::Change::Load || change == song::Change::Close || change == song::Change::New ||
        song::shownSong().notesStale())
        state().notesChanged = true;
}

std::string lastScore() { return state().lastScore; }

void toggle()
{
    State &s = state();
    if (s.on) {
        showScore();
        stopListening();
        harp::noteEdges.clear();
        repaint();
        return;
    }
    std::string problem;
    if (!session().join(s.user, problem)) {
        sayListeningStaysOff(problem);
        return;
    }
    s.on = true;
    newPass();
    window().setChecked(cmd::Listen, true);
    offerToMute(!session().fromRecording());
}

namespace {

void judgeTheRest()
{
    State &s = state();
    if (!s.judge)
        return;
    session().poll();
    // The notes still due when the song ended are marked too (missed, mostly).
    for (std::size_t i : s.judge->judgeUpTo(1e12))
        markNote(i, s.judge->judgements()[i]);
    showScore();
    repaint();
}

} // namespace

void onEnd()
{
    State &s = state();
    if (!s.judge)
        return;
    QObject *owner = window().owner();
    const int delayMs = session().settings().latencyMs;
    if (!s.on || delayMs <= 0 || !owner) {
        judgeTheRest();
        return;
    }
    // The last notes reach the input the delay after they were played: judged once heard.
    session().poll();
    QTimer::singleShot(delayMs + kEndMarginMs, owner, [] { judgeTheRest(); });
}

void onLoopPass()
{
    State &s = state();
    if (!s.judge || !s.map)
        return;
    showScore();
    const std::optional<int32_t> loopStart = window().loopStart();
    s.judge->restartAt(loopStart ? s.map->msAt(*loopStart) : 0.0);
    std::fill(harp::noteEdges.begin(), harp::noteEdges.end(), harp::NoEdge);
    std::fill(harp::noteTiming.begin(), harp::noteTiming.end(), harp::InTimeMark);
    repaint();
}

void offerToMute(bool fromMicrophone)
{
    static bool told = false;
    const std::string advice = ownSoundAdvice(appPlayMode, fromMicrophone);
    if (told || advice.empty())
        return;
    told = true;
    if (ui::askYesNo(advice, "Listen", ui::mainWindowId()) && frame())
        frame()->setPlayMode(PLAY_MUTE);
}

std::string ownSoundAdvice(int playMode, bool fromMicrophone)
{
    if (!fromMicrophone || playMode == PLAY_MUTE)
        return {};
    return "The shown track plays through the speakers, and the microphone hears it as if you played it.\n"
           "Play all but the shown track (\"" +
           std::string(playModeText(PLAY_MUTE)) + "\") so that only you are heard?";
}

} // namespace qorvina::shell::listening
