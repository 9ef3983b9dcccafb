#include "Judge.h"
#include "SongModel.h"

#include "DisplayNotes.h"
#include "HarpModel.h"
#include "TabLayout.h"
#include "zentrax.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace qorvina::listen {

const char *verdictWord(Verdict v)
{
    switch (v) {
    case Verdict::Right: return "right";
    case Verdict::Wrong: return "wrong";
    default: return "missed";
    }
}

namespace {

/// The time one heard entry stands for: the spacing of the stream (one hop).
double hopMs(const std::vector<TimedPitch> &heard)
{
    if (heard.size() < 2)
        return 10.0;
    return std::max(1.0, (heard.back().ms - heard.front().ms) / static_cast<double>(heard.size() - 1));
}

std::size_t firstAt(const std::vector<TimedPitch> &heard, double ms)
{
    return static_cast<std::size_t>(
        std::lower_bound(heard.begin(), heard.end(), ms,
                         [](const TimedPitch &t, double v) { return t.ms < v; }) -
        heard.begin());
}

// The chord note i belongs to: the keys of every note starting with it.
std::vector<int> chordOf(const std::vector<JudgeNote> &notes, std::size_t i)
{
    std::vector<int> chord;
    for (std::size_t j = i; j-- > 0 && notes[j].startMs == notes[i].startMs;)
        chord.push_back(notes[j].key);
    for (std::size_t j = i; j < notes.size() && notes[j].startMs == notes[i].startMs; ++j)
        chord.push_back(notes[j].key);
    return chord;
}

bool matchesChord(const HeardPitch &p, const std::vector<int> &chord, double toleranceCents)
{
    if (!p.voiced)
        return false;
    for (int key : chord)
        if (std::fabs(p.midi - key) * 100.0 <= toleranceCents)
            return true;
    return false;
}

// Whether the note before note i's chord has a key of the chord (the note is repeated).
bool repeatsPreviousKey(const std::vector<JudgeNote> &notes, std::size_t i, const std::vector<int> &chord)
{
    std::size_t prev = i;
    while (prev-- > 0 && notes[prev].startMs == notes[i].startMs) {
    }
    return prev < notes.size() && std::find(chord.begin(), chord.end(), notes[prev].key) != chord.end();
}

/// How long the pitch of a note's attack may waver out of the tolerance within the note.
constexpr double kAttackWaverMs = 40.0;

struct Run {
    double length = 0.0;
    double startMs = 0.0;   ///< where the pitch of the longest run began
};

// The longest unbroken run of matching pitch inside the widened window. A pitch already
// sounding before the window may be the previous note's echo, not this one played early;
// unless this note repeats the previous key, such a run counts from the note's start.
Run longestMatchingRun(const std::vector<JudgeNote> &notes, std::size_t i, const std::vector<int> &chord,
                          const std::vector<TimedPitch> &heard, const JudgeSettings &settings, double hop)
{
    const JudgeNote &note = notes[i];
    const double from = note.startMs - settings.toleranceMs;
    const double to = note.endMs + settings.toleranceMs;
    std::size_t k = firstAt(heard, from);
    bool carried = k > 0 && matchesChord(heard[k - 1].pitch, chord, settings.toleranceCents);
    if (carried && i > 0 && repeatsPreviousKey(notes, i, chord))
        carried = false;
    Run run, best;
    double lastMatch = -1e12, onset = 0.0;
    for (; k < heard.size() && heard[k].ms <= to; ++k) {
        if (!matchesChord(heard[k].pitch, chord, settings.toleranceCents)) {
            run = {};
            carried = false;
            continue;
        }
        // A carried pitch counts from the note's own start only: what is left of the previous
        // note's release is over by then, a breath held into this note is not.
        if (!carried || heard[k].ms >= note.startMs) {
            if (run.length == 0.0) {
                // The note began where its pitch was first heard: a waver of the attack out of
                // the tolerance for a moment does not begin it anew. The detector hears a
                // pitch once most of its window holds it, about a hop after it began.
                if (heard[k].ms - lastMatch > kAttackWaverMs + hop)
                    onset = carried ? std::max(note.startMs, heard[k].ms - hop) : heard[k].ms - hop;
                run.startMs = onset;
            }
            run.length += hop;
            lastMatch = heard[k].ms;
        }
        if (run.length > best.length)
            best = run;
    }
    return best;
}

// A note not played right: Wrong with what was heard most while it was due, when enough
// was heard at all; otherwise missed.
NoteJudgement wrongOrMissed(const JudgeNote &note, double length, double needed,
                            const std::vector<TimedPitch> &heard, double hop)
{
    NoteJudgement out;
    std::map<int, std::pair<double, double>> byKey; // key -> (time, sum of cents)
    double voiced = 0.0;
    for (std::size_t k = firstAt(heard, note.startMs);
         k < heard.size() && heard[k].ms <= note.startMs + length; ++k) {
        const HeardPitch &p = heard[k].pitch;
        if (!p.voiced)
            continue;
        auto &slot = byKey[p.key()];
        slot.first += hop;
        slot.second += p.cents() * hop;
        voiced += hop;
    }
    if (voiced + 1e-9 < needed || byKey.empty())
        return out;
    auto most = std::max_element(byKey.begin(), byKey.end(), [](const auto &a, const auto &b) {
        return a.second.first < b.second.first;
    });
    out.verdict = Verdict::Wrong;
    out.heardKey = most->first;
    out.heardCents = most->second.second / most->second.first;
    return out;
}

} // namespace

