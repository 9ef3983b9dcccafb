// Loading songs: what the user sees (boxes in order, title, track list) and the song
// state left behind, for good files and for each way a file can fail.
#include "DisplayNotes.h"
#include "NullSongWindow.h"
#include "SmfBuilder.h"
#include "SongLoader.h"
#include "TestFolder.h"
#include "zentrax.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace qorvina::midifile;
using namespace qorvina::testing;
namespace fs = std::filesystem;
namespace ui = qorvina::ui;

namespace {

constexpr ui::WindowId kWindow = 7;

Bytes cat(Bytes a, const Bytes &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const char *iconName(ui::MessageIcon icon)
{
    switch (icon) {
    case ui::MessageIcon::Exclamation: return "!";
    case ui::MessageIcon::Stop: return "stop";
    case ui::MessageIcon::Information: return "i";
    case ui::MessageIcon::Question: return "?";
    default: return "";
    }
}

// Keeps what the load shows and writes every call (and every message box) to one log.
class RecordingWindow final : public qorvina::testing::NullSongWindow {
public:
    ui::WindowId windowId() const override { return kWindow; }
    void setTitle(const std::string &t) override
    {
        title = t;
        log.push_back("title " + t);
    }
    void setTrackList(const std::vector<std::string> &items) override
    {
        trackList = items;
        log.push_back("list " + std::to_string(items.size()));
    }
    void selectTrack(int index) override
    {
        selected = index;
        log.push_back("select " + std::to_string(index));
    }
    void setScrollRange(int32_t maximum) override
    {
        scrollMax = maximum;
        log.push_back("scroll 0.." + std::to_string(maximum));
    }
    void setSongPosition(int32_t ticks) override { log.push_back("position " + std::to_string(ticks)); }
    void setBusyCursor(bool busy) override { log.push_back(busy ? "busy" : "idle"); }
    void updateTempoDisplay() override { log.push_back("tempo"); }
    void clearPositionDisplays() override { log.push_back("clear"); }
    void repaintNoteStrip() override { log.push_back("repaint"); }

    std::string title = kApplicationTitle;
    std::vector<std::string> trackList;
    int selected = -1;
    int32_t scrollMax = -1;
    std::vector<std::string> log;
};

// "box Caption: text [icon] @owner"
std::string boxLine(const std::string &caption, const std::string &text, const char *icon,
                    ui::WindowId owner)
{
    return "box " + caption + ": " + text + " [" + icon + "] @" + std::to_string(owner);
}

class SongLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = qorvina::testing::freshTestFolder("load");
        previousSink = ui::setMessageSink([this](const ui::MessageBoxRequest &b) {
            window.log.push_back(boxLine(b.caption, b.text, iconName(b.icon), b.owner));
        });
        MIDIFREEMEMORY();
        loadedTrackCount = 0;
    }
    void TearDown() override
    {
        ui::setMessageSink(previousSink);
        MIDIFREEMEMORY();
        fs::remove_all(dir);
    }

    std::string write(const std::string &name, const Bytes &bytes)
    {
        SmfBuilder b;
        b.bytes = bytes;
        const std::string path = (dir / name).string();
        EXPECT_TRUE(b.writeFile(path));
        return path;
    }

    int16_t load(const std::string &path)
    {
        std::vector<std::string> paths{path};
        int16_t cursor = 0;
        window.log.clear();
        const int16_t result = LoadListedSong(window, paths, cursor);
        EXPECT_EQ(cursor, 1);
        return result;
    }

    // Only the message boxes of the last load, in order.
    std::vector<std::string> boxes() const
    {
        std::vector<std::string> out;
        for (const std::string &l : window.log)
            if (l.rfind("box ", 0) == 0)
                out.push_back(l);
        return out;
    }

    fs::path dir;
    RecordingWindow window;
    ui::MessageSink previousSink;
};

// A good format-1 song: a tempo track and one melody track.
Bytes goodSong()
{
    return SmfBuilder()
        .header(1, 2, 480)
        .track(TrackBuilder().name(0, "Song").tempo(0, 600000).endOfTrack())
        .track(TrackBuilder()
                   .name(0, "Melody")
                   .program(0, 0, 22)
                   .noteOn(0, 0, 60)
                   .noteOff(480, 0, 60)
                   .noteOn(0, 0, 67)
                   .noteOff(480, 0, 67)
                   .endOfTrack())
        .bytes;
}

