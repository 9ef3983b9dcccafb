// The command line: option handling of --tab, --help and --version, and the tablature
// printed for a small song, both in-process and by running the qorvina program.
#include "SmfBuilder.h"
#include "TabCommand.h"
#include "TestFolder.h"
#include "zentrax.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace qorvina::shell;
using namespace qorvina::testing;
namespace fs = std::filesystem;

namespace {

// Runs the command line handler on small songs and compares the whole printed text, the exit
// status and the error stream with what a harp player should see. The song builders write MIDI
// files into a folder that exists for one test, and their paths go into an argument list. That
// list passes through run(), which leaves the result in two string streams shared by the fixture,
// so a text needed later has to be copied before the next run. Some tests then start the built
// program through the shell and expect from it the same output or the matching exit status.
class TabCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = qorvina::testing::freshTestFolder("tab");
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even after a failed ASSERT has ended the test body, so this
        // clean-up does not depend on the test passing.
        MIDIFREEMEMORY();
        fs::remove_all(dir);
    }

    // Track 0: name and tempo; track 1 "Melody": C, D, Eb and a C an octave lower.
    std::string melody()
    {
        // Times are deltas from the previous event: each note starts 0 ticks after the last one
        // ended and lasts 96 ticks, one quarter at this header's division. The four notes
        // therefore cover 0-96, 96-192, 192-288 and 288-384, the spans the expected tablature
        // lists.
        SmfBuilder b = SmfBuilder()
                           .header(1, 2, 96)
                           .track(TrackBuilder().name(0, "Song").tempo(0, 500000).endOfTrack())
                           .track(TrackBuilder()
                                      .name(0, "Melody")
                                      .noteOn(0, 0, 60)
                                      .noteOff(96, 0, 60)
                                      .noteOn(0, 0, 62)
                                      .noteOff(96, 0, 62)
                                      .noteOn(0, 0, 63)
                                      .noteOff(96, 0, 63)
                                      .noteOn(0, 0, 48)
                                      .noteOff(96, 0, 48)
                                      .endOfTrack());
        // The expected title is "melody", so the upper-case letters and extension here also check
        // how the title is derived from the file name.
        const std::string path = (dir / "Melody.MID").string();
        // EXPECT rather than ASSERT, because a GoogleTest ASSERT returns without a value and
        // cannot be used in a function that returns a string.
        EXPECT_TRUE(b.writeFile(path));
        return path;
    }

    // A G major scale up and down in track 1; track 0 holds a key signature at signatureTick
    // when one is asked for (sharps or flats, minor).
    std::string gMajorScale(int sharpsFlats = 99, bool minor = false, uint32_t signatureTick = 0)
    {
        // 99 stands for "no key signature"; it lies outside the -7 to 7 that a MIDI key signature
        // can hold, so it cannot clash with a real one.
        TrackBuilder meta = TrackBuilder().name(0, "Song").tempo(0, 500000);
        // The builder changes in place, so the result can be dropped. The signature's delta
        // follows a tempo at tick 0, which makes signatureTick an absolute tick as well. The cast
        // stores a count of flats as a two's complement byte, for example -1 as 0xFF.
        if (sharpsFlats != 99)
            meta.meta(signatureTick, 0x59, {static_cast<uint8_t>(sharpsFlats), uint8_t{minor}});
        // Fifteen quarter notes without gaps, with the top G (79) played once and each other key
        // twice. The percentages expected from --rank are fractions of these fifteen.
        TrackBuilder tune = TrackBuilder().name(0, "Tune");
        for (int key : {67, 69, 71, 72, 74, 76, 78, 79, 78, 76, 74, 72, 71, 69, 67})
            tune.noteOn(0, 0, key).noteOff(96, 0, key);
        // The name is built from the signature and its tick, for example "scale990.mid" by default
        // and "scale150.mid" for one sharp at tick 50. minor is not part of it, so calls that
        // differ only in minor write the same path.
        const std::string path =
            (dir / ("scale" + std::to_string(sharpsFlats) + std::to_string(signatureTick) + ".mid"))
                .string();
        EXPECT_TRUE(SmfBuilder().header(1, 2, 96).track(meta.endOfTrack()).track(tune.endOfTrack()).writeFile(path));
        return path;
    }

    // Splits a copy of the last run's output, which stays intact in out. getline drops the
    // newlines, and a final newline adds no empty entry, so the size is the number of printed
    // lines.
    std::vector<std::string> outLines() const
    {
        std::istringstream lines(out.str());
        std::vector<std::string> l;
        for (std::string s; std::getline(lines, s);)
            l.push_back(s);
        return l;
    }

    // Clears both streams first, so they hold the text of this run alone. A missing status becomes
    // -1, which the tests read as "not a console command, open the window program".
    int run(const std::vector<std::string> &args)
    {
        out.str("");
        err.str("");
        auto status = runCommandLine("qorvina", args, out, err);
        return status ? *status : -1;
    }

    // Set by SetUp before the test body; the song builders can be called only while this folder
    // exists.
    fs::path dir;
    std::ostringstream out, err;
};

