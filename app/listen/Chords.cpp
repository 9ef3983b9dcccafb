#include "Chords.h"

#include "SongModel.h"

#include "HarpModel.h"

#include <algorithm>
#include <cmath>

namespace qorvina::listen {

namespace {

/// A pitch sounds at this share of the strongest expected one or more.
constexpr double kSoundsShare = 1.0 / 3.0;
/// The upper note of an octave sounds when its fundamental is this much over the lower's.
constexpr double kOctaveOver = 1.2;
/// Quieter than this (about -60 dB full scale) nothing sounds.
constexpr double kSilentLevel = 0.001;
/// Intervals at which a pitch is a harmonic of a lower one (the 2nd to the 6th).
constexpr int kHarmonicSteps[] = {12, 19, 24, 28, 31};

double hzOf(int key) { return 440.0 * std::pow(2.0, (key - 69) / 12.0); }

/// A key's level, allowing the harp to be out of tune by up to the judge's usual tolerance:
/// the most at its frequency and 17 and 35 cents either side.
double keyLevel(const float *samples, std::size_t count, int rate, double from, double to, int key)
{
    double most = 0.0;
    for (double cents : {-35.0, -17.0, 0.0, 17.0, 35.0})
        most = std::max(most, pitchLevel(samples, count, rate, from, to, hzOf(key) * std::pow(2.0, cents / 1200.0)));
    return most;
}

bool isHarmonicOf(int upper, int lower)
{
    return std::find(std::begin(kHarmonicSteps), std::end(kHarmonicSteps), upper - lower) != std::end(kHarmonicSteps);
}

} // namespace

double pitchLevel(const float *samples, std::size_t count, int rate, double fromMs, double toMs, double hz)
{
    const auto from = static_cast<std::size_t>(std::max(0.0, fromMs) * rate / 1000.0);
    const auto to = std::min(count, static_cast<std::size_t>(std::max(0.0, toMs) * rate / 1000.0));
    if (to <= from + 16 || rate <= 0)
        return 0.0;
    const std::size_t n = to - from;
    const double w = 2.0 * M_PI * hz / rate, c = 2.0 * std::cos(w);
    double s1 = 0.0, s2 = 0.0, windowSum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double hann = 0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / static_cast<double>(n - 1));
        windowSum += hann;
        const double s0 = samples[from + i] * hann + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double re = s1 - s2 * std::cos(w), im = s2 * std::sin(w);
    return 2.0 * std::sqrt(re * re + im * im) / windowSum;
}

std::vector<int> neighbourKeys(const std::vector<int> &keys)
{
    std::vector<int> out;
    for (int key : keys) {
        harp::TabEntry entry;
        if (harp::lookupTab(key, entry) != 0 || (entry.technique != harp::Blow && entry.technique != harp::Draw))
            continue; // a bend or an overblow has no plain neighbour to leak into
        for (int hole : {entry.holeIndex - 1, entry.holeIndex + 1}) {
            if (hole < 0 || hole >= harp::kHoleCount)
                continue;
            const int next = harp::tabLowKey + harp::tuningSemitone(song::shownSong().harpTuning(), hole, entry.technique);
            const bool hidden = std::any_of(keys.begin(), keys.end(), [next](int k) {
                return k == next || isHarmonicOf(next, k) || isHarmonicOf(k, next);
            });
            if (!hidden && std::find(out.begin(), out.end(), next) == out.end())
                out.push_back(next);
        }
    }
    return out;
}

ChordHearing hearChord(const float *samples, std::size_t count, int rate, double fromMs, double toMs,
                       const std::vector<int> &keys, const std::vector<int> &neighbours)
{
    // The middle of the note: past the attack, before the release.
    const double length = toMs - fromMs;
    const double from = fromMs + 0.25 * length, to = toMs - 0.1 * length;
    std::vector<double> level;
    for (int key : keys)
        level.push_back(keyLevel(samples, count, rate, from, to, key));
    ChordHearing h;
    const double strongest = level.empty() ? 0.0 : *std::max_element(level.begin(), level.end());
    if (strongest < kSilentLevel)
        return h;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        bool sounds = level[i] >= kSoundsShare * strongest;
        for (std::size_t j = 0; j < keys.size(); ++j)
            if (keys[i] - keys[j] == 12)
                sounds = sounds && level[i] >= kOctaveOver * level[j];
        if (!sounds)
            h.missing.push_back(keys[i]);
    }
    for (int key : neighbours)
        if (keyLevel(samples, count, rate, from, to, key) >= kSoundsShare * strongest)
            h.extra.push_back(key);
    h.verdict = h.missing.empty() && h.extra.empty() ? Verdict::Right : Verdict::Wrong;
    return h;
}

void judgeChords(const std::vector<JudgeNote> &notes, const float *samples, std::size_t count, int rate,
                 std::vector<NoteJudgement> &judged, std::vector<ChordHearing> &faults)
{
    faults.assign(notes.size(), {});
    for (std::size_t first = 0; first < notes.size();) {
        std::size_t last = first + 1;
        while (last < notes.size() && notes[last].startMs == notes[first].startMs)
            ++last;
        std::vector<int> keys;
        double end = notes[first].endMs;
        for (std::size_t i = first; i < last; ++i) {
            keys.push_back(notes[i].key);
            end = std::max(end, notes[i].endMs);
        }
        const bool chord = keys.size() > 1;
        // A single note is judged by its pitch; the spectrum only finds a leak beside it (which
        // may also have made the detector hear a pitch that was not played).
        if (chord || judged[first].verdict != Verdict::Missed) {
            const ChordHearing h = hearChord(samples, count, rate, notes[first].startMs, end, keys, neighbourKeys(keys));
            const bool leak = h.missing.empty() && !h.extra.empty();
            if (chord || leak)
                for (std::size_t i = first; i < last; ++i) {
                    const double offset = judged[i].verdict == Verdict::Right ? judged[i].offsetMs : 0.0;
                    judged[i] = {};
                    judged[i].verdict = h.verdict;
                    judged[i].offsetMs = h.verdict == Verdict::Right ? offset : 0.0;
                    faults[i] = h;
                }
        }
        first = last;
    }
}

} // namespace qorvina::listen
