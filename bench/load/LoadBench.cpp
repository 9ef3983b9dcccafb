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

BENCHMARK(BM_LoadMidiFileAndNotes)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_TwoByteLoops)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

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
    MIDIFREEMEMORY();
    qorvina::harp::freeDisplayNotes();
    std::filesystem::remove(songPath());
    benchmark::Shutdown();
    return 0;
}