// Builds the track block of the printout: always sixteen lines, the first ones On with the given
// names, the rest Off, and a star at the shown slot. An index outside 0 to 15 would leave no star.
std::string trackList(int shown, const std::vector<std::string> &on)
{
    std::string s;
    for (int i = 0; i < 16; ++i) {
        // snprintf cuts off what does not fit. The fixed text of an On line takes 20 characters
        // and the terminator one, so names up to 43 characters come through whole.
        char line[64];
        if (i < static_cast<int>(on.size()))
            std::snprintf(line, sizeof line, "%sChannel %2d: On (%s)\n", i == shown ? "* " : "  ",
                          i, on[static_cast<std::size_t>(i)].c_str());
        else
            std::snprintf(line, sizeof line, "%sChannel %2d: Off\n", i == shown ? "* " : "  ", i);
        s += line;
    }
    return s;
}

// Counts for the four notes of melody() on a standard C harp: 60 is a blow, 62 a draw, 63 an
// overblow and 48 is not on the harp. They add up to 4, so a change to melody() has to be carried
// over here.
const char kCountsCHarp[] = "Normal Blow\t1\nNormal Draw\t1\nDraw Bends\t0\nBlow Bends\t0\n"
                            "OverBlows\t1\nOverDraws\t0\nUnavailable\t1\n";

TEST_F(TabCommandTest, PrintsTitleTracksHarpNotesAndCounts)
{
    EXPECT_EQ(run({"--tab", melody()}), kExitLoaded);
    // The columns are start tick, end tick, key, hole and kind. Hole 1 blow is key 60 on this
    // harp, so key 48, an octave below it, has no hole and its kind stays empty. With no --track
    // given, the star is at slot 1.
    EXPECT_EQ(out.str(), "Qorvina 0.6beta - melody\n" + trackList(1, {"Song", "Melody"}) +
                             "C Harp (+0va)\n"
                             "0\t96\t60\t+1\tBlow\n"
                             "96\t192\t62\t1\tDraw\n"
                             "192\t288\t63\t1o\tOver!\n"
                             "288\t384\t48\tC-1\t\n" +
                             kCountsCHarp);
    EXPECT_EQ(err.str(), "");
}