NoteJudgement judgeNote(const std::vector<JudgeNote> &notes, std::size_t i,
                        const std::vector<TimedPitch> &heard, const JudgeSettings &settings)
{
    if (i >= notes.size())
        return {};
    const JudgeNote &note = notes[i];
    const std::vector<int> chord = chordOf(notes, i);
    const double hop = hopMs(heard);
    const double length = std::max(note.endMs - note.startMs, hop);
    // Long enough that a slide through the pitch (a bend on its way, the attack after the
    // previous note) does not count: a quarter of the note, at least minMatchMs, at most half.
    const double needed =
        std::max(hop, std::min(length / 2.0, std::max(settings.minMatchMs, length / 4.0)));
    if (const Run run = longestMatchingRun(notes, i, chord, heard, settings, hop); run.length + 1e-9 >= needed) {
        NoteJudgement right;
        right.verdict = Verdict::Right;
        right.offsetMs = run.startMs - note.startMs;
        return right;
    }
    return wrongOrMissed(note, length, needed, heard, hop);
}

bool heardSteadily(const std::vector<JudgeNote> &notes, std::size_t i, const std::vector<TimedPitch> &heard,
                   const JudgeSettings &settings, int hops)
{
    if (i >= notes.size() || heard.empty())
        return false;
    const double hop = hopMs(heard);
    return longestMatchingRun(notes, i, chordOf(notes, i), heard, settings, hop).length + 1e-9 >= hops * hop;
}

std::vector<TimedPitch> withoutDelay(std::vector<TimedPitch> heard, double latencyMs)
{
    for (TimedPitch &t : heard)
        t.ms -= latencyMs;
    return heard;
}

std::vector<NoteJudgement> judgeNotes(const std::vector<JudgeNote> &notes,
                                      const std::vector<TimedPitch> &heard,
                                      const JudgeSettings &settings)
{
    const std::vector<TimedPitch> played = withoutDelay(heard, settings.latencyMs);
    std::vector<NoteJudgement> out;
    out.reserve(notes.size());
    for (std::size_t i = 0; i < notes.size(); ++i)
        out.push_back(judgeNote(notes, i, played, settings));
    return out;
}

int Score::percent() const
{
    return total > 0 ? static_cast<int>(std::lround(100.0 * right / total)) : 0;
}

std::string Score::text() const
{
    return std::to_string(right) + " of " + std::to_string(total) + " notes, " +
           std::to_string(percent()) + " %";
}

Score scoreOf(const std::vector<NoteJudgement> &judged)
{
    Score s;
    s.total = static_cast<int>(judged.size());
    for (const NoteJudgement &j : judged)
        s.right += j.verdict == Verdict::Right;
    return s;
}

