// The play list: filling, stepping through it with Next and Prev, going to an entry,
// and its limits.
#include "NullSongWindow.h"
#include "PlayList.h"
#include "SmfBuilder.h"
#include "SongLoader.h"
#include "TestFolder.h"
#include "zentrax.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <unistd.h>

using namespace qorvina::shell;
using namespace qorvina::testing;
namespace fs = std::filesystem;
namespace ui = qorvina::ui;

namespace {

// Stands in for the song window and keeps the last title it was given. The tests pass it to the
// calls that load an entry and read from the title which song was loaded; a title left as it was
// shows that nothing was loaded.
class TitleWindow final : public qorvina::testing::NullSongWindow {
public:
    ui::WindowId windowId() const override { return 3; }
    void setTitle(const std::string &t) override { title = t; }
    std::string title;
};

// The list is reached through free functions and outlives a single test, so the fixture empties it
// before and after each one. Message boxes are collected as text, which lets a test check both
// that a refusal was reported and that nothing else was.
class PlayListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = qorvina::testing::freshTestFolder("playlist");
        // The sink captures this fixture, so TearDown has to put the previous one back before the
        // fixture is destroyed; otherwise a later message would write into a dead vector.
        previousSink = ui::setMessageSink([this](const ui::MessageBoxRequest &b) {
            boxes.push_back(b.text);
        });
        PlayListClear();
    }
    void TearDown() override
    {
        PlayListClear();
        ui::setMessageSink(previousSink);
        MIDIFREEMEMORY();
        fs::remove_all(dir);
    }
    // Writes a one-note file into the test folder and returns its full path. The note lasts
    // division ticks, which is one quarter note when the division counts ticks per quarter.
    std::string song(const std::string &name, int division = 96)
    {
        SmfBuilder b = SmfBuilder().header(0, 1, division).track(
            TrackBuilder().noteOn(0, 0, 60).noteOff(division, 0, 60));
        const std::string path = (dir / name).string();
        // EXPECT rather than ASSERT, because GoogleTest's ASSERT macros need a function returning
        // void and this one returns the path.
        EXPECT_TRUE(b.writeFile(path));
        return path;
    }

    fs::path dir;
    TitleWindow window;
    std::vector<std::string> boxes;
    ui::MessageSink previousSink;
};

// The current index names the entry Next will load, one past the loaded one. With b loaded it is
// 2, so Prev loads entry 0 and leaves it at 1.
TEST_F(PlayListTest, NextAndPreviousWalkThroughTheList)
{
    for (const char *name : {"a.mid", "b.mid", "c.mid"})
        PlayListAdd(song(name));
    ASSERT_EQ(PlayListCount(), 3);
    EXPECT_EQ(PlayListCurrent(), 0);

    // Open: entry 0 is loaded.
    EXPECT_EQ(PlayListLoadCurrent(window), 1);
    EXPECT_EQ(window.title, "Qorvina 0.6beta - a");
    EXPECT_EQ(PlayListCurrent(), 1);
    // Next Song.
    EXPECT_EQ(PlayListLoadCurrent(window), 1);
    EXPECT_EQ(window.title, "Qorvina 0.6beta - b");
    EXPECT_EQ(PlayListCurrent(), 2);
    // Prev Song goes back to a.
    EXPECT_EQ(PlayListPrevious(window), 1);
    EXPECT_EQ(window.title, "Qorvina 0.6beta - a");
    EXPECT_EQ(PlayListCurrent(), 1);
    // Another Prev Song has nothing to load (the caller beeps).
    window.title = "untouched";
    EXPECT_EQ(PlayListPrevious(window), 0);
    EXPECT_EQ(window.title, "untouched");
    EXPECT_EQ(PlayListCurrent(), 1);

    // Next at the last entry loads nothing either.
    EXPECT_EQ(PlayListGoTo(window, 2), 1);
    EXPECT_EQ(window.title, "Qorvina 0.6beta - c");
    // Loading the last entry left the index at 3, equal to the count, so there is nothing to load
    // and the index stays there.
    EXPECT_EQ(PlayListLoadCurrent(window), 0);
    EXPECT_EQ(PlayListCurrent(), 3);
    EXPECT_TRUE(boxes.empty());
}