TEST_F(TabCommandTest, KeyOctaveTrackAndNoteNames)
{
    // A G harp read an octave lower: hole 1 blow is key 43.
    EXPECT_EQ(run({"--tab", "--key", "g", "--octave=4", "--notes", "--track", "1", melody()}),
              kExitLoaded);
    std::istringstream lines(out.str());
    std::vector<std::string> l;
    for (std::string s; std::getline(lines, s);)
        l.push_back(s);
    // One title, sixteen slots, one caption, four notes and seven counts make 29 lines. ASSERT
    // stops the test here on any other number, so the fixed indexes below stay in range: 17 is the
    // caption and 18 to 21 are the notes.
    ASSERT_EQ(l.size(), 1u + 16 + 1 + 4 + 7);
    EXPECT_EQ(l[17], "G Harp (-1va)");
    // Counting up from hole 1 blow at key 43, hole 5 draw lies 17 semitones higher, at 60. With
    // --notes the fourth column shows the note name in place of the hole.
    EXPECT_EQ(l[18], "0\t96\t60\tC\tDraw") << "key 60 is hole 5 draw on this harp";
    // Hole 2 draw is 7 semitones above key 43, at 50, and two semitones of bend bring it down to
    // 48.
    EXPECT_EQ(l[21], "288\t384\t48\tC\t2Bend") << "hole 2 bent twice";

    // The options may also come first.
    const std::string first = out.str();
    // Here --tab comes last and the file name sits between options, and the value follows --octave
    // as a separate argument instead of after an equals sign.
    EXPECT_EQ(run({"--key", "G", "--notes", "--octave", "4", melody(), "--track", "1", "--tab"}),
              kExitLoaded);
    EXPECT_EQ(out.str(), first);

    // The enharmonic names a harp is sold under choose the same harp; the caption keeps the
    // table's name.
    for (const auto &[alias, caption] : {std::pair{"Db", "C# Harp (+0va)"}, std::pair{"gb", "F# Harp (+0va)"},
                                         std::pair{"A#", "Bb Harp (+0va)"}, std::pair{"D#", "Eb Harp (+0va)"},
                                         std::pair{"G#", "Ab Harp (+0va)"}}) {
        // Adds the alias to any failure message, since the checks in this loop share the same
        // source lines.
        SCOPED_TRACE(alias);
        EXPECT_EQ(run({"--tab", "--key", alias, melody()}), kExitLoaded);
        // The newlines on both sides make the caption match as a whole line; without them a longer
        // caption that contains this one would pass too.
        EXPECT_NE(out.str().find(std::string("\n") + caption + "\n"), std::string::npos);
    }
    // Another notation: the same lines with other texts; the classic is the default.
    EXPECT_EQ(run({"--tab", "--notation", "signs", melody()}), kExitLoaded);
    // In this notation the draw is marked with a minus, so hole 1 draw is -1 where the classic one
    // prints a bare 1.
    EXPECT_NE(out.str().find("\nC Harp (+0va)\n0\t96\t60\t+1\tBlow\n96\t192\t62\t-1\tDraw\n"),
              std::string::npos) << out.str();
    EXPECT_EQ(run({"--tab", "--notation=letters,ob/od", melody()}), kExitLoaded);
    EXPECT_NE(out.str().find("\n0\t96\t60\t1B\tBlow\n96\t192\t62\t1D\tDraw\n"), std::string::npos);
    EXPECT_EQ(run({"--tab", "--notation", "runes", melody()}), kExitUsage);
    EXPECT_NE(err.str().find("--notation needs classic, signs"), std::string::npos);

    // A Low C harp sounds an octave below the C harp: C4 is its hole 4 blow.
    EXPECT_EQ(run({"--tab", "--key", "Low C", melody()}), kExitLoaded);
    // Hole 1 blow is key 48 on this harp and hole 4 blow is 12 semitones higher, at 60. Key 62 is
    // then hole 4 draw.
    EXPECT_NE(out.str().find("\nLow C Harp (+0va)\n0\t96\t60\t+4\tBlow\n96\t192\t62\t4\tDraw\n"),
              std::string::npos) << out.str();
    const std::string lowC = out.str();
    EXPECT_EQ(run({"--tab", "--key=LowC", melody()}), kExitLoaded);
    EXPECT_EQ(out.str(), lowC);
    EXPECT_EQ(run({"--tab", "--key", "High G", melody()}), kExitLoaded);
    EXPECT_NE(out.str().find("\nHigh G Harp (+0va)\n"), std::string::npos);
    // A Low prefix does not excuse an unknown key name: the whole name has to be one the program
    // knows.
    EXPECT_EQ(run({"--tab", "--key", "Low H", melody()}), kExitUsage);

    EXPECT_EQ(run({"--tab", "--key=Db", melody()}), kExitLoaded);
    // Copied, because the next run clears the stream.
    const std::string db = out.str();
    EXPECT_EQ(run({"--tab", "--key=C#", melody()}), kExitLoaded);
    EXPECT_EQ(out.str(), db) << "an alias prints exactly what the table's name prints";

    // Another slot than the chosen one: the tempo track shows no notes.
    EXPECT_EQ(run({"--tab", "--track", "0", melody()}), kExitLoaded);
    EXPECT_NE(out.str().find("* Channel  0: On (Song)\n"), std::string::npos);
    // The counts follow the caption directly, which shows that no note line was printed between
    // them.
    EXPECT_NE(out.str().find("C Harp (+0va)\nNormal Blow\t0\n"), std::string::npos);
}

