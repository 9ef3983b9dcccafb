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
#include "SongLyrics.h"
#include "zentrax.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>
#include <unistd.h>

using namespace qorvina::midifile;

namespace {

// Writes the song on the first call and gives the same path from then on. main asks for the file's
// size before it starts the benchmarks, so the writing falls outside their timings.
const std::string &songPath()
{
    static const std::string path = [] {
        // The process id in the name keeps two runs at the same time from overwriting or deleting
        // each other's file.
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

// The message sink is replaced for the length of the run, so a box goes to stderr and is counted.
// The sink holds a reference to the local count, so the previous sink must be back in place before
// this function returns.
void BM_LoadMidiFileAndNotes(benchmark::State &state)
{
    int boxes = 0;
    auto previous = qorvina::ui::setMessageSink([&boxes](const qorvina::ui::MessageBoxRequest &b) {
        ++boxes;
        std::fprintf(stderr, "box: %s\n", b.text.c_str());
    });
    for (auto _ : state) {
        // The 16 here has to match the track count given to the generator in songPath.
        if (LoadMidiFile(songPath()) != 0 || loadedTrackCount != 16)
            state.SkipWithError("load failed");
        buildTrackList();
        qorvina::harp::buildDisplayNotes(selectedTrack);
        benchmark::DoNotOptimize(qorvina::harp::displayNoteCount);
    }
    // Checked apart from the return value, so that a load which returned 0 but showed a box fails
    // the run too.
    if (boxes != 0)
        state.SkipWithError("the load showed message boxes");
    // Counted once after the timed loop, so the counter gives the records left by the last load,
    // not a sum over the iterations.
    int records = 0;
    for (int s = 0; s < kSlotCount; ++s)
        records += MIDIGETTRACKLENGTH(static_cast<int16_t>(s));
    state.counters["records"] = records;
    state.counters["notes"] = qorvina::harp::displayNoteCount;
    // The file's size counts once per iteration although its bytes are read twice. twoByteLoops
    // counts the same way, so the two throughputs can be compared directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * songSize()));
    qorvina::ui::setMessageSink(std::move(previous));
}

// The floor of a load: the file's bytes read twice, as the loader's two passes read them.
void twoByteLoops(benchmark::State &state, const std::string &path)
{
    // One source serves all the iterations, so constructing it is not part of the measured time.
    FileByteSource source;
    for (auto _ : state) {
        unsigned long sum = 0;
        for (int pass = 0; pass < 2; ++pass)
            if (!qorvina::bench::sumFileBytes(source, path, sum))
                state.SkipWithError("open failed");
        // Without a use of the sum the compiler could drop the summing and the floor would come
        // out too low.
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * std::filesystem::file_size(path)));
}

void BM_TwoByteLoops(benchmark::State &state) { twoByteLoops(state, songPath()); }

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
            // Multiplying before dividing makes the last song exactly 50 KB: song 0 has 5,120
            // bytes and song 99 has 5,120 + 99 * 46,080 / 99 = 51,200. Dividing first would cut
            // the step to 465 and end 45 bytes short.
            const std::size_t size = 5 * 1024 + static_cast<std::size_t>(i) * 45 * 1024 / 99;
            // Tracks run from 4 (i = 0) to 16 (i = 12) and start again at i = 13. The last
            // argument is false for every third song, and since 3 and 13 share no factor, each
            // track count occurs with both values.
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

// One iteration is the whole set, so the time reported is for a hundred loads. No call here frees
// the store between songs, so whatever a load does about the song before it is measured too.
void BM_LoadHundredSongs(benchmark::State &state)
{
    // Here a box fails the run with its own text as the message. The sink refers to state, so it
    // must not outlive this call.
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

// A karaoke song whose words are ten thousand text events in a "Words" track, one of them
// 1,000 bytes long, beside a melody of as many notes: its load against the byte loops over it,
// and against the same bytes with the words as marker events, which nothing keeps (a load
// as it was before the words were read).
std::string makeKaraoke(int textType)
{
    {
        // The event type is part of the name because both variants exist side by side in one run.
        auto p = std::filesystem::temp_directory_path() /
                 ("qorvina-bench-karaoke-" + std::to_string(textType) + "-" +
                  std::to_string(::getpid()) + ".kar");
        qorvina::testing::TrackBuilder tempo, words, melody;
        // The tag and the title below stay text events (type 1) in both variants; only the ten
        // thousand words change type.
        tempo.tempo(0, 500000).text(0, 1, "@KMIDI KARAOKE FILE").endOfTrack();
        words.name(0, "Words").text(0, 1, "@TBenchmark");
        melody.name(0, "Melody");
        for (int i = 0; i < 10000; ++i) {
            // A word comes every 48 ticks, and every eighth starts with the slash that begins a
            // new line in karaoke files. The long one at i = 5000 takes the place of such a line
            // start, and its length needs two bytes in the file (87 68) where the others need one.
            words.text(i == 0 ? 0 : 48, textType, i == 5000 ? std::string(1000, 'a') : (i % 8 ? "la " : "/la "));
            // 8 ticks of rest and 40 of sound make 48, so note i starts on the same tick as word
            // i: note 3 and word 3 both at 144.
            melody.noteOn(i == 0 ? 0 : 8, 0, 60 + i % 12).noteOff(40, 0, 60 + i % 12);
        }
        qorvina::testing::SmfBuilder b;
        // The track count in the header must equal the number of tracks appended. The tempo track
        // got its end mark above; the other two get theirs here, after the loop has filled them.
        b.header(1, 3, 96).track(tempo).track(words.endOfTrack()).track(melody.endOfTrack());
        if (!b.writeFile(p.string()))
            std::fprintf(stderr, "cannot write %s\n", p.c_str());
        return p.string();
    }
}

const std::string &karaokePath()
{
    static const std::string path = makeKaraoke(1);
    return path;
}

const std::string &markerPath()
{
    // Type 6 is the marker event. The event sizes are those of the type 1 file, so the two loads
    // differ in what is kept, not in what is read.
    static const std::string path = makeKaraoke(6);
    return path;
}

void BM_LoadKaraokeWordsAsMarkers(benchmark::State &state)
{
    auto previous = qorvina::ui::setMessageSink([&state](const qorvina::ui::MessageBoxRequest &b) {
        state.SkipWithError(b.text.c_str());
    });
    for (auto _ : state) {
        // The lyrics must come out empty although the track is still named "Words" and has its
        // title. This also catches syllables left over from a karaoke song loaded earlier.
        if (LoadMidiFile(markerPath()) != 0 || !songLyrics.empty())
            state.SkipWithError("load failed");
        buildTrackList();
        qorvina::harp::buildDisplayNotes(selectedTrack);
        benchmark::DoNotOptimize(qorvina::harp::displayNoteCount);
    }
    qorvina::ui::setMessageSink(std::move(previous));
}

void BM_LoadKaraokeSong(benchmark::State &state)
{
    auto previous = qorvina::ui::setMessageSink([&state](const qorvina::ui::MessageBoxRequest &b) {
        state.SkipWithError(b.text.c_str());
    });
    for (auto _ : state) {
        // Exactly one syllable per word event is expected, the 1,000-byte one included, and none
        // for the tag and the title.
        if (LoadMidiFile(karaokePath()) != 0 || songLyrics.syllables.size() != 10000)
            state.SkipWithError("load failed or words missing");
        buildTrackList();
        qorvina::harp::buildDisplayNotes(selectedTrack);
        benchmark::DoNotOptimize(qorvina::harp::displayNoteCount);
    }
    state.counters["syllables"] = static_cast<double>(songLyrics.syllables.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() *
                                                 std::filesystem::file_size(karaokePath())));
    qorvina::ui::setMessageSink(std::move(previous));
}

void BM_KaraokeByteLoops(benchmark::State &state) { twoByteLoops(state, karaokePath()); }

// The medians that main compares are taken over these five repetitions. main looks the benchmarks
// up by function name, so renaming one means changing its string there.
BENCHMARK(BM_LoadMidiFileAndNotes)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_TwoByteLoops)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_LoadHundredSongs)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_ByteLoopsHundredSongs)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_LoadKaraokeSong)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_KaraokeByteLoops)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_LoadKaraokeWordsAsMarkers)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

} // namespace

