// The cost of finding a harp: for a track of 16,383 notes (the most a slot holds), counting
// the notes once per MIDI key, then judging and sorting every harp: 25 keys (the Low keys and
// High G too) x 11 tunings, each with the song moved -2 to +2 octaves (1,375 rankings). The goal is the whole ranking, counting included, under 1 ms once the note list
// exists, so that opening Find Harp adds no visible delay.
#include "HarpFinder.h"
#include "MedianReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace qorvina::harp;

constexpr int kNotes = 16383;

// A long melody: keys over four octaves around middle C, lengths of a sixteenth to a half.
const std::vector<DisplayNote> &longTrack()
{
    static const std::vector<DisplayNote> notes = [] {
        std::vector<DisplayNote> v;
        std::mt19937 random(14);
        std::uniform_int_distribution<int> key(40, 100), length(24, 192);
        int32_t t = 0;
        for (int i = 0; i < kNotes; ++i) {
            const int32_t end = t + length(random);
            v.push_back({static_cast<uint16_t>(i), static_cast<uint8_t>(key(random)), t, end});
            t = end;
        }
        return v;
    }();
    return notes;
}

const std::vector<OwnedHarp> &everyHarp()
{
    static const std::vector<OwnedHarp> harps = [] {
        std::vector<OwnedHarp> h;
        for (int t = 0; t < tuningCount(); ++t)
            for (int k = 0; k < kAllKeyCount; ++k)
                h.push_back({static_cast<int16_t>(k), static_cast<int16_t>(t)});
        return h;
    }();
    return harps;
}

void BM_CountNotes(benchmark::State &state)
{
    const auto &notes = longTrack();
    for (auto _ : state)
        benchmark::DoNotOptimize(countNotes(notes.data(), kNotes));
}
BENCHMARK(BM_CountNotes)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly();

void BM_EstimateKey(benchmark::State &state)
{
    const NoteCounts counts = countNotes(longTrack().data(), kNotes);
    for (auto _ : state)
        benchmark::DoNotOptimize(estimateKey(counts));
}
BENCHMARK(BM_EstimateKey)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly();

void BM_RankEveryHarp(benchmark::State &state)
{
    const NoteCounts counts = countNotes(longTrack().data(), kNotes);
    for (auto _ : state)
        benchmark::DoNotOptimize(rankHarps(counts, 7, kAllSkills, everyHarp()));
    state.counters["harps"] = static_cast<double>(rankHarps(counts, 7, kAllSkills, everyHarp()).size());
}
BENCHMARK(BM_RankEveryHarp)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly();

// What Find Harp does when it opens: count, estimate the key, rank.
void BM_WholeRanking(benchmark::State &state)
{
    const auto &notes = longTrack();
    for (auto _ : state) {
        const NoteCounts counts = countNotes(notes.data(), kNotes);
        const SongKey key = songKey(counts, std::nullopt);
        benchmark::DoNotOptimize(rankHarps(counts, key.tonic, kAllSkills, everyHarp()));
    }
}
BENCHMARK(BM_WholeRanking)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly();

} // namespace

int main(int argc, char **argv)
{
    const std::string heading = "track: " + std::to_string(kNotes) + " notes, " + std::to_string(everyHarp().size()) +
                                " harps x 5 moves of the song = " +
                                std::to_string(everyHarp().size() * (2 * qorvina::harp::kMaxSongMove + 1));
    return qorvina::bench::runReportingMedians(argc, argv, heading, [](const qorvina::bench::MedianReporter &r) {
        if (const double whole = r.time("BM_WholeRanking"))
            std::printf("whole ranking of every harp (median) = %.3f ms (goal < 1 ms)\n", whole / 1000.0);
    });
}