TEST_F(TabCommandTest, TuningChangesTheTabTheCaptionAndTheCounts)
{
    // On a natural minor harp Eb is hole 2 blow, no overblow; the rest as on the standard harp.
    EXPECT_EQ(run({"--tab", "--tuning", "Natural Minor", melody()}), kExitLoaded);
    // Compared with the standard harp, key 63 moves from the overblow count to Normal Blow, which
    // becomes 2. The counts still add up to the four notes.
    EXPECT_EQ(out.str(), "Qorvina 0.6beta - melody\n" + trackList(1, {"Song", "Melody"}) +
                             "C Harp (+0va) Natural Minor\n"
                             "0\t96\t60\t+1\tBlow\n"
                             "96\t192\t62\t1\tDraw\n"
                             "192\t288\t63\t+2\tBlow\n"
                             "288\t384\t48\tC-1\t\n"
                             "Normal Blow\t2\nNormal Draw\t1\nDraw Bends\t0\nBlow Bends\t0\n"
                             "OverBlows\t0\nOverDraws\t0\nUnavailable\t1\n");
    // Named Richter, the output is the standard harp's, caption included.
    EXPECT_EQ(run({"--tab", "--tuning=richter", melody()}), kExitLoaded);
    const std::string richter = out.str();
    EXPECT_EQ(run({"--tab", melody()}), kExitLoaded);
    EXPECT_EQ(out.str(), richter);
}

