#include "ListenMode.h"

#include "Chords.h"
#include "CommandIds.h"
#include "DisplayNotes.h"
#include "Bottomtoolbar2Dlg.h"
#include "HintService.h"
#include "HarpModel.h"
#include "HoleUsage.h"
#include "Judge.h"
#include "ListenSettings.h"
#include "ListeningInput.h"
#include "LiveListener.h"
#include "MainWnd.h"
#include "Notify.h"
#include "Practice.h"
#include "CommandRegistry.h"
#include "Displays.h"
#include "HarpLayoutHooks.h"
#include "ShellState.h"
#include "Transport.h"
#include "ShellState.h"
#include "SongLoader.h"
#include "TabView.h"
#include "WaitMode.h"
#include "zentrax.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QString>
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

struct State {
    std::unique_ptr<listen::LiveListener> listener;
    std::unique_ptr<listen::LiveJudge> judge;
    std::optional<listen::TempoMap> map;
    listen::SongClock clock;
    bool anchored = false;
    /// A child of the main window: it goes with the window, and listening stops with it.
    QPointer<QTimer> timer;
    std::string lastScore;
    /// The shown track's notes as the judge has them; other notes (a transposition, another
    /// track) need a judge of their own.
    std::vector<harp::DisplayNote> judgedNotes;
    /// Another song was loaded: its tempo map and notes need a judge of their own, even when
    /// they look like the last song's.
    bool songChanged = false;
    listen::ListenSettings settings;
    /// The recording of QORVINA_LISTEN_WAV, empty when the microphone is the input.
    std::string wavPath;
    /// The recording waits for the song to play: its time 0 is the song's start.
    bool wavWaitsForPlay = false;
    /// A wrong note's text holds the note display until the next note is judged.
    bool holdsNoteDisplay = false;
};

State &state()
{
    static State s;
    return s;
}

void repaint()
{
    if (mainWindow && mainWindow->view())
        mainWindow->view()->update();
}

/// A fresh judge for the shown track as it is now.
void newPass()
{
    State &s = state();
    s.map.emplace(listen::storedTempos(), midifile::songReader.division);
    s.judge = std::make_unique<listen::LiveJudge>(listen::shownTrackNotes(*s.map), s.settings.judgeSettings());
    s.judgedNotes.assign(harp::displayNotes, harp::displayNotes + std::max<int>(0, harp::displayNoteCount));
    s.songChanged = false;
    harp::noteEdges.assign(static_cast<std::size_t>(std::max<int>(0, harp::displayNoteCount)), harp::NoEdge);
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
bool judgeIsForShownNotes()
{
    const State &s = state();
    if (s.songChanged || s.judgedNotes.size() != static_cast<std::size_t>(std::max<int>(0, harp::displayNoteCount)))
        return false;
    return std::equal(s.judgedNotes.begin(), s.judgedNotes.end(), harp::displayNotes,
                      [](const harp::DisplayNote &a, const harp::DisplayNote &b) {
                          return a.eventIndex == b.eventIndex && a.key == b.key && a.startTick == b.startTick &&
                                 a.endTick == b.endTick;
                      });
}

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
    hintService().showMessage(QString::fromStdString("Listened: " + s.lastScore));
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
    hintService().showMessage(QString::fromStdString("You played " + listen::heardOnHarp(heardKey) +
                                                     ", the song wants " + listen::heardOnHarp(wantedKey)));
    noteDisplay.setText(QString::fromStdString("Played " + tabOf(heardKey) + ", not " + tabOf(wantedKey)));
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

/// When the song was at songMs, as the input heard it (the delay later).
listen::SteadyClock::time_point heardAt(double songMs)
{
    const State &s = state();
    const double ms = (songMs - s.clock.anchorSongMs) * 100.0 / std::max(1, s.clock.speedPercent) + s.settings.latencyMs;
    return s.clock.anchor +
           std::chrono::duration_cast<listen::SteadyClock::duration>(std::chrono::duration<double, std::milli>(ms));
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
        const std::vector<float> audio = s.listener->heardAudio(heardAt(notes[i].startMs), heardAt(end), rate);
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
            hintService().showMessage(QString::fromStdString(
                !h.missing.empty() ? "The chord lacked " + listen::heardOnHarp(h.missing.front())
                                   : "Heard " + listen::heardOnHarp(h.extra.front()) + " beside the chord"));
    }
}