// Building a list by hand: what Next and Prev Song load after an entry was removed or moved,
// around the loaded song.
TEST_F(PlayListTest, RemoveAndSwapKeepNextAndPreviousTrue)
{
    // One edit of the list a..d and the state expected after it. For "loaded moves down", b is
    // loaded from entry 1 and the index is 2; the swap puts b at entry 2, so the index becomes 3,
    // Next loads d and Prev loads c. When the loaded entry itself is removed, the index drops to
    // its old place: without b it is 1, Next loads c and Prev still loads a.
    struct Case {
        const char *what;
        int loaded;                  // entry of a..d loaded first
        std::function<void()> edit;
        std::vector<std::string> list; // the names after the edit
        int current;
        const char *next, *previous; // the titles Next Song and (from the start again) Prev Song load; "" none
        int hooked;                  // leaving hooks called by the edit
    };
    const Case cases[] = {
        {"remove after the loaded", 1, [] { PlayListRemove(2); }, {"a", "b", "d"}, 2, "d", "a", 0},
        {"remove before the loaded", 2, [] { PlayListRemove(0); }, {"b", "c", "d"}, 2, "d", "b", 0},
        {"remove the loaded", 1, [] { PlayListRemove(1); }, {"a", "c", "d"}, 1, "c", "a", 1},
        {"remove the loaded first", 0, [] { PlayListRemove(0); }, {"b", "c", "d"}, 0, "b", "", 1},
        {"remove outside", 1, [] { PlayListRemove(4); PlayListRemove(-1); }, {"a", "b", "c", "d"}, 2, "c", "a", 0},
        {"loaded moves down", 1, [] { PlayListSwap(1); }, {"a", "c", "b", "d"}, 3, "d", "c", 0},
        {"loaded moves up", 1, [] { PlayListSwap(0); }, {"b", "a", "c", "d"}, 1, "a", "", 0},
        {"others swap", 0, [] { PlayListSwap(2); }, {"a", "b", "d", "c"}, 1, "b", "", 0},
        {"swap past the end", 3, [] { PlayListSwap(3); }, {"a", "b", "c", "d"}, 4, "", "c", 0},
    };
    // Loads entry k.loaded of a..d, makes the edit; the leaving hooks it called.
    auto prepare = [&](const Case &k) {
        PlayListClear();
        for (const char *name : {"a.mid", "b.mid", "c.mid", "d.mid"})
            PlayListAdd(song(name));
        EXPECT_EQ(PlayListGoTo(window, static_cast<int16_t>(k.loaded)), 1);
        int left = 0;
        // The hooks go in only after the load above, so just the edit is counted. They must come
        // out before the return, since the first one refers to the local counter.
        const PlayListHooks old = PlayListSetHooks({[&](int16_t) { ++left; }, {}});
        k.edit();
        PlayListSetHooks(old);
        return left;
    };
    // The song a step loads, "" when it loads none.
    auto loadedBy = [&](int16_t (*step)(qorvina::midifile::SongWindow &)) {
        window.title.clear();
        // Once a step reports success the title must hold at least the prefix, as substr throws
        // when the start lies beyond the end.
        return step(window) ? window.title.substr(std::string("Qorvina 0.6beta - ").size()) : std::string();
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(prepare(k), k.hooked);
        std::vector<std::string> names;
        for (int16_t i = 0; i < PlayListCount(); ++i)
            names.push_back(fs::path(PlayListGet(i)).stem().string());
        EXPECT_EQ(names, k.list);
        EXPECT_EQ(PlayListCurrent(), k.current);
        EXPECT_EQ(loadedBy(PlayListLoadCurrent), k.next);
        // The Next step above has already moved the index, so the list is built and edited anew
        // before Prev is tried.
        prepare(k);
        EXPECT_EQ(loadedBy(PlayListPrevious), k.previous);
    }
}

TEST_F(PlayListTest, GoToOutsideTheListChangesNothing)
{
    PlayListAdd(song("a.mid"));
    // Just before the list, just past its single entry, and far beyond it.
    for (int16_t index : {int16_t{-1}, int16_t{1}, int16_t{300}}) {
        EXPECT_EQ(PlayListGoTo(window, index), 0);
        EXPECT_EQ(PlayListCurrent(), 0);
    }
    EXPECT_EQ(PlayListGet(1), "");
    EXPECT_TRUE(window.title.empty());
}

TEST_F(PlayListTest, RefusedFileStillAdvancesTheCursor)
{
    // In a MIDI file header a division with its top bit set means SMPTE time instead of ticks per
    // quarter note, and the loader refuses it.
    PlayListAdd(song("smpte.mid", 0xE728));
    PlayListAdd(song("b.mid"));
    EXPECT_EQ(PlayListGoTo(window, 0), 0);
    // A return of 0 does not mean the index stayed put: an entry that exists but is refused is
    // still passed, so Next goes on to b instead of meeting the same file again.
    EXPECT_EQ(PlayListCurrent(), 1);
    EXPECT_EQ(boxes, std::vector<std::string>{"Invalid Format for this version"});
    EXPECT_EQ(PlayListLoadCurrent(window), 1);
    EXPECT_EQ(window.title, "Qorvina 0.6beta - b");
}

TEST_F(PlayListTest, HoldsAtMost256Entries)
{
    // PlayListAdd returns the new count, or -1 when the list is full. The test creates none of
    // these files, so adding must not depend on their being there.
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(PlayListAdd("/songs/" + std::to_string(i) + ".mid"), i + 1);
    EXPECT_EQ(PlayListAdd("/songs/one-too-many.mid"), -1);
    EXPECT_EQ(PlayListCount(), 256);
    EXPECT_EQ(PlayListGet(255), "/songs/255.mid");
    PlayListClear();
    EXPECT_EQ(PlayListCount(), 0);
    EXPECT_EQ(PlayListCurrent(), 0);
}

// Linux paths may be far longer than the old 255 characters.
TEST_F(PlayListTest, LongPathsStayWholeAndLoad)
{
    fs::path deep = dir;
    // Eight folder names of 60 characters with their separators make 488 characters, while each
    // name stays below the usual Linux limit of 255 bytes for one path component.
    for (int i = 0; i < 8; ++i)
        deep /= std::string(60, static_cast<char>('a' + i));
    fs::create_directories(deep);
    const std::string path = (deep / "Long Song.mid").string();
    ASSERT_GT(path.size(), 480u);
    ASSERT_TRUE(SmfBuilder()
                    .header(0, 1, 96)
                    .track(TrackBuilder().noteOn(0, 0, 60).noteOff(96, 0, 60))
                    .writeFile(path));
    EXPECT_EQ(PlayListAdd(path), 1);
    EXPECT_EQ(PlayListGet(0), path);
    EXPECT_EQ(PlayListGoTo(window, 0), 1);
    // The title shows the file name in lower case, while the list keeps the path exactly as it was
    // added.
    EXPECT_EQ(window.title, "Qorvina 0.6beta - long song");
    EXPECT_TRUE(boxes.empty());
}

} // namespace