TEST_F(TabCommandTest, RankPrintsEveryHarpBestFirst)
{
    const char header[] = "Harp\tPosition\tUnplayable\tBends\tOverblows/Overdraws\tHardness\tHoles 4-7";
    EXPECT_EQ(run({"--rank", gMajorScale()}), kExitLoaded);
    auto l = outLines();
    // A header and 125 rows, 126 lines in all. ASSERT guards the indexing that follows.
    ASSERT_EQ(l.size(), 1u + 25 * 5) << "every Richter key (Low keys and High G too), the song moved -2 to +2 octaves";
    EXPECT_EQ(l[0], header);
    // On a G harp the scale runs from hole 4 blow (67) to hole 7 blow (79) with natural notes
    // only. That gives no bends, no hardness and all notes within holes 4 to 7.
    EXPECT_EQ(l[1], "G harp\t1st\t0\t0\t0\t0\t100%");
    EXPECT_EQ(err.str(), "");

    // A key signature at the first note names the key: E minor is the G harp's 4th position.
    EXPECT_EQ(run({"--rank", gMajorScale(1, true)}), kExitLoaded);
    // The notes are the same as before; the one-sharp minor signature alone changes the position.
    // Counted in fifths from G, the keys are G, D, A and E, which makes E the fourth.
    EXPECT_EQ(outLines()[1], "G harp\t4th\t0\t0\t0\t0\t100%");
    // One after the first note does not.
    EXPECT_EQ(run({"--rank", gMajorScale(1, true, 50)}), kExitLoaded);
    // The signature stands at tick 50 while the first note starts at tick 0, so the result is the
    // same as with no signature.
    EXPECT_EQ(outLines()[1], "G harp\t1st\t0\t0\t0\t0\t100%");

    // Every tuning: 25 keys by five moves by eleven tunings; a player without bends still has the G harp; the tempo track
    // has no notes, so every harp plays all of its none.
    EXPECT_EQ(run({"--rank", "--tunings", "all", "--can", "none", gMajorScale()}), kExitLoaded);
    l = outLines();
    // 25 keys, five moves and eleven tunings give 1375 rows, plus the header. A new key or tuning
    // in the program's tables changes this number.
    EXPECT_EQ(l.size(), 1u + 25 * 5 * 11);
    EXPECT_EQ(l[1], "G harp\t1st\t0\t0\t0\t0\t100%");
    EXPECT_EQ(l[2], "Low G harp, song an octave down\t1st\t0\t0\t0\t0\t100%")
        << "the Low G harp an octave up is the G harp";
    EXPECT_NE(out.str().find("\nG Paddy Richter harp\t1st\t0\t0\t0\t0\t100%"), std::string::npos)
        << "A in hole 3 is not played";
    // Two of the fifteen notes cannot be played, and the other 13 lie in holes 4 to 7: 13 / 15 is
    // 86.7, printed as 87%. The row is searched for, not indexed, so its rank is left open.
    EXPECT_NE(out.str().find("G Country harp\t1st\t2\t0\t0\t0\t87%"), std::string::npos)
        << "C (twice) is 5' on a G country harp";
    EXPECT_EQ(run({"--rank", "--track", "0", "--tunings=Country,melody maker", gMajorScale()}),
              kExitLoaded);
    l = outLines();
    EXPECT_EQ(l.size(), 1u + 2 * 25 * 5);
    // With no notes to count, the last column is 0%, not a division by zero, and every other
    // penalty is 0 as well. The first row is then settled by key, tuning order and move alone.
    EXPECT_EQ(l[1], "C Country harp\t1st\t0\t0\t0\t0\t0%")
        << "no notes: C major, and the harp in 1st position of the first tuning, unmoved, first";

    // The melody's track is the tune's here too.
    EXPECT_EQ(run({"--rank", "--melody", gMajorScale()}), kExitLoaded);
    EXPECT_EQ(outLines()[1], "G harp\t1st\t0\t0\t0\t0\t100%");

    // The real program prints the same table.
    EXPECT_EQ(run({"--rank", "--can", "bend3,blowbend", gMajorScale()}), kExitLoaded);
    const std::string expected = out.str();
    const std::string outFile = (dir / "rank.txt").string();
    // QORVINA_BINARY has to be a string literal, as it is joined to its neighbours at compile
    // time. The single quotes keep paths with spaces in one piece. Errors go into the same file,
    // so an unexpected warning would also break the comparison.
    const int status = std::system(("'" QORVINA_BINARY "' --rank --can bend3,blowbend '" +
                                    gMajorScale() + "' >'" + outFile + "' 2>&1")
                                       .c_str());
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::ifstream in(outFile);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), expected);
}