void poll()
{
    State &s = state();
    if (!s.listener || !s.judge)
        return;
    const bool fresh = !judgeIsForShownNotes();
    if (fresh)
        newPass();   // another song, track or transposition: judge the notes shown now
    const auto heard = s.listener->take();
    if (!s.anchored)
        return;
    s.judge->hear(heard, s.clock);
    // The song clock stands still while the song does: nothing is judged until it plays on.
    if (!MIDIISPLAYING())
        return;
    const double now = s.clock.songMs(listen::SteadyClock::now());
    const std::vector<std::size_t> judged = s.judge->judgeUpTo(now, s.clock.speedPercent);
    hearChords(judged);
    for (std::size_t i : judged) {
        const listen::NoteJudgement &j = s.judge->judgements()[i];
        markNote(i, j);
        if (i < harp::noteTiming.size())
            harp::noteTiming[i] = timingMark(j);
        s.holdsNoteDisplay = false;
        if (j.verdict == listen::Verdict::Wrong && !s.judge->inChord(i) &&
            i < static_cast<std::size_t>(harp::displayNoteCount))
            sayWrongNote(j.heardKey, harp::displayNotes[i].key);
    }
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

/// What the listener hears is judged as soon as it is heard, not at the next tick of the
/// timer: the listener wakes the user-interface thread with a queued poll.
void wakeOnHeard()
{
    state().listener->setOnHeard([] {
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [] { poll(); }, Qt::QueuedConnection);
    });
}

void stopListening()
{
    State &s = state();
    stopListeningInput(s);
    s.anchored = false;
    s.holdsNoteDisplay = false;
    setCommandChecked(cmd::Listen, false);
}

void sayListeningStaysOff(const std::string &what)
{
    ui::messageBox(what + "\nListening stays off.", "Listen", ui::MessageIcon::Exclamation, ui::mainWindowId());
    setCommandChecked(cmd::Listen, false);
}

/// The listener on the microphone chosen in Listen Setup; null after telling the user why not.
std::unique_ptr<listen::LiveListener> listenToMicrophone(const listen::ListenSettings &settings)
{
    std::string problem;
    std::unique_ptr<listen::LiveListener> listener = openMicrophone(settings, problem);
    if (!listener)
        sayListeningStaysOff(problem);
    return listener;
}

} // namespace

void offerToMute(bool fromMicrophone)
{
    static bool told = false;
    const std::string advice = ownSoundAdvice(appPlayMode, fromMicrophone);
    if (told || advice.empty())
        return;
    told = true;
    if (ui::askYesNo(advice, "Listen", ui::mainWindowId()) && mainWindow && mainWindow->transportBar())
        mainWindow->transportBar()->setPlayMode(PLAY_MUTE);
}

std::string ownSoundAdvice(int playMode, bool fromMicrophone)
{
    if (!fromMicrophone || playMode == PLAY_MUTE)
        return {};
    return "The shown track plays through the speakers, and the microphone hears it as if you played it.\n"
           "Play all but the shown track (\"" +
           std::string(playModeText(PLAY_MUTE)) + "\") so that only you are heard?";
}

bool isOn() { return state().listener != nullptr; }

bool holdsNoteDisplay() { return state().listener && state().holdsNoteDisplay; }

void songLoaded()
{
    harp::setListenedScore({});
    state().songChanged = true;
}

std::string lastScore() { return state().lastScore; }

