#include "Follow.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace qorvina::listen {

namespace {

/// Silence or another pitch for this long still leaves a heard note one (a waver, a breath).
constexpr double kHeardGapMs = 40.0;
/// What a song note left out, a heard note the song has not, and a wrong hole each cost.
constexpr double kSkipCost = 1.0, kWrongCost = 1.0;
/// What a pair costs for lying the whole take apart in the two sequences' times.
constexpr double kPlaceCost = 3.0;
/// Pairs on either side of one that its smoothed time is fitted through.
constexpr int kFitReach = 3;

double hopOf(const std::vector<TimedPitch> &heard)
{
    if (heard.size() < 2)
        return 10.0;
    return std::max(1.0, (heard.back().ms - heard.front().ms) / static_cast<double>(heard.size() - 1));
}

/// The song's notes as events: the notes of a chord (the same start) are one.
struct SongEvent {
    double startMs;
    std::size_t first, last;   ///< its notes: first .. last - 1
};

std::vector<SongEvent> songEvents(const std::vector<JudgeNote> &notes)
{
    std::vector<SongEvent> out;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        if (!out.empty() && notes[i].startMs == out.back().startMs)
            out.back().last = i + 1;
        else
            out.push_back({notes[i].startMs, i, i + 1});
    }
    return out;
}

bool eventHasKey(const std::vector<JudgeNote> &notes, const SongEvent &e, int key)
{
    for (std::size_t i = e.first; i < e.last; ++i)
        if (notes[i].key == key)
            return true;
    return false;
}

/// Where t lies between the first and the last of a sequence's times, 0 to 1.
struct Place {
    double from, span;
    double of(double t) const { return span > 0 ? (t - from) / span : 0.0; }
};

enum Step : uint8_t { Pair, LeftOut, Extra };

/// The alignment: for each song event the heard note paired with it, or -1; and the heard
/// notes left over.
struct Alignment {
    std::vector<long> heardOf;
    std::vector<bool> paired;   ///< by heard note
};

Alignment align(const std::vector<JudgeNote> &notes, const std::vector<SongEvent> &events,
                const std::vector<HeardNote> &heard)
{
    const std::size_t n = events.size(), m = heard.size();
    const Place song{n ? events.front().startMs : 0.0, n ? events.back().startMs - events.front().startMs : 0.0};
    const Place take{m ? heard.front().startMs : 0.0, m ? heard.back().startMs - heard.front().startMs : 0.0};
    // cost[i][j]: the cheapest alignment of the first i events with the first j heard notes,
    // one row at a time; how each cell was reached is kept for the way back.
    std::vector<double> prev(m + 1), row(m + 1);
    std::vector<uint8_t> how((n + 1) * (m + 1), Extra);
    for (std::size_t j = 0; j <= m; ++j)
        prev[j] = kSkipCost * static_cast<double>(j);
    for (std::size_t i = 1; i <= n; ++i) {
        row[0] = kSkipCost * static_cast<double>(i);
        how[i * (m + 1)] = LeftOut;
        const SongEvent &e = events[i - 1];
        const double at = song.of(e.startMs);
        for (std::size_t j = 1; j <= m; ++j) {
            const double pair = prev[j - 1] + (eventHasKey(notes, e, heard[j - 1].key) ? 0.0 : kWrongCost) +
                                kPlaceCost * std::fabs(at - take.of(heard[j - 1].startMs));
            const double leftOut = prev[j] + kSkipCost, extra = row[j - 1] + kSkipCost;
            Step best = Pair;
            double cost = pair;
            if (leftOut < cost)
                best = LeftOut, cost = leftOut;
            if (extra < cost)
                best = Extra, cost = extra;
            row[j] = cost;
            how[i * (m + 1) + j] = best;
        }
        std::swap(prev, row);
    }
    Alignment a{std::vector<long>(n, -1), std::vector<bool>(m, false)};
    for (std::size_t i = n, j = m; i > 0 || j > 0;) {
        const Step step = i == 0 ? Extra : j == 0 ? LeftOut : static_cast<Step>(how[i * (m + 1) + j]);
        if (step == Pair) {
            a.heardOf[i - 1] = static_cast<long>(j - 1);
            a.paired[j - 1] = true;
        }
        if (step != Extra)
            --i;
        if (step != LeftOut)
            --j;
    }
    return a;
}