// --melody shows the track the melody heuristic picks, here the tune above a bass; --track
// still chooses another slot.
TEST_F(TabCommandTest, MelodyShowsTheTuneRatherThanTheBass)
{
    // The bass comes first in the file, so picking the first track that has notes would give the
    // wrong answer. It alternates between keys 36 and 37, while the tune cycles through 72, 73 and
    // 74 on another channel.
    TrackBuilder bass, tune;
    bass.name(0, "Bass");
    tune.name(0, "Right Hand");
    for (int i = 0; i < 6; ++i) {
        bass.noteOn(0, 0, 36 + i % 2).noteOff(96, 0, 36 + i % 2);
        tune.noteOn(0, 1, 72 + i % 3).noteOff(96, 1, 72 + i % 3);
    }
    const std::string path = (dir / "hands.mid").string();
    ASSERT_TRUE(SmfBuilder()
                    .header(1, 3, 96)
                    .track(TrackBuilder().tempo(0, 500000).endOfTrack())
                    .track(bass.endOfTrack())
                    .track(tune.endOfTrack())
                    .writeFile(path));
    EXPECT_EQ(run({"--tab", path}), kExitLoaded);
    EXPECT_NE(out.str().find("* Channel  1: On (Bass)\n"), std::string::npos);
    EXPECT_EQ(run({"--tab", "--melody", path}), kExitLoaded);
    EXPECT_NE(out.str().find("* Channel  2: On (Right Hand)\n"), std::string::npos);
    // The first tune note, key 72, is an octave above hole 1 blow of the C harp, which is hole 4
    // blow.
    EXPECT_NE(out.str().find("0\t96\t72\t+4\tBlow\n"), std::string::npos);
    // An explicit --track wins over --melody when both are given.
    EXPECT_EQ(run({"--tab", "--melody", "--track", "1", path}), kExitLoaded);
    EXPECT_NE(out.str().find("* Channel  1: On (Bass)\n"), std::string::npos);
    // --melody is a plain switch, so a value attached to it is a usage error.
    EXPECT_EQ(run({"--tab", "--melody=yes", path}), kExitUsage);
}

TEST_F(TabCommandTest, BadOptionsGiveUsageAndStatusTwo)
{
    // A song that loads, so a refusal in the cases that name it comes from the options and not
    // from the file.
    const std::string file = melody();
    // Covers missing and surplus files, options without their value, unknown names, numbers out of
    // range or with trailing text, and options that belong to the other command. Slot 16 is one
    // past the last, since slots run from 0 to 15. --can is refused with --tab, and --key and
    // --notes with --rank.
    const std::vector<std::vector<std::string>> cases = {
        {"--tab"},
        {"--tab", file, file},
        {"--tab", "--key", "H", file},
        {"--tab", "--key", "Cb", file},
        {"--tab", "--key"},
        {"--tab", "--octave", "11", file},
        {"--tab", "--octave", "5x", file},
        {"--tab", "--track", "16", file},
        {"--tab", "--loud", file},
        {"--tab", "--tuning", "Lucky 13", file},
        {"--tab", "--tuning"},
        {"--tab", "--can", "all", file},
        {"--rank", "--can", "wah", file},
        {"--rank", "--tunings", "Lucky 13", file},
        {"--rank", "--tunings", "", file},
        {"--rank", "--key", "G", file},
        {"--rank", "--notes", file},
        {"--rank"},
        {"--frobnicate"},
    };
    for (const auto &args : cases) {
        // back() needs a non-empty list, so the run without arguments is tested elsewhere.
        SCOPED_TRACE(args.back());
        EXPECT_EQ(run(args), kExitUsage);
        // Usage goes to the error stream alone; not even a title may have been printed before the
        // refusal.
        EXPECT_EQ(out.str(), "");
        EXPECT_NE(err.str().find("usage: qorvina"), std::string::npos);
    }
}

TEST_F(TabCommandTest, HelpVersionAndWindowArguments)
{
    EXPECT_EQ(run({"--help"}), kExitLoaded);
    // rfind with position 0 can match only at the very start, so this is a "starts with" test.
    EXPECT_EQ(out.str().rfind("usage: qorvina", 0), 0u);
    EXPECT_NE(out.str().find("--tab"), std::string::npos);
    // --help wins over --tab even as the last argument. No x.mid is created here, so the command
    // must not depend on loading it.
    EXPECT_EQ(run({"--tab", "x.mid", "--help"}), kExitLoaded);
    EXPECT_EQ(out.str().rfind("usage: qorvina", 0), 0u);
    EXPECT_EQ(run({"--version"}), kExitLoaded);
    EXPECT_EQ(out.str(), "Qorvina 0.6beta\n");
    EXPECT_EQ(run({}), -1) << "no arguments: the window program";
    EXPECT_EQ(run({"song.mid"}), -1) << "file names: the window program";
}

