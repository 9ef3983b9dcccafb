// Loading a song: LoadMidiFile (two reading passes and the track store) and the note
// list of the chosen track, on a generated ~2 MB format-1 file with notes, controllers,
// program changes, pitch bends and tempo changes. The floor is two plain byte loops
// over the same file through the same buffered source (the file is read twice).
// Goal: the whole load within 3 times the floor.
#include "ByteFloor.h"
#include "DisplayNotes.h"
#include "FileByteSource.h"
#include "MedianReporter.h"
#include "Notify.h"
#include "SongGenerator.h"
#include "SongLoader.h"
#include "zentrax.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>
#include <unistd.h>

using namespace qorvina::midifile;

namespace {

const std::string &songPath()
{
    static const std::string path = [] {
        auto p = std::filesystem::temp_directory_path() /
                 ("qorvina-bench-load-" + std::to_string(::getpid()) + ".mid");
        qorvina::testing::SmfBuilder b;
        b.bytes = qorvina::testing::makeGeneratedSong(2 * 1024 * 1024, 16, false);
        if (!b.writeFile(p.string()))
            std::fprintf(stderr, "cannot write %s\n", p.c_str());
        return p.string();
    }();
    return path;
}

std::size_t songSize() { return std::filesystem::file_size(songPath()); }

void BM_LoadMidiFileAndNotes(benchmark::State &state)
{
    int boxes = 0;
    auto previous = qorvina::ui::setMessageSink([&boxes](const qorvina::ui::MessageBoxRequest &b) {
        ++boxes;
        std::fprintf(stderr, "box: %s\n", b.text.c_str());
    });
    for (auto _ : state) {
        if (LoadMidiFile(songPath()) != 0 || loadedTrackCount != 16)
            state.SkipWithError("load failed");
        buildTrackList();
        qorvina::harp::buildDisplayNotes(selectedTrack);
        benchmark::DoNotOptimize(qorvina::harp::displayNoteCount);
    }
    if (boxes != 0)
        state.SkipWithError("the load showed message boxes");
    int records = 0;
    for (int s = 0; s < kSlotCount; ++s)
        records += MIDIGETTRACKLENGTH(static_cast<int16_t>(s));
    state.counters["records"] = records;
    state.counters["notes"] = qorvina::harp::displayNoteCount;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * songSize()));
    qorvina::ui::setMessageSink(std::move(previous));
}

void BM_TwoByteLoops(benchmark::State &state)
{
    FileByteSource source;
    for (auto _ : state) {
        unsigned long sum = 0;
        for (int pass = 0; pass < 2; ++pass)
            if (!qorvina::bench::sumFileBytes(source, songPath(), sum))
                state.SkipWithError("open failed");
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * songSize()));
}

// A hundred songs of real-world size (5 to 50 KB, 4 to 16 tracks, with and without
// running status), loaded one after another as a user opens them, against two byte loops
// over the same files.
const std::vector<std::string> &songSet()
{
    static const std::vector<std::string> paths = [] {
        std::vector<std::string> out;
        const auto dir = std::filesystem::temp_directory_path() / ("qorvina-bench-set-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        for (int i = 0; i < 100; ++i) {
            qorvina::testing::SmfBuilder b;
            const std::size_t size = 5 * 1024 + static_cast<std::size_t>(i) * 45 * 1024 / 99;
            b.bytes = qorvina::testing::makeGeneratedSong(size, 4 + i % 13, i % 3 != 0);
            const std::string p = (dir / ("song" + std::to_string(i) + ".mid")).string();
            b.writeFile(p);
            out.push_back(p);
        }
        return out;
    }();
    return paths;
}

std::size_t songSetSize()
{
    std::size_t total = 0;
    for (const std::string &p : songSet())
        total += std::filesystem::file_size(p);
    return total;
}

void BM_LoadHundredSongs(benchmark::State &state)
{
    auto previous = qorvina::ui::setMessageSink([&state](const qorvina::ui::MessageBoxRequest &b) {
        state.SkipWithError(b.text.c_str());
    });
    for (auto _ : state)
        for (const std::string &p : songSet()) {
            if (LoadMidiFile(p) != 0)
                state.SkipWithError("load failed");
            buildTrackList();
            qorvina::harp::buildDisplayNotes(selectedTrack);
            benchmark::DoNotOptimize(qorvina::harp::displayNoteCount);
        }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * songSetSize()));
    qorvina::ui::setMessageSink(std::move(previous));
}

void BM_ByteLoopsHundredSongs(benchmark::State &state)
{
    FileByteSource source;
    for (auto _ : state) {
        unsigned long sum = 0;
        for (const std::string &p : songSet())
            for (int pass = 0; pass < 2; ++pass)
                if (!qorvina::bench::sumFileBytes(source, p, sum))
                    state.SkipWithError("open failed");
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * songSetSize()));
}

BENCHMARK(BM_LoadMidiFileAndNotes)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_TwoByteLoops)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_LoadHundredSongs)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_ByteLoopsHundredSongs)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    std::printf("file: %zu bytes\n", songSize());
    qorvina::bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double load = reporter.time("BM_LoadMidiFileAndNotes");
    const double floor = reporter.time("BM_TwoByteLoops");
    if (load > 0 && floor > 0)
        std::printf("load time / floor (medians) = %.2f (goal <= 3.00)\n", load / floor);
    const double set = reporter.time("BM_LoadHundredSongs");
    const double setFloor = reporter.time("BM_ByteLoopsHundredSongs");
    if (set > 0 && setFloor > 0)
        std::printf("100 songs, %zu bytes: load time / floor (medians) = %.2f (goal <= 3.00)\n", songSetSize(),
                    set / setFloor);
    MIDIFREEMEMORY();
    qorvina::harp::freeDisplayNotes();
    std::filesystem::remove(songPath());
    if (!songSet().empty())
        std::filesystem::remove_all(std::filesystem::path(songSet().front()).parent_path());
    benchmark::Shutdown();
    return 0;
}