void toggle()
{
    State &s = state();
    if (s.listener) {
        showScore();
        stopListening();
        harp::noteEdges.clear();
        repaint();
        return;
    }
    s.settings = storedListenSettings();
    std::string problem;
    std::unique_ptr<listen::LiveListener> listener = openListeningInput(s.settings, s.wavPath, problem);
    if (!listener) {
        sayListeningStaysOff(problem);
        return;
    }
    // A recording stands in for the microphone: it plays from the song's position once the song plays.
    s.wavWaitsForPlay = !s.wavPath.empty();
    s.listener = std::move(listener);
    wakeOnHeard();
    newPass();
    if (!s.timer) {
        s.timer = new QTimer(mainWindow);
        s.timer->setInterval(listen::kLivePollMs);
        QObject::connect(s.timer, &QTimer::timeout, [] { poll(); });
        // The window goes (the program ends, or makes its window again): so does listening.
        QObject::connect(s.timer, &QObject::destroyed, [] {
            stopListening();
            harp::noteEdges.clear();
        });
    }
    s.timer->start();
    setCommandChecked(cmd::Listen, true);
    offerToMute(s.wavPath.empty());
}

void beforeStart()
{
    State &s = state();
    if (!s.listener)
        return;
    s.anchored = false; // the clock runs again from the first position of this start
    s.clock.stands = false;
    if (s.wavPath.empty())
        return;
    // A new start plays the recording afresh from where the song starts.
    s.listener->stop();
    s.listener->take();
    s.wavWaitsForPlay = true;
}

void settingsChanged()
{
    State &s = state();
    if (!s.listener)
        return;
    const listen::ListenSettings was = s.settings;
    s.settings = storedListenSettings();
    s.listener->setGainDb(s.settings.gainDb);
    if (s.judge)
        s.judge->setSettings(s.settings.judgeSettings());
    if (s.wavPath.empty() && s.settings.device != was.device) {
        // Another microphone: hear that one from now on.
        std::unique_ptr<listen::LiveListener> listener = listenToMicrophone(s.settings);
        if (!listener) {
            stopListening();
            harp::noteEdges.clear();
            repaint();
            return;
        }
        s.listener = std::move(listener);
        wakeOnHeard();
    }
}

void onPosition(int32_t tick)
{
    State &s = state();
    if (!s.listener || !s.map)
        return;
    if (!MIDIISPLAYING()) {
        // A seek while the song stands: the clock starts again when the song plays.
        s.anchored = false;
        s.clock.stands = false;
        return;
    }
    if (s.wavWaitsForPlay) {
        // The recording's time 0 is the song's start: it plays from this position's time.
        s.wavWaitsForPlay = false;
        std::string error;
        if (!s.listener->startWav(s.wavPath, error, s.map->msAt(tick)))
            hintService().showMessage(QString::fromStdString("The recording cannot be played: " + error));
    }
    // After a hold of Wait for Me the song was timed on from when the held note was heard to
    // begin, which may be before this position came.
    const std::optional<listen::SteadyClock::time_point> wentOn = waiting::wentOnFrom();
    s.clock.anchor = s.clock.stands && wentOn ? *wentOn : listen::SteadyClock::now();
    s.clock.anchorSongMs = s.map->msAt(tick);
    s.clock.speedPercent = practice::speed();
    s.clock.stands = false;
    s.anchored = true;
}

void onHold()
{
    State &s = state();
    s.holdsNoteDisplay = false; // the note display says what the song waits for
    if (!s.listener || !s.anchored)
        return;
    poll(); // what was heard before the hold, on the running clock
    s.clock.stands = true;
}

namespace {

void judgeTheRest()
{
    State &s = state();
    if (!s.judge)
        return;
    poll();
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
    if (s.settings.latencyMs <= 0 || !s.timer) {
        judgeTheRest();
        return;
    }
    // The last notes reach the input the delay after they were played: judged once heard.
    poll();
    QTimer::singleShot(s.settings.latencyMs + kEndMarginMs, s.timer.data(), [] { judgeTheRest(); });
}

void onLoopPass()
{
    State &s = state();
    if (!s.judge || !s.map)
        return;
    showScore();
    const practice::Loop loop = practice::loop();
    s.judge->restartAt(loop.isSet() ? s.map->msAt(loop.start) : 0.0);
    std::fill(harp::noteEdges.begin(), harp::noteEdges.end(), harp::NoEdge);
    std::fill(harp::noteTiming.begin(), harp::noteTiming.end(), harp::InTimeMark);
    repaint();
}

} // namespace qorvina::shell::listening