const std::string kInvalidTitle = std::string(kApplicationTitle) + " - Invalid File";
const std::string kNotLoaded = "Midi File not loaded";

std::string notLoadedBox() { return boxLine("", "Cannot load file", "", kWindow); }
std::string truncatedBox() { return boxLine("Warning", "File Error, file truncated", "!", 0); }

// ---- A good load, step by step

TEST_F(SongLoaderTest, GoodSongShowsItsTitleTracksNotesAndScrollRange)
{
    const std::string path = write("SUSANNA.MID", goodSong());
    EXPECT_EQ(load(path), 1);
    EXPECT_EQ(window.log,
              (std::vector<std::string>{"position 0", "clear", "busy",
                                        "title Qorvina 0.6beta - susanna", "list 16",
                                        "position 0", "select 1", "scroll 0..3", "tempo", "idle",
                                        "repaint"}));
    EXPECT_EQ(loadedTrackCount, 2);
    EXPECT_EQ(selectedTrack, 1);
    EXPECT_EQ(songReader.tempo, 600000);
    EXPECT_EQ(songReader.division, 480);
    EXPECT_EQ(songLength, 960);
    EXPECT_EQ(window.trackList[0], "Channel  0: On (Song)");
    EXPECT_EQ(window.trackList[1], "Channel  1: On (Melody)");
    EXPECT_EQ(window.trackList[15], "Channel 15: Off");
    EXPECT_EQ(trackLabels[1], "Channel  1: On (Melody)") << "the labels keep the item texts";
    ASSERT_EQ(qorvina::harp::displayNoteCount, 2);
    EXPECT_EQ(qorvina::harp::displayNotes[1].key, 67);
    EXPECT_EQ(qorvina::harp::displayNotes[1].startTick, 480);
}

TEST_F(SongLoaderTest, TitleTakesTheLowerCaseNameWithoutFolderOrExtension)
{
    fs::create_directories(dir / "SONGS");
    EXPECT_EQ(load(write("SONGS/BLUES.MID", goodSong())), 1);
    EXPECT_EQ(window.title, "Qorvina 0.6beta - blues");
}

TEST_F(SongLoaderTest, ScrollRangeIsTheLengthInQuarterNotesPlusOne)
{
    // The last channel message at tick 1920, division 480.
    EXPECT_EQ(load(write("a.mid", SmfBuilder()
                                     .header(0, 1, 480)
                                     .track(TrackBuilder().noteOn(0, 0, 60).noteOff(1920, 0, 60))
                                     .bytes)),
              1);
    EXPECT_EQ(window.scrollMax, 5);
}

TEST_F(SongLoaderTest, CursorPastTheEndDoesNothing)
{
    std::vector<std::string> paths{write("a.mid", goodSong())};
    int16_t cursor = 1;
    EXPECT_EQ(LoadListedSong(window, paths, cursor), 0);
    EXPECT_EQ(cursor, 1);
    EXPECT_TRUE(window.log.empty());
}

// ---- The failure table, row by row

