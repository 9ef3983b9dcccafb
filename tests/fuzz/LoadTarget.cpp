// The roads of the fuzz entry (FuzzRoads.h): arbitrary bytes go down the road of a song
// file as the program takes it when a file is opened: the counting and storing passes into
// the track store, the track list, the display note list of every slot, and the hole usage
// counts under a few harp keys and octaves, and the view's arithmetic for a paint at a few
// playback positions, and the tab sheet of the shown track; then the song is closed. Shared
// by the libFuzzer targets (one road each) and the replay driver (the whole road) that ctest
// runs over the seeds and every input the fuzzers ever reported.
#include "FuzzRoads.h"
#include "NullSongWindow.h"
#include "DisplayNotes.h"
#include "HarpModel.h"
#include "HoleUsage.h"
#include "Notify.h"
#include "SheetLayout.h"
#include "SheetText.h"
#include "SongLoader.h"
#include "SongLyrics.h"
#include "SongSheet.h"
#include "TabLayout.h"
#include "zentrax.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

using namespace qorvina;

namespace {

using qorvina::testing::NullSongWindow;

// The loader reads a path, so each input becomes the content of one in-memory file that
// is opened again by its /proc name: the reader sees a regular file, as from a disk.
struct MemoryFile {
    int fd = -1;
    std::string path;