std::string techniqueShares(const std::vector<JudgeNote> &notes, const std::vector<NoteJudgement> &judged,
                            const std::vector<bool> *done)
{
    const char *const kinds[] = {"blow", "draw", "bends", "overblows"};
    int right[4] = {}, total[4] = {};
    for (std::size_t i = 0; i < notes.size() && i < judged.size(); ++i) {
        harp::TabEntry entry;
        if ((done && (i >= done->size() || !(*done)[i])) || harp::lookupTab(notes[i].key, entry) != 0)
            continue; // not judged, or not on this harp
        const int kind = entry.technique == harp::Blow ? 0
                         : entry.technique == harp::Draw ? 1
                         : entry.technique == harp::Over ? 3
                                                         : 2;
        ++total[kind];
        right[kind] += judged[i].verdict == Verdict::Right;
    }
    std::string out;
    for (int k = 0; k < 4; ++k)
        if (total[k] > 0)
            out += (out.empty() ? "" : ", ") + std::string(kinds[k]) + ' ' + std::to_string(right[k]) + " of " +
                   std::to_string(total[k]);
    return out;
}

std::string offsetText(double ms)
{
    const long v = std::lround(ms);
    return (v >= 0 ? "+" : "") + std::to_string(v) + "ms";
}

Timing timingOf(const std::vector<NoteJudgement> &judged)
{
    std::vector<double> offsets;
    for (const NoteJudgement &j : judged)
        if (j.verdict == Verdict::Right)
            offsets.push_back(j.offsetMs);
    Timing t;
    t.counted = static_cast<int>(offsets.size());
    if (offsets.empty())
        return t;
    const auto within = std::count_if(offsets.begin(), offsets.end(),
                                      [](double ms) { return std::fabs(ms) <= Timing::kInTimeMs; });
    t.withinPercent = static_cast<int>(std::lround(100.0 * static_cast<double>(within) / t.counted));
    std::sort(offsets.begin(), offsets.end());
    const std::size_t n = offsets.size();
    t.medianMs = n % 2 ? offsets[n / 2] : (offsets[n / 2 - 1] + offsets[n / 2]) / 2.0;
    return t;
}

std::string Timing::text() const
{
    if (counted == 0)
        return {};
    const std::string median = offsetText(medianMs);
    return "median " + median.substr(0, median.size() - 2) + " ms, " + std::to_string(withinPercent) +
           " % within " + std::to_string(static_cast<int>(kInTimeMs)) + " ms";
}

TempoMap::TempoMap(std::vector<std::pair<int32_t, int32_t>> tempos, int division)
    : tempos_(std::move(tempos)), division_(division > 0 ? division : 192)
{
    std::stable_sort(tempos_.begin(), tempos_.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    if (tempos_.empty() || tempos_.front().first > 0)
        tempos_.insert(tempos_.begin(), {0, 500000});
    double ms = 0.0;
    for (std::size_t i = 0; i < tempos_.size(); ++i) {
        if (i > 0)
            ms += (tempos_[i].first - tempos_[i - 1].first) * (tempos_[i - 1].second / 1000.0) /
                  division_;
        startMs_.push_back(ms);
        if (tempos_[i].second <= 0)
            tempos_[i].second = 500000;
    }
}

double TempoMap::msAt(int32_t tick) const
{
    std::size_t i = static_cast<std::size_t>(
        std::upper_bound(tempos_.begin(), tempos_.end(), tick,
                         [](int32_t t, const auto &e) { return t < e.first; }) -
        tempos_.begin());
    i = i > 0 ? i - 1 : 0;
    return startMs_[i] + (tick - tempos_[i].first) * (tempos_[i].second / 1000.0) / division_;
}

std::vector<std::pair<int32_t, int32_t>> storedTempos()
{
    std::vector<std::pair<int32_t, int32_t>> out;
    const int16_t length = MIDIGETTRACKLENGTH(0);
    for (int16_t i = 0; i < length; ++i) {
        TrackEvent e{};
        if (MIDIGETTRACKEVENT(0, i, &e) != 0)
            break;
        if (e.channel == ZX_TEMPO_MARK && e.status == ZX_TEMPO_MARK)
            out.emplace_back(e.time, static_cast<int32_t>((uint32_t{e.data1} << 16) | e.data2));
    }
    return out;
}

std::vector<JudgeNote> shownTrackNotes(const TempoMap &map)
{
    std::vector<JudgeNote> out;
    for (const harp::DisplayNote &n : song::shownSong().displayNotes())
        out.push_back({map.msAt(n.startTick), map.msAt(n.endTick), n.key});
    return out;
}

std::string heardOnHarp(int key)
{
    harp::TabEntry entry;
    if (harp::lookupTab(key, entry) == 0)
        return std::string(entry.tabText) + ' ' + harp::techniqueWords[entry.technique];
    return harp::noteLabel(key);
}

} // namespace qorvina::listen
