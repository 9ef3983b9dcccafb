// Exporting the tab sheet: a five-minute song of 2,000 notes and a song of 16,383 notes (the
// most a note list holds in practice), each written as PDF, page images and text by the
// export command in-process (load, layout, painting, file), and as PDF by the real program
// in a process of its own, whose peak memory is reported too.
// Goals: 2,000 notes to PDF under 1 s; 16,383 notes under 10 s without running out of memory.
// And the layout and text of a damaged song whose few notes lie millions of ticks apart (the
// bars between them merge into rests): it costs about what its notes cost, not its length.
#include "ExportCommand.h"
#include "SheetLayout.h"
#include "SheetText.h"
#include "SmfBuilder.h"
#include "TabCommand.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace qorvina::testing;

namespace {

const fs::path &workDir()
{
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("qorvina-bench-sheet-" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

// A melody of `notes` notes on a C harp's holes in eighths and sixteenths with a chord every
// bar and a syllable on every note, at 400 ticks a beat and 100 beats a minute: 2,000 notes
// last about five minutes.
std::string songFile(int notes)
{
    const fs::path path = workDir() / ("song-" + std::to_string(notes) + ".mid");
    if (fs::exists(path))
        return path.string();
    TrackBuilder melody;
    melody.name(0, "Melody").program(0, 0, 22);
    const int keys[] = {60, 62, 64, 65, 67, 69, 71, 72, 74, 76, 77, 79, 81, 83, 84, 61, 63, 70};
    uint32_t seed = 7;
    int written = 0;
    for (int i = 0; written < notes; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const int key = keys[(seed >> 8) % 18];
        const uint32_t length = (seed >> 20) % 3 == 0 ? 100 : 200;
        melody.text(0, 5, "la");
        if (i % 8 == 0 && written + 3 <= notes) {
            melody.noteOn(0, 0, key).noteOn(0, 0, key + 4).noteOn(0, 0, key + 7);
            melody.noteOff(length, 0, key).noteOff(0, 0, key + 4).noteOff(0, 0, key + 7);
            written += 3;
        } else {
            melody.noteOn(0, 0, key).noteOff(length, 0, key);
            ++written;
        }
    }
    melody.endOfTrack();
    SmfBuilder()
        .header(1, 2, 400)
        .track(TrackBuilder().name(0, "Benchmark Song").meta(0, 0x58, {4, 2, 24, 8}).tempo(0, 600000).endOfTrack())
        .track(melody)
        .writeFile(path.string());
    return path.string();
}

void exportInProcess(benchmark::State &state, const char *extension)
{
    const int notes = static_cast<int>(state.range(0));
    const std::string song = songFile(notes);
    const std::string out = (workDir() / (std::string("sheet") + extension)).string();
    std::string written;
    for (auto _ : state) {
        std::ostringstream paths, errors;
        if (qorvina::shell::runExportCommand("qorvina", {"--export", out, song}, paths, errors) != 0)
            state.SkipWithError(errors.str().c_str());
        written = paths.str();
    }
    // The command lists the files it wrote, one a line: one per page for images.
    double bytes = 0;
    int files = 0;
    std::istringstream lines(written);
    for (std::string path; std::getline(lines, path); ++files) {
        std::error_code ec;
        const auto size = fs::file_size(path, ec);
        bytes += ec ? 0.0 : static_cast<double>(size);
    }
    state.counters["notes"] = notes;
    state.counters["files"] = files;
    state.counters["bytes"] = bytes;
}

// `notes` notes, every fourth held on for half the way to the next, spread over 9 million
// ticks at 24 a beat: 93,750 bars of 4/4, nearly all of them empty.
void BM_LayoutSparseSong(benchmark::State &state)
{
    const int notes = static_cast<int>(state.range(0));
    qorvina::sheet::SheetInput in;
    in.division = 24;
    const int32_t gap = 9000000 / (notes + 1);
    for (int i = 0; i < notes; ++i) {
        const int32_t start = i * gap;
        const int32_t length = i % 4 == 0 ? gap / 2 : 24;
        in.notes.push_back({start, start + length, 67, "+6", true});
    }
    std::size_t bars = 0, text = 0;
    for (auto _ : state) {
        qorvina::sheet::SheetLayout layout = qorvina::sheet::layoutSheet(in);
        qorvina::sheet::paginate(layout, 40);
        text = qorvina::sheet::renderText(layout).size();
        bars = 0;
        for (const qorvina::sheet::SheetSystem &system : layout.systems)
            bars += system.bars.size();
    }
    state.counters["notes"] = notes;
    state.counters["bars"] = static_cast<double>(bars);
    state.counters["bytes"] = static_cast<double>(text);
}

void BM_ExportPdf(benchmark::State &state) { exportInProcess(state, ".pdf"); }
void BM_ExportPng(benchmark::State &state) { exportInProcess(state, ".png"); }
void BM_ExportText(benchmark::State &state) { exportInProcess(state, ".txt"); }

// The real program from its start to its exit, as a player runs it.
void BM_ProgramExportPdf(benchmark::State &state)
{
    const int notes = static_cast<int>(state.range(0));
    const std::string song = songFile(notes);
    const std::string out = (workDir() / "program.pdf").string();
    long peakKb = 0;
    for (auto _ : state) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            std::freopen("/dev/null", "w", stdout);
            ::execl(QORVINA_BINARY, "qorvina", "--export", out.c_str(), song.c_str(),
                    static_cast<char *>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        rusage usage{};
        ::wait4(pid, &status, 0, &usage);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            state.SkipWithError("the program failed");
        peakKb = std::max(peakKb, usage.ru_maxrss);
    }
    state.counters["notes"] = notes;
    state.counters["peak_MB"] = static_cast<double>(peakKb) / 1024.0;
}

BENCHMARK(BM_LayoutSparseSong)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExportPdf)->Arg(2000)->Arg(16383)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly();
BENCHMARK(BM_ExportPng)->Arg(2000)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly();
BENCHMARK(BM_ExportText)->Arg(2000)->Arg(16383)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly();
BENCHMARK(BM_ProgramExportPdf)->Arg(2000)->Arg(16383)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly();

} // namespace

int main(int argc, char **argv)
{
    // One GUI application for the in-process exports, as the program makes one per run.
    static int qtArgc = 3;
    static char name[] = "bench_sheet", option[] = "-platform", platform[] = "offscreen";
    static char *qtArgv[] = {name, option, platform, nullptr};
    QGuiApplication app(qtArgc, qtArgv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(workDir(), ec);
    return 0;
}