TEST_F(TabCommandTest, FileThatCannotBeLoadedExitsWithOne)
{
    const std::string path = (dir / "notes.mid").string();
    std::ofstream(path) << "not a song\n";
    EXPECT_EQ(run({"--tab", path}), kExitNotLoaded);
    EXPECT_EQ(err.str(), "Warning: File Error, file truncated\nCannot load file\n");
    // Cuts out the first two lines. The title's newline is at index 30 and the second line's at
    // 53, so a search from 40 skips the first and finds the second.
    EXPECT_EQ(out.str().substr(0, out.str().find('\n', 40) + 1),
              "Qorvina 0.6beta - Invalid File\n* Midi File not loaded\n");

    // A refused format shows what any failed load shows: the previous song is gone.
    const std::string smpte = (dir / "smpte.mid").string();
    // A division with its top bit set counts SMPTE time instead of ticks per quarter: the high
    // byte 0xE7 is -25, for 25 frames a second, and 0x28 gives 40 ticks per frame.
    ASSERT_TRUE(SmfBuilder()
                    .header(0, 1, 0xE728)
                    .track(TrackBuilder().noteOn(0, 0, 60).noteOff(96, 0, 60))
                    .writeFile(smpte));
    EXPECT_EQ(run({"--tab", smpte}), kExitNotLoaded);
    EXPECT_EQ(err.str(), "LoadMidiFile: Invalid Format for this version\n");
    // Everything before the harp caption is the title and one line, so the sixteen track slots are
    // not listed after a failed load.
    EXPECT_EQ(out.str().substr(0, out.str().find("C Harp")),
              "Qorvina 0.6beta - Invalid File\n* Midi File not loaded\n");
}

// The real program, as a player would run it.
TEST_F(TabCommandTest, ProgramPrintsTheTablature)
{
    const std::string song = melody();
    const std::string outFile = (dir / "out.txt").string();
    const std::string command =
        "'" QORVINA_BINARY "' --tab '" + song + "' >'" + outFile + "' 2>&1";
    const int status = std::system(command.c_str());
    // WEXITSTATUS has a meaning only if the child ended normally, so this is asserted before the
    // status is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::ifstream in(outFile);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "Qorvina 0.6beta - melody\n" + trackList(1, {"Song", "Melody"}) +
                              "C Harp (+0va)\n0\t96\t60\t+1\tBlow\n96\t192\t62\t1\tDraw\n"
                              "192\t288\t63\t1o\tOver!\n288\t384\t48\tC-1\t\n" +
                              kCountsCHarp);

    // none.mid is never written, so this checks the status for a file that cannot be opened. The
    // output is thrown away because only the status matters.
    const int missing = std::system(("'" QORVINA_BINARY "' --tab '" + (dir / "none.mid").string() +
                                     "' >/dev/null 2>&1")
                                        .c_str());
    EXPECT_EQ(WEXITSTATUS(missing), 1);
    const int usage = std::system("'" QORVINA_BINARY "' --tab >/dev/null 2>&1");
    EXPECT_EQ(WEXITSTATUS(usage), 2);
}

