// Opening each hostile file of the load fuzzer as the program does (LoadListedSong: both
// reading passes, the track store, the track list and the note list of the chosen track),
// then the note list of every other track a user could pick. No file may take long: the
// worst (a full slot of 32,767 notes, 33,000 track chunks) should stay in the range of a
// normal 2 MB song's load (bench_load).
#include "NullSongWindow.h"
#include "DisplayNotes.h"
#include "HostileSeeds.h"
#include "Notify.h"
#include "SongLoader.h"
#include "zentrax.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <unistd.h>

using namespace qorvina;

namespace {

using qorvina::testing::NullSongWindow;

void openHostile(benchmark::State &state, const std::string &path, std::size_t bytes)
{
    NullSongWindow window;
    const std::vector<std::string> list{path};
    for (auto _ : state) {
        int16_t cursor = 0;
        midifile::LoadListedSong(window, list, cursor);
        for (int slot = 0; slot < midifile::kSlotCount; ++slot)
            if (MIDIGETTRACKLENGTH(static_cast<int16_t>(slot)) > 0)
                harp::buildDisplayNotes(static_cast<int16_t>(slot));
        benchmark::DoNotOptimize(harp::displayNoteCount);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    int records = 0;
    for (int s = 0; s < midifile::kSlotCount; ++s)
        records += MIDIGETTRACKLENGTH(static_cast<int16_t>(s));
    state.counters["records"] = records;
}

} // namespace

int main(int argc, char **argv)
{
    ui::setMessageSink([](const ui::MessageBoxRequest &) {});
    ui::setBeepSink([] {});
    ui::setCursorSink([](bool) {});
    const auto dir = std::filesystem::temp_directory_path() /
                     ("qorvina-bench-hostile-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    for (const auto &[name, bytes] : testing::hostileSeeds()) {
        const std::string path = (dir / (name + ".mid")).string();
        testing::SmfBuilder b;
        b.bytes = bytes;
        if (!b.writeFile(path)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        benchmark::RegisterBenchmark(("BM_OpenHostile/" + name).c_str(), openHostile, path, bytes.size())
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(dir);
    return 0;
}