/// The take's time at each paired song event, fitted through its neighbours and held to
/// the tempo's bounds.
std::vector<std::pair<double, double>> smoothed(const std::vector<std::pair<double, double>> &pairs)
{
    std::vector<std::pair<double, double>> out;
    const auto count = static_cast<long>(pairs.size());
    for (long k = 0; k < count; ++k) {
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        int used = 0;
        for (long q = std::max(0L, k - kFitReach); q <= std::min(count - 1, k + kFitReach); ++q) {
            const double x = pairs[q].first - pairs[k].first, y = pairs[q].second;
            sx += x, sy += y, sxx += x * x, sxy += x * y, ++used;
        }
        const double d = used * sxx - sx * sx;
        // The fitted line at this pair (x = 0): its intercept.
        double y = d > 1e-9 ? (sy * sxx - sx * sxy) / d : pairs[k].second;
        if (!out.empty()) {
            const double ds = pairs[k].first - out.back().first;
            y = std::clamp(y, out.back().second + kFollowFastest * ds, out.back().second + kFollowSlowest * ds);
        }
        out.emplace_back(pairs[k].first, y);
    }
    return out;
}

} // namespace

std::vector<HeardNote> heardNotes(const std::vector<TimedPitch> &heard, const JudgeSettings &settings)
{
    const double hop = hopOf(heard);
    std::vector<HeardNote> out;
    HeardNote run;
    bool inRun = false;
    auto close = [&] {
        if (!inRun)
            return;
        inRun = false;
        if (run.endMs - run.startMs <= std::max({settings.minMatchMs, kHeardGapMs, hop}) + 1e-9)
            return; // a blip: the attack of a note, a slide between two, a waver
        if (!out.empty() && out.back().key == run.key && run.startMs - out.back().endMs <= kHeardGapMs)
            out.back().endMs = run.endMs; // the same note, broken by a blip
        else
            out.push_back(run);
    };
    for (const TimedPitch &t : heard) {
        if (!t.pitch.voiced) {
            if (inRun && t.ms - run.endMs > kHeardGapMs)
                close();
            continue;
        }
        const int key = t.pitch.key();
        if (inRun && key != run.key)
            close();
        if (!inRun) {
            // As the judge times a note: it began about a hop before the detector was sure.
            run = {t.ms - hop, t.ms, key};
            inRun = true;
        }
        run.endMs = t.ms;
    }
    close();
    return out;
}

TakeMap::TakeMap(std::vector<std::pair<double, double>> points) : points_(std::move(points)) {}

double TakeMap::takeMs(double songMs) const
{
    if (points_.empty())
        return songMs;
    if (points_.size() == 1)
        return points_[0].second + (songMs - points_[0].first);
    auto slope = [](const std::pair<double, double> &a, const std::pair<double, double> &b) {
        const double ds = b.first - a.first;
        return std::clamp(ds > 0 ? (b.second - a.second) / ds : 1.0, kFollowFastest, kFollowSlowest);
    };
    if (songMs <= points_.front().first)
        return points_[0].second + (songMs - points_[0].first) * slope(points_[0], points_[1]);
    const std::size_t n = points_.size();
    if (songMs >= points_.back().first)
        return points_[n - 1].second + (songMs - points_[n - 1].first) * slope(points_[n - 2], points_[n - 1]);
    const auto it = std::upper_bound(points_.begin(), points_.end(), songMs,
                                     [](double v, const std::pair<double, double> &p) { return v < p.first; });
    const auto &b = *it, &a = *(it - 1);
    const double ds = b.first - a.first;
    return ds > 0 ? a.second + (songMs - a.first) * (b.second - a.second) / ds : a.second;
}

FollowedTake followAndJudge(const std::vector<JudgeNote> &notes, const std::vector<TimedPitch> &heard,
                            const JudgeSettings &settings)
{
    FollowedTake out;
    const std::vector<TimedPitch> played = withoutDelay(heard, settings.latencyMs);
    const std::vector<HeardNote> took = heardNotes(played, settings);
    const std::vector<SongEvent> events = songEvents(notes);
    const Alignment a = align(notes, events, took);
    std::vector<std::pair<double, double>> pairs;
    for (std::size_t i = 0; i < events.size(); ++i)
        if (a.heardOf[i] >= 0)
            pairs.emplace_back(events[i].startMs, took[static_cast<std::size_t>(a.heardOf[i])].startMs);
    out.map = TakeMap(smoothed(pairs));
    for (std::size_t j = 0; j < took.size(); ++j)
        if (!a.paired[j])
            out.extra.push_back(took[j]);

    std::vector<JudgeNote> inTake = notes;
    for (JudgeNote &n : inTake) {
        n.startMs = out.map.takeMs(n.startMs);
        n.endMs = std::max(n.startMs, out.map.takeMs(n.endMs));
    }
    out.judged.reserve(notes.size());
    for (const SongEvent &e : events)
        for (std::size_t i = e.first; i < e.last; ++i) {
            NoteJudgement j = judgeNote(inTake, i, played, settings);
            // A note the player left out is missed, whatever its neighbours sounded into it.
            if (a.heardOf[static_cast<std::size_t>(&e - events.data())] < 0 && j.verdict != Verdict::Right)
                j = {};
            out.judged.push_back(j);
        }
    out.inTake = std::move(inTake);
    return out;
}

} // namespace qorvina::listen