    MemoryFile()
    {
        fd = ::memfd_create("qorvina-fuzz-input", MFD_CLOEXEC);
        if (fd < 0) {
            std::perror("memfd_create");
            std::abort();
        }
        path = "/proc/self/fd/" + std::to_string(fd);
    }
    // Written over the last input and then cut to size: the file keeps its pages from
    // input to input instead of giving them all back and faulting them in again.
    void fill(const uint8_t *data, size_t size)
    {
        size_t done = 0;
        while (done < size) {
            const ssize_t n = ::pwrite(fd, data + done, size - done, static_cast<off_t>(done));
            if (n <= 0)
                std::abort();
            done += static_cast<size_t>(n);
        }
        if (::ftruncate(fd, static_cast<off_t>(size)) != 0)
            std::abort();
    }
};

void checkNoteList()
{
    // What the view and the playback highlighting rely on. (Start ticks may go back along
    // the list: a broken file can hold several track chunks for one slot, each from time 0.)
    for (int i = 0; i < harp::displayNoteCount; ++i) {
        const harp::DisplayNote &n = harp::displayNotes[i];
        if (n.endTick <= n.startTick || n.eventIndex >= harp::trackEventCount) {
            std::fprintf(stderr, "bad display note %d: %d..%d event %u\n", i, n.startTick,
                         n.endTick, n.eventIndex);
            std::abort();
        }
    }
}

struct Harp {
    int key;
    int octave;
};

// The harps the counts are taken under; the last is the one the tab sheet is laid out
// under, on either road that lays it out.
constexpr Harp countedHarps[] = {{5, 5}, {0, 0}, {11, 10}, {7, 3}};
constexpr Harp sheetHarp = countedHarps[std::size(countedHarps) - 1];

void useHarp(Harp choice)
{
    harp::harpKey = static_cast<int16_t>(choice.key);
    harp::harpOctave = static_cast<int16_t>(choice.octave);
    harp::buildTabTable();
}

void countUnder(Harp choice)
{
    useHarp(choice);
    harp::recountStatistics();
    const harp::HoleUsage &u = harp::holeUsage;
    const int total = u.normalBlow + u.normalDraw + u.drawBends + u.blowBends + u.overblows +
                      u.overdraws + u.unavailable;
    if (total != harp::displayNoteCount) {
        std::fprintf(stderr, "hole usage counts %d notes of %d\n", total, harp::displayNoteCount);
        std::abort();
    }
    // The hint line's description of the first notes; it depends on the key alone, so each
    // key once.
    std::array<bool, 256> described{};
    for (int i = 0; i < harp::displayNoteCount && i < 64; ++i) {
        const uint8_t key = harp::displayNotes[i].key;
        if (!described[key]) {
            described[key] = true;
            (void)harp::describeNote(key);
        }
    }
}

// What the view works out for a paint at a playback position: paging, the visible notes,
// each note's look, and a click in the strip.
void layOutAt(int32_t position)
{
    harp::TabViewState state;
    harp::SongView song;
    song.division = midifile::songReader.division;
    song.songPosition = position;
    harp::setViewGeometry(state, 0, 0, 600, 400, song.division);
    state.noteBoxHeight = 14;
    harp::pageTimeWindow(state, song);
    const harp::VisibleNotes v = harp::visibleNotes(state, harp::displayNotes, harp::displayNoteCount);
    state.firstVisibleNote = static_cast<int16_t>(v.first);
    for (int i = v.first; i >= 0 && i < v.end && i < v.first + 200; ++i)
        (void)harp::noteLook(state, song, i, harp::displayNotes[i]);
    (void)harp::noteAt(state, harp::displayNotes, harp::displayNoteCount, song.division,
                       harp::harpOctave, 300, 200);
}

// No two texts of one line of a system may run into each other or over a bar line, and all
// of them lie inside the system, in its rows (rows: the chord's notes, or the verses' words).
// `line` is reordered by row and column.
void checkLine(const sheet::SheetSystem &system, std::vector<const sheet::PlacedText *> &line, int rows)
{
    const auto before = [](const sheet::PlacedText *a, const sheet::PlacedText *b) {
        return a->row != b->row ? a->row < b->row : a->column < b->column;
    };
    // The layout writes a line's texts nearly in order already.
    if (!std::is_sorted(line.begin(), line.end(), before))
        std::stable_sort(line.begin(), line.end(), before);
    for (std::size_t i = 0; i < line.size(); ++i) {
        const int end = line[i]->column + sheet::textColumns(line[i]->text);
        bool overlaps = i + 1 < line.size() && line[i + 1]->row == line[i]->row &&
                        end >= line[i + 1]->column;
        for (const sheet::SheetBar &bar : system.bars)
            overlaps = overlaps || (line[i]->column <= bar.column && end > bar.column);
        if (overlaps || end >= system.width - 1 || line[i]->row >= rows) {
            std::fprintf(stderr, "sheet text '%s' at %d runs into its neighbour\n",
                         line[i]->text.c_str(), line[i]->column);
            std::abort();
        }
    }
}

// The tab sheet of the shown track of a loaded song: its bars, systems and pages, each
// system's lines of text checked, and its text.
void layOutSheet(const std::string &path)
{
    if (midifile::loadedTrackCount <= 0)
        return;
    sheet::SheetLayout layout = sheet::layoutSheet(sheet::songSheetInput(path, false));
    sheet::paginate(layout, 40);
    std::vector<const sheet::PlacedText *> line;
    for (const sheet::SheetSystem &system : layout.systems) {
        for (const std::vector<sheet::PlacedText> *texts : {&system.notes, &system.words}) {
            line.clear();
            for (const sheet::PlacedText &t : *texts)
                line.push_back(&t);
            checkLine(system, line, texts == &system.notes ? system.chordRows : system.wordRows);
        }
    }
    (void)sheet::renderText(layout);
}

// The song is closed as File Close closes it (the store, the note list, the words), and the
// lists the loader keeps from song to song are given back: every input starts from the same
// state, and an input whose load keeps memory it should not is seen as a leak at once.
void closeSong()
{
    MIDIFREEMEMORY();
    midifile::loadedTrackCount = 0;
    midifile::songLength = 0;
    midifile::selectedTrack = 0;
    midifile::songLyrics = {};
    midifile::keySignatures = {};
    midifile::songTimeSignatures = {};
    midifile::trackLabels = {};
    harp::freeDisplayNotes();
}

// Each input becomes the one file of the list and is opened as the program opens a file;
// returns its path, which the tab sheet reads again.
const std::string &loadInput(const uint8_t *data, size_t size)
{
    static MemoryFile file;
    static const bool quiet = [] {
        ui::setMessageSink([](const ui::MessageBoxRequest &) {});
        ui::setBeepSink([] {});
        ui::setCursorSink([](bool) {});
        // An ABC input would start the abc2midi converter (another project's program, with a
        // temporary folder) at every execution; what the road does with a converter that
        // cannot run is what is fuzzed here, and the converted file is a MIDI file like any.
        midifile::songImportOptions.abc2midi = "qorvina-fuzz-runs-no-converter";
        return true;
    }();
    (void)quiet;

    NullSongWindow window;
    file.fill(data, size);
    const std::vector<std::string> list{file.path};
    int16_t cursor = 0;
    // Builds the note list of the track it chooses, as opening a file does.
    midifile::LoadListedSong(window, list, cursor);
    checkNoteList();
    return file.path;
}

// The counts under each harp and the view of a loaded song, at its start, in its middle,
// at its end and at each end of the note list.
void countAndView()
{
    for (const Harp choice : countedHarps)
        countUnder(choice);
    if (midifile::loadedTrackCount > 0) {
        for (const int32_t at : {0, midifile::songLength / 2, midifile::songLength})
            layOutAt(at);
        if (harp::displayNoteCount > 0) {
            layOutAt(harp::displayNotes[0].startTick);
            layOutAt(harp::displayNotes[harp::displayNoteCount - 1].endTick);
        }
    }
}

// Leaves the note list of another slot than the shown one: the tab sheet comes before.
void transposeAndPickTracks()
{
    // The Transpose dialog shifts the shown track's notes (here up, and back down after).
    MIDITRANSPOSETRACK(midifile::selectedTrack, 12);
    harp::buildDisplayNotes(midifile::selectedTrack);
    checkNoteList();
    MIDITRANSPOSETRACK(midifile::selectedTrack, -12);

    // The user may pick any other track of the list; each gets its note list and counts.
    for (int slot = 0; slot < midifile::kSlotCount; ++slot) {
        if (slot == midifile::selectedTrack || MIDIGETTRACKLENGTH(static_cast<int16_t>(slot)) <= 0)
            continue;
        harp::buildDisplayNotes(static_cast<int16_t>(slot));
        checkNoteList();
    }
}

} // namespace

namespace qorvina::fuzz {

void loadRoad(const uint8_t *data, size_t size)
{
    loadInput(data, size);
    countAndView();
    transposeAndPickTracks();
    closeSong();
}

void sheetRoad(const uint8_t *data, size_t size)
{
    const std::string &path = loadInput(data, size);
    useHarp(sheetHarp);
    layOutSheet(path);
    closeSong();
}

void wholeRoad(const uint8_t *data, size_t size)
{
    const std::string &path = loadInput(data, size);
    countAndView();
    layOutSheet(path);
    transposeAndPickTracks();
    closeSong();
}

} // namespace qorvina::fuzz