// --lyrics: the words of a karaoke file, in process and from the real program.
TEST_F(TabCommandTest, LyricsListsSyllablesBreaksAndInformation)
{
    const std::string kar = (dir / "Song.KAR").string();
    // Type 1 is a MIDI text event, and the deltas place the syllables at ticks 0, 96, 192 and 288.
    // A leading backslash starts a new paragraph, a leading slash a new line, and texts that begin
    // with @ are information.
    ASSERT_TRUE(SmfBuilder()
                    .header(1, 3, 96)
                    .track(TrackBuilder().name(0, "Song").tempo(0, 500000)
                               .text(0, 1, "@KMIDI KARAOKE FILE").endOfTrack())
                    .track(TrackBuilder()
                               .name(0, "Words")
                               .text(0, 1, "@TA Song")
                               .text(0, 1, "\\A ")
                               .text(96, 1, "ma")
                               .text(96, 1, "/zing")
                               .text(96, 1, "\\grace")
                               .endOfTrack())
                    .track(TrackBuilder().name(0, "Melody").noteOn(0, 0, 60).noteOff(96, 0, 60)
                               .endOfTrack())
                    .writeFile(kar));
    // A break is printed on the row before it: the slash in front of "zing" appears beside "ma",
    // and the backslash of "grace" beside "zing". The one that opens the first syllable has no row
    // before it and is not shown. The information lines follow all syllables.
    const std::string expected = "0\tA \t\n96\tma\t/\n192\tzing\t\\\n288\tgrace\t\n"
                                 "@KMIDI KARAOKE FILE\n@TA Song\n";
    EXPECT_EQ(run({"--lyrics", kar}), kExitLoaded);
    EXPECT_EQ(out.str(), expected);
    EXPECT_EQ(err.str(), "");

    // A song without words prints nothing and is still loaded.
    EXPECT_EQ(run({"--lyrics", melody()}), kExitLoaded);
    EXPECT_EQ(out.str(), "");

    for (const std::vector<std::string> &args :
         {std::vector<std::string>{"--lyrics"}, {"--lyrics", kar, kar}, {"--lyrics", "--x", kar}}) {
        EXPECT_EQ(run(args), kExitUsage);
        EXPECT_NE(err.str().find("usage: qorvina"), std::string::npos);
    }

    const std::string outFile = (dir / "words.txt").string();
    const int status = std::system(
        ("'" QORVINA_BINARY "' --lyrics '" + kar + "' >'" + outFile + "' 2>&1").c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::ifstream in(outFile);
    std::stringstream text;
    text << in.rdbuf();
    // The shell command sent errors to the same file, so equality also means that the program gave
    // no warning.
    EXPECT_EQ(text.str(), expected);
    const int missing = std::system(("'" QORVINA_BINARY "' --lyrics '" +
                                     (dir / "none.kar").string() + "' >/dev/null 2>&1")
                                        .c_str());
    EXPECT_EQ(WEXITSTATUS(missing), 1);
}

// Words that stand before the shown track's first note are the song's credits: listed with
// the information lines, not as syllables. One set a little ahead of its note is sung.
TEST_F(TabCommandTest, LyricsListTheCreditsBeforeTheFirstNoteAsInformation)
{
    const std::string song = (dir / "credits.mid").string();
    // The first note starts at tick 384. The two credits stand at 0, "Hap" at 380, only 4 ticks
    // early, and "py" at 480, exactly where the second note begins. Type 5 is a MIDI lyric event.
    ASSERT_TRUE(SmfBuilder()
                    .header(1, 2, 96)
                    .track(TrackBuilder().name(0, "Song").tempo(0, 500000)
                               .text(0, 5, "Generated by NoteWorthy Composer")
                               .text(0, 5, "DURATION: 46")
                               .text(380, 5, "Hap")
                               .text(100, 5, "py\r")
                               .endOfTrack())
                    .track(TrackBuilder().name(0, "Melody").noteOn(384, 0, 60).noteOff(96, 0, 60)
                               .noteOn(0, 0, 62).noteOff(96, 0, 62).endOfTrack())
                    .writeFile(song));
    EXPECT_EQ(run({"--lyrics", song}), kExitLoaded);
    // The carriage return at the end of "py" is shown as a slash on its own row, unlike a leading
    // slash, which marks the row before. The credits keep their file order below the syllables.
    EXPECT_EQ(out.str(), "380\tHap\t\n480\tpy\t/\nGenerated by NoteWorthy Composer\nDURATION: 46\n");
}

} // namespace
