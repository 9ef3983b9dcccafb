// The one road: a tune, score or tab is loaded as the MIDI file it is converted to, by the
// loader every song goes through; --to-midi writes that file; the sheet's text reads back.
#include "CommandRun.h"
#include "DisplayNotes.h"
#include "HarpModel.h"
#include "TuningFiles.h"
#include "Notify.h"
#include "PlayList.h"
#include "SongLoader.h"
#include "TabCommand.h"
#include "TestFolder.h"
#include "TextSongWindow.h"
#include "zentrax.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace qorvina;
using qorvina::testing::CommandRun;
using qorvina::testing::keysOf;
using qorvina::testing::noteLines;
using qorvina::testing::runQorvina;
namespace fs = std::filesystem;

namespace {

class OneRoad : public ::testing::Test {
protected:
    void SetUp() override { dir = qorvina::testing::freshTestFolder("oneroad"); }
    void TearDown() override
    {
        shell::PlayListClear();
        MIDIFREEMEMORY();
        fs::remove_all(dir);
    }
    std::string write(const std::string &name, const std::string &content)
    {
        const std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    fs::path dir;
};

struct Source {
    const char *name;
    const char *content;
};

const Source kTab{"tune.tab", "My tune\nKey: C\n+4 -4 +5 -5' | +6 - -6 |\nla la la la la la\n(-1-4) x +1\n"};

// Two parts, tempo and key, a tie across the bar and words.
const Source kScore{"two.musicxml", R"xml(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE score-partwise PUBLIC "-//Recordare//DTD MusicXML 4.0 Partwise//EN" "http://www.musicxml.org/dtds/partwise.dtd">
<score-partwise version="4.0">
  <work><work-title>Two Parts</work-title></work>
  <part-list>
    <score-part id="P1"><part-name>Harmonica</part-name></score-part>
    <score-part id="P2"><part-name>Bass</part-name></score-part>
  </part-list>
  <part id="P1">
    <measure number="1">
      <attributes><divisions>2</divisions><key><fifths>1</fifths></key><time><beats>2</beats><beat-type>4</beat-type></time></attributes>
      <direction><sound tempo="90"/></direction>
      <note><pitch><step>C</step><octave>5</octave></pitch><duration>2</duration><lyric><syllabic>begin</syllabic><text>Hel</text></lyric></note>
      <note><pitch><step>D</step><octave>5</octave></pitch><duration>2</duration><tie type="start"/><lyric><syllabic>end</syllabic><text>lo</text></lyric></note>
    </measure>
    <measure number="2">
      <note><pitch><step>D</step><octave>5</octave></pitch><duration>2</duration><tie type="stop"/></note>
      <note><pitch><step>F</step><alter>1</alter><octave>5</octave></pitch><duration>2</duration></note>
    </measure>
  </part>
  <part id="P2">
    <measure number="1">
      <attributes><divisions>1</divisions></attributes>
      <note><pitch><step>G</step><octave>2</octave></pitch><duration>2</duration></note>
    </measure>
    <measure number="2">
      <note><rest/><duration>2</duration></note>
    </measure>
  </part>
</score-partwise>
)xml"};

// A tune with words and chords.
const Source kAbc{"sung.abc", "X:1\nT:Sung\nM:3/4\nL:1/4\nK:G\n\"G\"GAB|\"D\"d2c|B3|]\nw:Oh the sun-ny day\n"};

} // namespace

TEST_F(OneRoad, ToMidiWritesAFileThatReadsBackNoteForNote)
{
    for (const Source &source : {kTab, kScore, kAbc}) {
        SCOPED_TRACE(source.name);
        const std::string in = write(source.name, source.content);
        const std::string out = (dir / "out.mid").string();
        const CommandRun converted = runQorvina({"--to-midi", out, in});
        ASSERT_EQ(converted.status, 0) << converted.err;
        EXPECT_EQ(converted.out, out + "\n");
        const CommandRun fromSource = runQorvina({"--tab", in});
        const CommandRun fromMidi = runQorvina({"--tab", out});
        ASSERT_EQ(fromSource.status, 0) << fromSource.err;
        ASSERT_EQ(fromMidi.status, 0) << fromMidi.err;
        EXPECT_FALSE(noteLines(fromSource.out).empty());
        EXPECT_EQ(noteLines(fromSource.out), noteLines(fromMidi.out));
        const CommandRun lyricsSource = runQorvina({"--lyrics", in});
        EXPECT_EQ(lyricsSource.out.substr(lyricsSource.out.find('\n')),
                  runQorvina({"--lyrics", out}).out.substr(lyricsSource.out.find('\n')));
    }
}

TEST_F(OneRoad, ToMidiRefusesWhatItCannotReadOrWrite)
{
    const std::string tab = write(kTab.name, kTab.content);
    const std::string notTab = write("words.txt", "nothing to play here\n");
    EXPECT_EQ(runQorvina({"--to-midi", (dir / "a.mid").string(), notTab}).status, 1);
    const CommandRun broken = runQorvina({"--to-midi", (dir / "a.mid").string(), notTab});
    EXPECT_NE(broken.err.find("words.txt is a text tab that cannot be read"), std::string::npos) << broken.err;
    EXPECT_FALSE(fs::exists(dir / "a.mid"));
    EXPECT_EQ(runQorvina({"--to-midi", (dir / "no" / "a.mid").string(), tab}).status, 2);
    // A folder is no song: said, not thrown.
    fs::create_directories(dir / "folder.mid");
    const CommandRun folder = runQorvina({"--to-midi", (dir / "f.mid").string(), (dir / "folder.mid").string()});
    EXPECT_EQ(folder.status, 1) << folder.err;
    EXPECT_NE(folder.err.find("cannot be opened"), std::string::npos) << folder.err;
    // Written through a link to the file it names, as the sheet's export is.
    fs::create_directories(dir / "real");
    fs::create_symlink(dir / "real" / "t.mid", dir / "link.mid");
    ASSERT_EQ(runQorvina({"--to-midi", (dir / "link.mid").string(), tab}).status, 0);
    EXPECT_TRUE(fs::is_symlink(dir / "link.mid"));
    EXPECT_GT(fs::file_size(dir / "real" / "t.mid"), 0u);
    EXPECT_EQ(runQorvina({"--to-midi"}).status, 2);
    EXPECT_EQ(runQorvina({"--to-midi", (dir / "a.mid").string(), "--read-as", "runes", tab}).status, 2);
    // A MIDI file is written as it is.
    const CommandRun copied = runQorvina({"--to-midi", (dir / "b.mid").string(), QORVINA_EXAMPLES "/oh-susanna.mid"});
    ASSERT_EQ(copied.status, 0) << copied.err;
    EXPECT_EQ(fs::file_size(dir / "b.mid"), fs::file_size(QORVINA_EXAMPLES "/oh-susanna.mid"));
}

TEST_F(OneRoad, TheHarpOfTheCommandLineReadsATabThatNamesNone)
{
    const std::string tab = write("plain.txt", "+4 -4 +5\n");
    EXPECT_EQ(keysOf(noteLines(runQorvina({"--tab", tab}).out)), (std::vector<int>{72, 74, 76}));
    EXPECT_EQ(keysOf(noteLines(runQorvina({"--tab", "--key", "G", tab}).out)), (std::vector<int>{67, 69, 71}));
    EXPECT_EQ(keysOf(noteLines(runQorvina({"--tab", "--read-as", "draw-plain", write("d.txt", "4 5\n")}).out)),
              (std::vector<int>{74, 77}));
}

TEST_F(OneRoad, TheSheetsTextReadsBackAsTheSameNotes)
{
    for (const char *song : {"oh-susanna.mid", "blues-in-g.mid", "amazing-grace.kar"}) {
        SCOPED_TRACE(song);
        const std::string path = std::string(QORVINA_EXAMPLES "/") + song;
        const std::string sheet = (dir / "sheet.txt").string();
        ASSERT_EQ(runQorvina({"--export", sheet, path}).status, 0);
        const CommandRun original = runQorvina({"--tab", path});
        const CommandRun readBack = runQorvina({"--tab", sheet});
        ASSERT_EQ(readBack.status, 0) << readBack.err;
        EXPECT_EQ(readBack.err, "") << "every token of the sheet is read";
        EXPECT_EQ(keysOf(noteLines(readBack.out)), keysOf(noteLines(original.out)));
    }
}

// Every key from hole 1 blow of a C harp to hole 10 blow, a beat each: every bend, overblow,
// overdraw and valve bend the harp has, and on a tuning with fewer notes the ones it lacks.
std::string chromaticMidi()
{
    std::string track;
    for (int key = 60; key <= 96; ++key)
        track += std::string{'\x00', '\x90', char(key), 90, 0x60, '\x80', char(key), 0};
    track += std::string("\x00\xFF\x2F\x00", 4);
    const auto size = static_cast<uint32_t>(track.size());
    return std::string("MThd\0\0\0\6\0\0\0\1\0\x60MTrk", 18) + char(size >> 24) + char(size >> 16) +
           char(size >> 8) + char(size) + track;
}

// Every notation the program writes, with every way of marking overblows and overdraws, reads
// back by the same name, found from the text and said with --read-as; the sheet's harp line
// names its tuning, so a sheet written for another reads back with no --tuning.
TEST_F(OneRoad, TheSheetInEveryNotationAndOverMarkReadsBack)
{
    // A player's tuning file: the standard harp with a valve on every hole.
    const std::string oldData = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    ::setenv("XDG_DATA_HOME", dir.c_str(), 1);
    fs::create_directories(dir / "qorvina" / "tunings");
    write("qorvina/tunings/valved.tuning", "name = Valved\nblow = 0 4 7 12 16 19 24 28 31 36\n"
                                           "draw = 2 7 11 14 17 21 23 26 29 33\nvalves = all\n");
    const std::string chromatic = write("chromatic.mid", chromaticMidi());
    const struct {
        std::string path;
        std::vector<std::string> harp;
    } songs[] = {
        {QORVINA_EXAMPLES "/oh-susanna.mid", {}},
        {QORVINA_EXAMPLES "/blues-in-g.mid", {}},
        {QORVINA_EXAMPLES "/amazing-grace.kar", {}},
        {chromatic, {}},
        {chromatic, {"--tuning", "Valved"}},
        {chromatic, {"--tuning", "Solo", "--key", "G"}}, // holes without bends, notes off the harp
    };
    const auto run = [](std::vector<std::string> args, const std::vector<std::string> &harp) {
        args.insert(args.end() - 1, harp.begin(), harp.end());
        return runQorvina(args);
    };
    for (const auto &song : songs) {
        const std::vector<int> original = keysOf(noteLines(run({"--tab", song.path}, song.harp).out));
        ASSERT_FALSE(original.empty()) << song.path << run({"--tab", song.path}, song.harp).err;
        for (const char *notation : harp::tabNotationNames)
            for (const char *marks : harp::overMarksNames) {
                const std::string written = std::string(notation) + ',' + marks;
                SCOPED_TRACE(song.path + " " + (song.harp.empty() ? "" : song.harp[1]) + " " + written);
                const std::string sheet = (dir / "sheet.txt").string();
                ASSERT_EQ(run({"--export", sheet, "--notation", written, song.path}, song.harp).status, 0);
                for (const char *readAs : {"auto", notation}) {
                    SCOPED_TRACE(readAs);
                    const CommandRun readBack = runQorvina({"--tab", "--read-as", readAs, sheet});
                    ASSERT_EQ(readBack.status, 0) << readBack.err;
                    EXPECT_EQ(readBack.err, "") << "every token of the sheet is read";
                    EXPECT_EQ(keysOf(noteLines(readBack.out)), original);
                }
            }
    }
    if (oldData.empty())
        ::unsetenv("XDG_DATA_HOME");
    else
        ::setenv("XDG_DATA_HOME", oldData.c_str(), 1);
    harp::setTunings(harp::shippedTunings());
}

TEST_F(OneRoad, AFileThatCannotBeReadSaysWhereAndKeepsTheSongShown)
{
    std::vector<ui::MessageBoxRequest> boxes;
    const ui::MessageSink previous =
        ui::setMessageSink([&boxes](const ui::MessageBoxRequest &box) { boxes.push_back(box); });
    shell::TextSongWindow window;
    shell::PlayListClear();
    shell::PlayListAdd(write(kTab.name, kTab.content));
    shell::PlayListAdd(write("broken.tab", "only words\n"));
    ASSERT_EQ(shell::PlayListGoTo(window, 0), 1);
    ASSERT_GT(midifile::loadedTrackCount, 0);
    const std::string title = window.title;
    const int notes = harp::displayNoteCount;
    ASSERT_TRUE(boxes.empty());

    shell::PlayListGoTo(window, 1);
    ui::setMessageSink(previous);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "broken.tab is a text tab that cannot be read:\nno harmonica tab found in it\n"
                             "Nothing was changed.");
    EXPECT_EQ(window.title, title);
    EXPECT_GT(midifile::loadedTrackCount, 0);
    EXPECT_EQ(harp::displayNoteCount, notes);
    EXPECT_EQ(shell::PlayListLoaded(), 0) << "the song loaded is still the first entry";
}