int main(int argc, char **argv)
{
    const int rc = qorvina::bench::runReportingMedians(
        argc, argv, "file: " + std::to_string(songSize()) + " bytes", [](const qorvina::bench::MedianReporter &r) {
            // A ratio of 0 prints no line; this holds for each of the four comparisons.
            if (const double load = r.ratio("BM_LoadMidiFileAndNotes", "BM_TwoByteLoops"))
                std::printf("load time / floor (medians) = %.2f (goal <= 3.00)\n", load);
            if (const double set = r.ratio("BM_LoadHundredSongs", "BM_ByteLoopsHundredSongs"))
                std::printf("100 songs, %zu bytes: load time / floor (medians) = %.2f (goal <= 3.00)\n",
                            songSetSize(), set);
            if (const double kar = r.ratio("BM_LoadKaraokeSong", "BM_KaraokeByteLoops"))
                std::printf("karaoke song, 10,000 syllables: load time / byte loops (medians) = %.2f\n", kar);
            // Above 1 is the share that keeping the words adds: 1.20 would mean a fifth more time
            // than reading past them.
            if (const double words = r.ratio("BM_LoadKaraokeSong", "BM_LoadKaraokeWordsAsMarkers"))
                std::printf("karaoke song: load keeping its words / the same bytes as markers (medians) = %.2f\n",
                            words);
        });
    MIDIFREEMEMORY();
    qorvina::harp::freeDisplayNotes();
    std::filesystem::remove(songPath());
    // If a filter left the karaoke benchmarks out, these calls write the files first and then
    // remove them, so nothing stays behind either way.
    std::filesystem::remove(karaokePath());
    std::filesystem::remove(markerPath());
    // The songs share one folder, so the parent of the first is removed with everything in it.
    if (!songSet().empty())
        std::filesystem::remove_all(std::filesystem::path(songSet().front()).parent_path());
    return rc;
}
