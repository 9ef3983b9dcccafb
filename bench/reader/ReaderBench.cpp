// Reading a ~5 MB format-1 file from disk through a reader that only counts events,
// against a plain loop summing the same file's bytes through the same buffered source.
// The goal: the reader runs at no less than half the speed of the byte loop.
#include "ByteFloor.h"
#include "FileByteSource.h"
#include "MedianReporter.h"
#include "MidiFileReader.h"
#include "SongGenerator.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

using qorvina::midifile::FileByteSource;
using qorvina::midifile::DirectMidiFileReader;

namespace {

// Times a full parse and a bare byte sum over one generated file, so the ratio shows what parsing
// costs on top of reading. The file is made once, on the first call here, and later calls return
// the same path. main makes that first call through songSize while building the label, which keeps
// generation out of the timings. It deletes the file after the benchmarks have run.
const std::string &songPath()
{
    static const std::string path = [] {
        auto p = std::filesystem::temp_directory_path() /
                 ("qorvina-bench-reader-" + std::to_string(::getpid()) + ".mid");
        qorvina::testing::SmfBuilder b;
        b.bytes = qorvina::testing::makeGeneratedSong(5 * 1024 * 1024, 12);
        if (!b.writeFile(p.string()))
            std::fprintf(stderr, "cannot write %s\n", p.c_str());
        return p.string();
    }();
    return path;
}

// Asks the disk on each call, so the file must still exist; file_size throws when it does not.
std::size_t songSize() { return std::filesystem::file_size(songPath()); }

// Handlers only count and drop the data, leaving parsing and reading as the measured work. The two
// buffer methods are not overrides; the base can reach them through its template argument.
class CountingReader final : public DirectMidiFileReader<CountingReader> {
public:
    FileByteSource source;
    long events = 0;
    int16_t readByte() override { return static_cast<int16_t>(source.get()); }
    // Lends its buffered bytes as the song loader's readers do.
    qorvina::midifile::ByteRun bufferedBytes() const
    {
        return {source.bufferedNext(), source.bufferedEnd()};
    }
    void skipBufferedBytes(std::size_t n) { source.skipBuffered(n); }
    int16_t onChannelMessage(int16_t, int16_t, int16_t, int16_t) override
    {
        ++events;
        return 0;
    }
    int16_t onMetaEvent(int16_t, int16_t, const uint8_t *) override
    {
        ++events;
        return 0;
    }
};

void BM_ReaderCountingEvents(benchmark::State &state)
{
    CountingReader reader;
    for (auto _ : state) {
        // The reader outlives the iterations, so without this reset the reported count would grow
        // with each pass.
        reader.events = 0;
        if (!reader.source.open(songPath()) || reader.read() != 0)
            state.SkipWithError("read failed");
        reader.source.close();
        benchmark::DoNotOptimize(reader.events);
    }
    state.counters["events"] = static_cast<double>(reader.events);
    // Total bytes over all iterations, from which the library derives bytes per second.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * songSize()));
}

void BM_ByteLoopSum(benchmark::State &state)
{
    FileByteSource source;
    for (auto _ : state) {
        unsigned long sum = 0;
        if (!qorvina::bench::sumFileBytes(source, songPath(), sum))
            state.SkipWithError("open failed");
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * songSize()));
}

BENCHMARK(BM_ReaderCountingEvents)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_ByteLoopSum)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

} // namespace

int main(int argc, char **argv)
{
    const int rc = qorvina::bench::runReportingMedians(
        argc, argv, "file: " + std::to_string(songSize()) + " bytes", [](const qorvina::bench::MedianReporter &r) {
            // Speed is the inverse of time, so the byte loop's time goes on top: 2 ms against 4 ms
            // gives 0.50. The names must match the registered functions, and a zero ratio prints
            // nothing.
            if (const double speed = r.ratio("BM_ByteLoopSum", "BM_ReaderCountingEvents"))
                std::printf("reader speed / byte loop speed (medians) = %.2f (goal >= 0.50)\n", speed);
        });
    std::filesystem::remove(songPath());
    return rc;
}