TEST_F(OneRoad, EachFormatIsFoundByItsContentBeforeItsName)
{
    const std::string tab = write("tune.xml", "+4 -4\n");
    const std::string score = write("score.txt", kScore.content);
    const CommandRun asTab = runQorvina({"--tab", tab});
    EXPECT_EQ(asTab.status, 1) << "a .xml file that is no score is read as MusicXML";
    EXPECT_NE(asTab.err.find("tune.xml is a MusicXML score that cannot be read:\nline 2, column 1: No document element found"), std::string::npos)
        << asTab.err;
    const CommandRun asScore = runQorvina({"--tab", score});
    ASSERT_EQ(asScore.status, 0) << asScore.err;
    EXPECT_NE(asScore.out.find("Channel  2: On (Bass)"), std::string::npos) << asScore.out;
    EXPECT_EQ(import::detectSongFormat("X:1\nT:t\nK:C\nCDE|\n", "a.txt"), import::SongFormat::Abc);
    EXPECT_EQ(import::detectSongFormat("%abc-2.1\n", "a"), import::SongFormat::Abc);
    EXPECT_EQ(import::detectSongFormat("MThd", "a.abc"), import::SongFormat::Midi);
    EXPECT_EQ(import::detectSongFormat(std::string("\0\1garbage", 9), "a"), import::SongFormat::Midi);
}
