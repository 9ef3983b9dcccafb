// ABC tunes through abc2midi: one tune, several and the choice among them, words, chords kept
// off the melody, what the converter calls an error, and the converter's process itself.
#include "AbcImport.h"
#include "CommandRun.h"
#include "SongLoader.h"
#include "TestFolder.h"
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

const char kTwoTunes[] = "%abc-2.1\n"
                         "X:3\nT:Up\nM:4/4\nL:1/4\nK:C\nCDEF|G4|]\n\n"
                         "X:7\nT:Down\nT:second title\nL:1/4\nK:G\nGFED|]\n";

class Abc : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = qorvina::testing::freshTestFolder("abc");
        // The converter's folders are made here, so that the test sees them removed.
        fs::create_directories(dir / "tmp");
        ::setenv("TMPDIR", (dir / "tmp").c_str(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("TMPDIR");
        MIDIFREEMEMORY();
        fs::remove_all(dir);
    }
    std::string write(const std::string &name, const std::string &content)
    {
        const std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    bool tmpIsEmpty() const { return fs::is_empty(dir / "tmp"); }
    fs::path dir;
};

} // namespace

TEST_F(Abc, ATuneOpensWithItsTitleAndNotes)
{
    const std::string tune = write("scale.abc", "X:1\nT:Scale\nL:1/4\nK:C\nCDEF|c2z2|]\n");
    const CommandRun tab = runQorvina({"--tab", tune});
    ASSERT_EQ(tab.status, 0) << tab.err;
    EXPECT_NE(tab.out.find("Channel  0: On (Scale)"), std::string::npos) << tab.out;
    EXPECT_NE(tab.out.find("* Channel  1: On (Melody)"), std::string::npos) << tab.out;
    EXPECT_EQ(keysOf(noteLines(tab.out)), (std::vector<int>{60, 62, 64, 65, 72}));
    ASSERT_FALSE(noteLines(tab.out).empty());
    EXPECT_EQ(noteLines(tab.out).front().rfind("0\t", 0), 0u)
        << "the tune starts at tick 0 (abc2midi starts it one tick in): " << noteLines(tab.out).front();
    EXPECT_TRUE(tmpIsEmpty()) << "the converter's folder is removed";
}

TEST_F(Abc, SeveralTunesOpenTheFirstTheOneNamedOrTheOneChosen)
{
    const std::string file = write("two.abc", kTwoTunes);
    const std::vector<import::TuneTitle> tunes = import::listAbcTunes(kTwoTunes);
    ASSERT_EQ(tunes.size(), 2u);
    EXPECT_EQ(tunes[0].number, 3);
    EXPECT_EQ(tunes[1].title, "Down");
    EXPECT_EQ(keysOf(noteLines(runQorvina({"--tab", file}).out)), (std::vector<int>{60, 62, 64, 65, 67}));
    EXPECT_EQ(keysOf(noteLines(runQorvina({"--tab", "--tune", "7", file}).out)), (std::vector<int>{67, 66, 64, 62}));
    const CommandRun missing = runQorvina({"--tab", "--tune", "5", file});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("two.abc is an ABC tune that cannot be read:\nit has no tune X:5\nNothing was changed."),
              std::string::npos) << missing.err;

    import::ImportOptions options;
    std::vector<std::string> offered;
    options.chooseTune = [&offered](const std::vector<import::TuneTitle> &list) {
        for (const import::TuneTitle &t : list)
            offered.push_back(std::to_string(t.number) + " " + t.title);
        return 1;
    };
    EXPECT_FALSE(import::importSongFile(file, options).midi.empty());
    EXPECT_EQ(offered, (std::vector<std::string>{"3 Up", "7 Down"}));
    options.chooseTune = [](const std::vector<import::TuneTitle> &) { return -1; };
    const import::ImportResult none = import::importSongFile(file, options);
    EXPECT_TRUE(none.cancelled);
    EXPECT_TRUE(none.midi.empty());
    EXPECT_TRUE(tmpIsEmpty());
}

TEST_F(Abc, WordsBecomeTheWordsLineAndChordsStayOffTheMelody)
{
    const std::string file = write("words.abc", "X:1\nT:Sung\nL:1/4\nK:G\n\"G\"GA\"D\"Bc|d4|]\nw:Twin-kle lit-tle star\n");
    const CommandRun lyrics = runQorvina({"--lyrics", file});
    ASSERT_EQ(lyrics.status, 0) << lyrics.err;
    EXPECT_NE(lyrics.out.find("\tTwin-\t\n"), std::string::npos) << lyrics.out;
    EXPECT_NE(lyrics.out.find("\tkle\t\n"), std::string::npos);
    EXPECT_NE(lyrics.out.find("\tstar\t"), std::string::npos);
    EXPECT_EQ(lyrics.out.find("track"), std::string::npos) << "no track labels among the words";
    const CommandRun tab = runQorvina({"--tab", file});
    EXPECT_EQ(keysOf(noteLines(tab.out)), (std::vector<int>{67, 69, 71, 72, 74})) << "the melody alone";
    EXPECT_NE(tab.out.find("Channel  2: On (Chords)"), std::string::npos) << tab.out;
    EXPECT_FALSE(noteLines(runQorvina({"--tab", "--track", "2", file}).out).empty()) << "the chords have a track";
}

TEST_F(Abc, WhatTheConverterCallsAnErrorIsShownWithItsLine)
{
    const CommandRun broken = runQorvina({"--tab", write("broken.abc", "X:1\nT:x\nK:Q\nCDE|\n")});
    EXPECT_EQ(broken.status, 1);
    EXPECT_NE(broken.err.find("broken.abc is an ABC tune that cannot be read:\nline 3, column 1: First K: field must "
                              "specify key signature\n"),
              std::string::npos) << broken.err;
    const CommandRun partly = runQorvina({"--tab", write("partly.abc", "X:1\nT:x\nK:C\nC D E |\nC2 ]] z\n")});
    EXPECT_EQ(partly.status, 0);
    EXPECT_NE(partly.err.find("line 5, column 4: Chord already finished"), std::string::npos) << partly.err;
    EXPECT_EQ(runQorvina({"--tab", write("empty.abc", "X:1\nT:x\nK:C\n")}).status, 1);
    EXPECT_TRUE(tmpIsEmpty());
}

TEST_F(Abc, TheConverterMissingOrHangingIsAnErrorNotAWait)
{
    import::ImportOptions options;
    options.abc2midi = (dir / "no-such-converter").string();
    import::ImportResult missing = import::readAbc(kTwoTunes, options);
    EXPECT_NE(missing.error.find("no-such-converter (the abcmidi package) cannot be run"), std::string::npos)
        << missing.error;
    const std::string hanging = write("hang.sh", "#!/bin/sh\nexec sleep 30\n");
    fs::permissions(hanging, fs::perms::owner_all);
    options.abc2midi = hanging;
    options.timeoutMs = 300;
    const import::ImportResult late = import::readAbc(kTwoTunes, options);
    EXPECT_NE(late.error.find("did not finish within"), std::string::npos) << late.error;
    EXPECT_TRUE(tmpIsEmpty());
}