TEST_F(SongLoaderTest, FileThatCannotBeOpened)
{
    ASSERT_EQ(load(write("old.mid", goodSong())), 1);
    const int16_t oldLength = MIDIGETTRACKLENGTH(1);

    struct stat st {};
    ASSERT_NE(::stat((dir / "missing.mid").c_str(), &st), 0);
    fs::create_directory(dir / "folder.mid");
    ASSERT_EQ(::mkfifo((dir / "pipe.mid").c_str(), 0600), 0);
    for (const char *name : {"missing.mid", "folder.mid", "pipe.mid"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(load((dir / name).string()), 1);
        EXPECT_EQ(boxes(), (std::vector<std::string>{
                               boxLine("LoadMidiFile", "Error opening file!", "", 0),
                               notLoadedBox()}));
        EXPECT_EQ(window.trackList, std::vector<std::string>{kNotLoaded});
        EXPECT_EQ(window.selected, 0);
        EXPECT_EQ(window.title, kInvalidTitle);
        EXPECT_EQ(loadedTrackCount, 0);
        EXPECT_EQ(MIDIGETTRACKLENGTH(1), oldLength) << "the track store as it was";
    }
}

TEST_F(SongLoaderTest, NothingCountableIsTruncatedThenNotLoaded)
{
    struct Case {
        const char *name;
        Bytes bytes;
    };
    const Case cases[] = {
        {"no header chunk", Bytes{'h', 'e', 'l', 'l', 'o'}},
        {"bad chunk type", cat(Bytes{'M', 'T', 'x', 'd'}, goodSong())},
        {"cut-off header", SmfBuilder().header(1, 1, 96).cut(3).bytes},
        {"data byte before any status",
         SmfBuilder().header(1, 1, 96).track(TrackBuilder().running(0, 60, 64)).bytes},
        {"a text file named .mid",
         Bytes{'s', 'o', 'n', 'g', 's', ' ', 'f', 'o', 'r', ' ', 'h', 'a', 'r', 'p', '\n'}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(load(write("old.mid", goodSong())), 1);
        EXPECT_EQ(load(write("bad.mid", c.bytes)), 1);
        EXPECT_EQ(boxes(), (std::vector<std::string>{truncatedBox(), notLoadedBox()}));
        EXPECT_EQ(window.trackList, std::vector<std::string>{kNotLoaded});
        EXPECT_EQ(window.title, kInvalidTitle);
        EXPECT_EQ(loadedTrackCount, 0);
        EXPECT_EQ(MIDIADDTRACKEVENT(0, 0, 0, 0x90, 60, 1), ZX_ERR_MEMORY) << "no track store";
    }
}

TEST_F(SongLoaderTest, NothingCountedMeansNoStore)
{
    // Well-formed, but no channel message and no tempo event.
    EXPECT_EQ(load(write("empty.mid", SmfBuilder()
                                         .header(1, 1, 96)
                                         .track(TrackBuilder().name(0, "x").endOfTrack())
                                         .bytes)),
              1);
    EXPECT_EQ(boxes(), std::vector<std::string>{notLoadedBox()});
    EXPECT_EQ(window.trackList, std::vector<std::string>{kNotLoaded});
    EXPECT_EQ(window.title, kInvalidTitle);
    EXPECT_EQ(loadedTrackCount, 0);
}

TEST_F(SongLoaderTest, ErrorAfterSomeEventsLoadsWhatCameBefore)
{
    Bytes bytes = SmfBuilder()
                      .header(1, 2, 96)
                      .track(TrackBuilder().noteOn(0, 0, 60).noteOff(96, 0, 60))
                      .track(TrackBuilder().noteOn(0, 1, 62).noteOff(96, 1, 62))
                      .cut(2)
                      .bytes;
    EXPECT_EQ(load(write("cut.mid", bytes)), 1);
    EXPECT_EQ(boxes(), std::vector<std::string>{truncatedBox()});
    EXPECT_EQ(window.title, "Qorvina 0.6beta - cut");
    EXPECT_EQ(loadedTrackCount, 2);
    EXPECT_EQ(MIDIGETTRACKLENGTH(0), 2);
    EXPECT_EQ(MIDIGETTRACKLENGTH(1), 1) << "the note-on before the cut";
    EXPECT_EQ(selectedTrack, 0);
}

TEST_F(SongLoaderTest, StrayBytesWarnAndLoad)
{
    Bytes bytes = SmfBuilder()
                      .header(0, 1, 96)
                      .track(TrackBuilder().noteOn(0, 0, 60).delta(0).raw({0xF4}).noteOff(96, 0, 60))
                      .bytes;
    EXPECT_EQ(load(write("stray.mid", bytes)), 1);
    EXPECT_EQ(boxes(),
              std::vector<std::string>{boxLine("Warning", "Some unexpected bytes appered", "!", 0)});
    EXPECT_EQ(loadedTrackCount, 1);
    EXPECT_EQ(MIDIGETTRACKLENGTH(0), 2);
}

// The file goes away between the two passes (here while the counting pass's warning
// is shown): the storing pass reads nothing.
TEST_F(SongLoaderTest, FileGoneBeforeTheStoringPass)
{
    const std::string path =
        write("gone.mid", SmfBuilder()
                              .header(0, 1, 96)
                              .track(TrackBuilder().noteOn(0, 0, 60).delta(0).raw({0xF5}))
                              .bytes);
    auto recordBox = ui::setMessageSink({});
    ui::setMessageSink([&](const ui::MessageBoxRequest &b) {
        recordBox(b);
        fs::remove(path);
    });
    EXPECT_EQ(load(path), 1);
    EXPECT_EQ(boxes(),
              std::vector<std::string>{boxLine("Warning", "Some unexpected bytes appered", "!", 0)});
    EXPECT_EQ(window.title, kInvalidTitle);
    EXPECT_EQ(loadedTrackCount, 0);
    EXPECT_EQ(MIDIGETTRACKLENGTH(0), 0) << "the store is allocated and empty";
    EXPECT_EQ(MIDIADDTRACKEVENT(0, 0, 0, 0x90, 60, 1), ZX_OK);
}

// Format 2 is counted by tempo events only, so the storing pass overflows slot 0. A format
// word with its top bit set is no format 0 or 1 either, and is refused the same way.
TEST_F(SongLoaderTest, FormatTwoIsSkippedThenRefused)
{
    for (int format : {2, 0x8001, 0xFFFF}) {
        SCOPED_TRACE(format);
        ASSERT_EQ(load(write("old.mid", goodSong())), 1);
        const std::vector<std::string> oldList = window.trackList;
        Bytes bytes = SmfBuilder()
                          .header(format, 1, 96)
                          .track(TrackBuilder().tempo(0, 500000).noteOn(0, 0, 60).noteOff(96, 0, 60))
                          .bytes;
        EXPECT_EQ(load(write("two.mid", bytes)), 0);
        EXPECT_EQ(boxes(),
                  (std::vector<std::string>{
                      boxLine("Load Message", "2 messages skipped for memory reasons!", "", 0),
                      boxLine("LoadMidiFile", "Invalid Format for this version", "", kWindow)}));
        EXPECT_EQ(loadedTrackCount, 0);
        // The old song is gone from the store: nothing of it may stay on show.
        EXPECT_EQ(window.title, kInvalidTitle);
        EXPECT_NE(window.trackList, oldList);
        EXPECT_EQ(window.trackList, std::vector<std::string>{"Midi File not loaded"});
        EXPECT_EQ(window.selected, 0);
        EXPECT_EQ(qorvina::harp::displayNoteCount, 0);
        EXPECT_NE(std::find(window.log.begin(), window.log.end(), "clear"), window.log.end())
            << "the position displays are cleared";
        EXPECT_EQ(window.log.back(), "repaint") << "the old notes are wiped from the view";
        EXPECT_EQ(MIDIGETTRACKLENGTH(0), 1) << "the store holds the refused file";
    }

    // Without tempo events nothing is counted at all.
    Bytes noTempo = SmfBuilder()
                        .header(2, 1, 96)
                        .track(TrackBuilder().noteOn(0, 0, 60).noteOff(96, 0, 60))
                        .bytes;
    EXPECT_EQ(load(write("two.mid", noTempo)), 1);
    EXPECT_EQ(boxes(), std::vector<std::string>{notLoadedBox()});
}

// The refusals are counted in 32 bits, so a big count is reported truly.
TEST_F(SongLoaderTest, SkippedCountDoesNotWrap)
{
    TrackBuilder t;
    t.tempo(0, 500000);
    for (int i = 0; i < 40000; ++i)
        t.noteOn(1, 0, 60);
    EXPECT_EQ(load(write("many.mid", SmfBuilder().header(2, 1, 96).track(t).bytes)), 0);
    ASSERT_FALSE(boxes().empty());
    EXPECT_EQ(boxes()[0], boxLine("Load Message", "40000 messages skipped for memory reasons!", "", 0));
    EXPECT_EQ(skippedEventCount, 40000);
}

// SMPTE time and divisions the player cannot step through are refused alike.
TEST_F(SongLoaderTest, NegativeAndTinyDivisionsAreRefused)
{
    for (int division : {0xE728, -1 & 0xFFFF, 0, 1, 3}) {
        SCOPED_TRACE(division);
        Bytes bytes = SmfBuilder()
                          .header(0, 1, division)
                          .track(TrackBuilder().noteOn(0, 0, 60).noteOff(96, 0, 60))
                          .bytes;
        EXPECT_EQ(load(write("d.mid", bytes)), 0);
        EXPECT_EQ(boxes(), std::vector<std::string>{
                               boxLine("LoadMidiFile", "Invalid Format for this version", "", kWindow)});
        EXPECT_EQ(loadedTrackCount, 0);
        EXPECT_EQ(MIDIGETTRACKLENGTH(0), 2) << "both passes ran";
    }
    Bytes four = SmfBuilder()
                     .header(0, 1, 4)
                     .track(TrackBuilder().noteOn(0, 0, 60).noteOff(8, 0, 60))
                     .bytes;
    EXPECT_EQ(load(write("d.mid", four)), 1);
    EXPECT_EQ(window.scrollMax, 3);
}

// ---- Track lists

Bytes formatZero(int onChannel1, int onChannel9)
{
    TrackBuilder t;
    t.tempo(0, 500000).tempo(10, 400000).tempo(10, 300000);
    t.program(0, 1, 24).program(0, 9, 5);
    for (int i = 1; i < onChannel1; ++i)
        t.noteOn(1, 1, 60);
    for (int i = 1; i < onChannel9; ++i)
        t.noteOn(1, 9, 36);
    return SmfBuilder().header(0, 1, 96).track(t).bytes;
}

TEST_F(SongLoaderTest, FormatZeroListsChannelsWithTheirPrograms)
{
    // 3 tempo events, 10 messages on channel 1 (its program change among them), 2 on channel 9.
    ASSERT_EQ(load(write("zero.mid", formatZero(10, 2))), 1);
    EXPECT_EQ(MIDIGETTRACKLENGTH(1), 10);
    EXPECT_EQ(MIDIGETTRACKLENGTH(9), 2);
    std::vector<std::string> expected;
    for (int s = 0; s < 16; ++s) {
        char text[64];
        std::snprintf(text, sizeof text, "Channel %2d: Off", s);
        expected.push_back(text);
    }
    expected[0] = "Channel  0: On (Prog 0)";
    expected[1] = "Channel  1: On (Prog 24)";
    expected[9] = "Channel  9: On (Prog 5)";
    EXPECT_EQ(window.trackList, expected);
    EXPECT_EQ(selectedTrack, 1);
    EXPECT_EQ(window.selected, 1);

    // No slot holds more records than there are tempo events: slot 0 is shown.
    ASSERT_EQ(load(write("zero.mid", formatZero(2, 2))), 1);
    EXPECT_EQ(selectedTrack, 0);
}

TEST_F(SongLoaderTest, FormatOneListsTrackNames)
{
    const std::string longName = "A very long track name that goes on and on";
    Bytes bytes = SmfBuilder()
                      .header(1, 8, 96)
                      .track(TrackBuilder().name(0, "Song").tempo(0, 500000).tempo(96, 450000))
                      .track(TrackBuilder().name(0, "Melody").noteOn(0, 0, 60).noteOff(9, 0, 60).noteOn(0, 0, 62))
                      .track(TrackBuilder()
                                 .name(0, "Bass")
                                 .text(0, 4, "Fretless")
                                 .noteOn(0, 1, 40)
                                 .noteOff(9, 1, 40))
                      .track(TrackBuilder().name(0, longName).noteOn(0, 2, 50))
                      .track(TrackBuilder().noteOn(0, 3, 50))
                      // Names in the Windows code page of older files, and in UTF-8 cut by
                      // the 30-byte limit in the middle of a character (the two bytes of ü).
                      .track(TrackBuilder().name(0, "F\xfcr Elise \x96 \x80 5").noteOn(0, 4, 50))
                      .track(TrackBuilder()
                                 .name(0, std::string(29, 'x') + "\xc3\xbc tail")
                                 .noteOn(0, 5, 50))
                      // A short name whose last byte is a Windows-1252 letter.
                      .track(TrackBuilder().name(0, "Caf\xe9").noteOn(0, 6, 50))
                      .bytes;
    ASSERT_EQ(load(write("one.mid", bytes)), 1);
    EXPECT_EQ(window.trackList[0], "Channel  0: On (Song)");
    EXPECT_EQ(window.trackList[1], "Channel  1: On (Melody)");
    EXPECT_EQ(window.trackList[2], "Channel  2: On (Fretless)") << "the later name wins";
    EXPECT_EQ(window.trackList[3], "Channel  3: On (" + longName.substr(0, 30) + ")");
    EXPECT_EQ(window.trackList[4], "Channel  4: On (?)");
    EXPECT_EQ(window.trackList[5], "Channel  5: On (F\u00fcr Elise \u2013 \u20ac 5)")
        << "shown in UTF-8";
    EXPECT_EQ(window.trackList[6], "Channel  6: On (" + std::string(29, 'x') + ")")
        << "a character cut in two is dropped";
    EXPECT_EQ(window.trackList[7], "Channel  7: On (Caf\u00e9)") << "its last letter is kept";
    EXPECT_EQ(window.trackList[8], "Channel  8: Off");
    EXPECT_EQ(selectedTrack, 1) << "slot 0 holds only the tempo map";
}

TEST_F(SongLoaderTest, TwentyTracksLoadSixteen)
{
    SmfBuilder song;
    song.header(1, 20, 96);
    for (int t = 0; t < 20; ++t)
        song.track(TrackBuilder().tempo(0, 500000 + t).noteOn(0, t % 16, 60).noteOff(5, t % 16, 60));
    ASSERT_EQ(load(write("twenty.mid", song.bytes)), 1);
    EXPECT_TRUE(boxes().empty()) << "the extra tracks' messages are dropped silently";
    EXPECT_EQ(loadedTrackCount, 16);
    EXPECT_EQ(tempoEventCount, 20);
    EXPECT_EQ(MIDIGETTRACKLENGTH(0), 22) << "20 tempo records and track 0's two notes";
    EXPECT_EQ(MIDIGETTRACKLENGTH(15), 2);
    TrackEvent last{};
    MIDIGETTRACKEVENT(0, 21, &last);
    EXPECT_EQ(last.status, ZX_TEMPO_MARK);
    EXPECT_EQ(last.data1 * 65536 + last.data2, 500019) << "track 19's tempo is stored";
}

TEST_F(SongLoaderTest, TempoDefaultsToHundredTwentyAndKeepsTheFirst)
{
    ASSERT_EQ(load(write("none.mid", SmfBuilder()
                                         .header(0, 1, 96)
                                         .track(TrackBuilder().noteOn(0, 0, 60).noteOff(5, 0, 60))
                                         .bytes)),
              1);
    EXPECT_EQ(songReader.tempo, 500000);
    EXPECT_EQ(tempoEventCount, 0);

    Bytes several = SmfBuilder()
                        .header(1, 2, 96)
                        .track(TrackBuilder().tempo(0, 400000).tempo(500, 300000))
                        .track(TrackBuilder().tempo(10, 200000).noteOn(0, 0, 60).noteOff(5, 0, 60))
                        .bytes;
    ASSERT_EQ(load(write("several.mid", several)), 1);
    EXPECT_EQ(songReader.tempo, 400000);
    ASSERT_EQ(MIDIGETTRACKLENGTH(0), 3);
    // Slot 0 in reading order: a later track's tempo comes after the earlier track's.
    const int expected[3][2] = {{0, 400000}, {500, 300000}, {10, 200000}};
    for (int i = 0; i < 3; ++i) {
        TrackEvent e{};
        MIDIGETTRACKEVENT(0, static_cast<int16_t>(i), &e);
        EXPECT_EQ(e.time, expected[i][0]);
        EXPECT_EQ(e.data1 * 65536 + e.data2, expected[i][1]);
    }
}

// A tempo of 0 would leave the player no time between events and the display no beats per
// minute: a file's tempo faster than the player's fastest is stored as that fastest.
TEST_F(SongLoaderTest, TemposFasterThanThePlayersFastestAreStoredAsThatFastest)
{
    const int32_t cases[][2] = {{0, ZX_TEMPO_MIN}, {1, ZX_TEMPO_MIN}, {ZX_TEMPO_MIN - 1, ZX_TEMPO_MIN},
                                {ZX_TEMPO_MIN, ZX_TEMPO_MIN}, {ZX_TEMPO_MIN + 1, ZX_TEMPO_MIN + 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c[0]);
        const Bytes song = SmfBuilder()
                               .header(0, 1, 96)
                               .track(TrackBuilder()
                                          .tempo(0, static_cast<uint32_t>(c[0]))
                                          .noteOn(0, 0, 60)
                                          .tempo(48, static_cast<uint32_t>(c[0]))
                                          .noteOff(48, 0, 60))
                               .bytes;
        ASSERT_EQ(load(write("fast.mid", song)), 1);
        EXPECT_EQ(songReader.tempo, c[1]) << "the song's tempo";
        ASSERT_EQ(MIDIGETTRACKLENGTH(0), 4);
        for (int16_t i : {0, 2}) {
            TrackEvent e{};
            MIDIGETTRACKEVENT(0, i, &e);
            ASSERT_EQ(e.status, ZX_TEMPO_MARK);
            EXPECT_EQ(e.data1 * 65536 + e.data2, c[1]) << "tempo record " << i;
        }
    }
}

} // namespace
