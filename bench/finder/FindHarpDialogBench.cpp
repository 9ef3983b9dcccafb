// What opening Find Harp costs: building the dialog from its template, ranking every harp the
// player owns for a track of 16,383 notes and filling the rows, with the player owning every
// harp (25 keys x 11 tunings: 1,375 rankings) and with the default twelve Richter harps (60). Offscreen, so the
// figure is the program's work without the window system's.
#include "AppResources.h"
#include "FindHarpDlg.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>

namespace {

using namespace qorvina::harp;

FindHarpInput longTrack()
{
    std::vector<DisplayNote> notes;
    std::mt19937 random(14);
    std::uniform_int_distribution<int> key(40, 100), length(24, 192);
    int32_t t = 0;
    for (int i = 0; i < 16383; ++i) {
        const int32_t end = t + length(random);
        notes.push_back({static_cast<uint16_t>(i), static_cast<uint8_t>(key(random)), t, end});
        t = end;
    }
    FindHarpInput in;
    in.songLoaded = true;
    in.counts = countNotes(notes.data(), static_cast<int>(notes.size()));
    in.key = songKey(in.counts, std::nullopt);
    return in;
}

void openFindHarp(benchmark::State &state, bool everyTuning)
{
    static const FindHarpInput input = longTrack();
    PlayerProfile profile;
    if (everyTuning) {
        profile.harps.clear();
        for (int t = 0; t < tuningCount(); ++t)
            for (int k = 0; k < kAllKeyCount; ++k)
                profile.harps.push_back({static_cast<int16_t>(k), static_cast<int16_t>(t)});
    }
    setFindHarpHooks({[] { return input; }, [profile] { return profile; }, {}});
    for (auto _ : state) {
        Cwm_FindHarpDlg dlg(nullptr);
        dlg.create();
        benchmark::DoNotOptimize(dlg.ranking().size());
    }
    state.counters["harps"] = static_cast<double>(profile.harps.size() * (2 * kMaxSongMove + 1));
    setFindHarpHooks({});
}

void BM_OpenFindHarpEveryHarp(benchmark::State &state) { openFindHarp(state, true); }
void BM_OpenFindHarpTwelve(benchmark::State &state) { openFindHarp(state, false); }
BENCHMARK(BM_OpenFindHarpEveryHarp)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_OpenFindHarpTwelve)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

} // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    qorvina::res::install();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
