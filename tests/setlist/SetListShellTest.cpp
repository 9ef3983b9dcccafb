// Set lists in the running program: opening a set list by each road, its settings put into
// effect, the songs it misses, the title; New, Save, Save As, Close and Exit with and
// without unsaved changes; the recent files.

#include "SetListShellSupport.h"

#include <filesystem>

#include <sys/stat.h>

using namespace qorvina;
using namespace qorvina::test;
namespace fs = std::filesystem;


TEST_F(SetListShellTest, OpenedSetListBecomesThePlayListWithItsSettingsAndName)
{
    // A settings line belongs to the song name after it: G, octave 4 and notes to sl-a.mid, D to
    // sl-b.mid, nothing to sl-c.mid. The names have no folder and are found beside the list.
    const std::string list = writeText("gig.m3u",
                                       "#EXTM3U\n#QORVINA:key=G;octave=4;notes=1\nsl-a.mid\n"
                                       "#QORVINA:key=D\nsl-b.mid\nsl-c.mid\n");
    openWithFileOpen({list});
    // The entries are read by index below, so a wrong count ends the test here.
    ASSERT_EQ(shell::PlayListCount(), 3);
    EXPECT_EQ(shell::PlayListGet(1), b);
    EXPECT_EQ(shell::PlayListCurrent(), 1) << "the first song is loaded";
    EXPECT_FALSE(MIDIISPLAYING()) << "File Open loads without playing";
    EXPECT_EQ(title(), loadedTitle(a) + " - gig.m3u");
    // The key is held as a number: G is 0 here, and the D of the next song is 7. Octave 4 is one
    // below the default 5, hence the "(-1va)" on the button.
    EXPECT_EQ(harp::harpKey, 0);
    EXPECT_EQ(harp::harpOctave, 4);
    EXPECT_EQ(shell::showNotes, 1);
    EXPECT_EQ(shell::harpKeyButton.text(), "G Harp (-1va)");
    EXPECT_TRUE(sinks.boxes.empty());
    EXPECT_FALSE(shell::setListModified()) << "opening and loading changes nothing";

    shell::NextSong();
    EXPECT_EQ(harp::harpKey, 7) << "the next song's harp";
    EXPECT_EQ(harp::harpOctave, 5) << "what the list does not say is the default";
    // The first song's notes=1 is not carried over: an entry that has a settings line starts from
    // the defaults and not from the song before it.
    EXPECT_EQ(shell::showNotes, 0);
    // The third entry has no settings line at all, which is a different case from a line that
    // leaves something out: here the harp in force stays.
    shell::NextSong();
    EXPECT_EQ(harp::harpKey, 7) << "an entry without settings and unknown to the memory keeps the harp";
    EXPECT_FALSE(shell::setListModified());
    EXPECT_TRUE(sinks.questions.empty());
}

TEST_F(SetListShellTest, MissingSongsAreNamedOnceAndKeptMarkedForSaving)
{
    // The first and the last name do not exist and both carry settings, so that the save below can
    // show whether a missing entry keeps them.
    const std::string list = writeText("gone.m3u8", "#EXTM3U\n#QORVINA:key=A\ngone1.mid\nsl-b.mid\n"
                                                    "#QORVINA:octave=3\ngone2.mid\n");
    openWithFileOpen({list});
    ASSERT_EQ(shell::PlayListCount(), 3);
    EXPECT_EQ(loadedPath(), b) << "the first song that exists is loaded";
    // One box names both missing songs; two boxes would mean that each song was reported by
    // itself.
    ASSERT_EQ(sinks.boxes.size(), 1u);
    EXPECT_EQ(sinks.boxes[0].text,
              "These songs of gone.m3u8 were not found; they stay in the list, marked missing:\n"
              "gone1.mid\ngone2.mid");
    EXPECT_TRUE(shell::PlayListMissing(0));
    EXPECT_FALSE(shell::PlayListMissing(1));
    EXPECT_TRUE(shell::PlayListMissing(2));

    // Saving must not drop what could not be found. The missing entries come back with their own
    // settings, and sl-b.mid, the song shown, gets a settings line even though it has nothing to
    // say.
    run(res::cmd::FileSave);
    EXPECT_EQ(readFile(list), "#EXTM3U\n#QORVINA:key=A\ngone1.mid\n#QORVINA:\nsl-b.mid\n"
                              "#QORVINA:octave=3\ngone2.mid\n");
}

TEST_F(SetListShellTest, BadSetListsSayWhatIsWrongAndKeepThePlayList)
{
    // The play list that has to survive each refused file below, with a loaded and no set list
    // open.
    loadSongs({a, b});
    struct Case {
        const char *name;
        // A std::string, because the first text holds zero bytes at which a plain C string would
        // end. It is made with its length, 8, given.
        std::string text;
        const char *message;
    };
    const std::vector<Case> cases = {
        {"binary.m3u", std::string("MThd\0\0\0\x06", 8),
         "binary.m3u is not a playlist: line 1 holds no file name.\nThe play list was kept."},
        {"empty.m3u", "#EXTM3U\n\n", "empty.m3u holds no songs.\nThe play list was kept."},
        {"nothing.m3u", "nowhere1.mid\nnowhere2.mid\n",
         "None of the songs of nothing.m3u was found.\nThe play list was kept."},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // Cleared in each round, so that the one box counted is this file's own.
        sinks.boxes.clear();
        openWithFileOpen({writeText(k.name, k.text)});
        ASSERT_EQ(sinks.boxes.size(), 1u);
        EXPECT_EQ(sinks.boxes[0].text, k.message);
        ASSERT_EQ(shell::PlayListCount(), 2);
        EXPECT_EQ(loadedPath(), a);
        EXPECT_EQ(title(), loadedTitle(a));
        EXPECT_FALSE(shell::setListIsOpen());
    }
    // Refused before they are read: no list at all, no file, a file too large for a list.
    const std::string fifo = tempPath("fifo.m3u");
    // Opening a fifo to read waits until someone writes to it, and nobody does here. A program
    // that tried to read it would hang instead of showing the message.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string huge = writeText("huge.m3u", "sl-a.mid\n");
    // 3 << 30 is 3221225472 bytes, far over the limit of 64 MB in the message. The file begins
    // with a good song name, so its size is the one thing to refuse it for.
    fs::resize_file(huge, 3ULL << 30); // sparse: it takes no room
    // The first two messages give the whole path, the one about the size just the file's name.
    const std::pair<std::string, std::string> unread[] = {
        {tempPath("no-such-list.m3u"), "Cannot read " + tempPath("no-such-list.m3u") + ".\nThe play list was kept."},
        {fifo, fifo + " is not a file: a set list is read from files only.\nThe play list was kept."},
        {huge, "huge.m3u is too large for a set list (more than 64 MB).\nThe play list was kept."},
    };
    for (const auto &[path, message] : unread) {
        sinks.boxes.clear();
        openWithFileOpen({path});
        ASSERT_EQ(sinks.boxes.size(), 1u);
        EXPECT_EQ(sinks.boxes[0].text, message);
        EXPECT_EQ(shell::PlayListCount(), 2);
    }
    fs::remove(fifo);
    fs::remove(huge);
}

TEST_F(SetListShellTest, ALongListOpensSavesAndReopensWhole)
{
    std::string text = "#EXTM3U\n";
    // Every third entry, from the first on, gets a speed line. i % 75 runs from 0 to 74, so the
    // speeds go from 25 to 99: entry 3 has 28, and entry 75 is back at 25. Odd entries are
    // sl-a.mid, even ones sl-b.mid.
    for (int i = 0; i < 10000; ++i)
        text += (i % 3 ? "" : "#QORVINA:speed=" + std::to_string(25 + i % 75) + "\n") +
                (i % 2 ? "sl-a.mid\n" : "sl-b.mid\n");
    const std::string list = writeText("long.m3u", text);
    openWithFileOpen({list});
    EXPECT_EQ(shell::PlayListCount(), 10000);
    EXPECT_TRUE(sinks.boxes.empty());
    EXPECT_EQ(shell::setListPath(), list);
    EXPECT_FALSE(shell::setListModified());
    // The file gives the first song speed 25, so 90 is a real change.
    shell::practice::setSpeed(90); // the first song's, so that Save writes a change
    run(res::cmd::FileSave);
    // The expected text is the header with the new speed, then the old text from the first song
    // name on, which skips the old header and speed line. Compared inside EXPECT_TRUE, a failure
    // does not print both long texts.
    EXPECT_TRUE(readFile(list) == "#EXTM3U\n#QORVINA:speed=90\n" + text.substr(text.find("sl-b.mid")))
        << "every entry written back as it was read, the first with its new speed";
    openWithFileOpen({list});
    EXPECT_EQ(shell::PlayListCount(), 10000);
    EXPECT_EQ(shell::PlayListGet(9999), a);
    // 9999 is divisible by 3, so the index is 9999 itself, the last entry, and it has a speed
    // line. 9999 % 75 is 24, which makes its speed 49. The settings are optional and must be there
    // before the next line reads them.
    ASSERT_TRUE(shell::PlayListSettings(9999 - 9999 % 3));
    EXPECT_EQ(shell::PlayListSettings(9999 - 9999 % 3)->speed, 25 + 9999 % 75);
    shell::practice::setSpeed(100);
}

TEST_F(SetListShellTest, AListCutOnOpeningIsOpenUntitledSoThatSaveCannotShortenIt)
{
    std::string text;
    // Five songs more than the list can hold: 32767 + 5 = 32772, the two numbers in the message.
    // 32767 is also the largest value of the int16_t that indexes the play list.
    for (int i = 0; i < shell::kSetListCapacity + 5; ++i)
        text += "sl-a.mid\n";
    const std::string list = writeText("huge.m3u", text);
    openWithFileOpen({list});
    EXPECT_EQ(shell::PlayListCount(), shell::kSetListCapacity);
    ASSERT_EQ(sinks.boxes.size(), 1u);
    EXPECT_EQ(sinks.boxes[0].text, "huge.m3u names 32772 songs; the play list holds 32767, so the first 32767 "
                                   "were kept.\nThey are open as a new set list: huge.m3u itself is as it was.");
    EXPECT_TRUE(shell::setListIsOpen());
    // Open but without a path: this is what makes Save ask for a name instead of writing the
    // shortened list over the long file.
    EXPECT_EQ(shell::setListPath(), "");
    EXPECT_EQ(title(), loadedTitle(a) + " - Untitled");

    saveAs.clear(); // Save asks for a name; cancelled, nothing is written
    run(res::cmd::FileSave);
    EXPECT_EQ(suggestedSave.toStdString(), tempPath("Set List.m3u"));
    EXPECT_TRUE(readFile(list) == text);
    // Now a name is given. The cut list goes there and takes that name, and the long file is
    // compared once more to show that this save did not touch it either.
    saveAs = QString::fromStdString(tempPath("cut.m3u"));
    run(res::cmd::FileSave);
    EXPECT_EQ(shell::setListPath(), tempPath("cut.m3u"));
    EXPECT_EQ(title(), loadedTitle(a) + " - cut.m3u");
    EXPECT_TRUE(readFile(list) == text);
}

TEST_F(SetListShellTest, DroppedAndCommandLineSetListsPlayTheirFirstSong)
{
    const std::string list = writeText("drop.m3u", "#QORVINA:key=Bb\nsl-c.mid\nsl-a.mid\n");
    // A drop starts the first song at once, unlike File Open, which only loads it.
    shell::mainWindow->onDropFiles({QString::fromStdString(list)});
    EXPECT_EQ(shell::PlayListCount(), 2);
    EXPECT_EQ(loadedPath(), c);
    EXPECT_EQ(harp::harpKey, 3);
    EXPECT_TRUE(MIDIISPLAYING());
    shell::Stop();

    // Ends the running program so that it can be started again with arguments; started is cleared
    // before start() is called a second time.
    ShellEnvironment::app->ExitInstance(0);
    started = false;
    // A song and a set list are named together. The count of 2 and c as the loaded song show that
    // the list was opened and that a was not added to it from the command line.
    ASSERT_TRUE(start({QString::fromStdString(a), QString::fromStdString(list)}));
    EXPECT_EQ(shell::PlayListCount(), 2) << "the set list among the names is opened";
    EXPECT_EQ(loadedPath(), c);
    EXPECT_EQ(title(), loadedTitle(c) + " - drop.m3u");
    EXPECT_TRUE(MIDIISPLAYING());
}

TEST_F(SetListShellTest, RelativeCommandLineSongsAreSavedSoThatTheListFindsThem)
{
    // cd songs && qorvina rel.mid ../songs/./b.mid, then Save As ../lists/gig.m3u.
    fs::create_directories(tempPath("songs"));
    const std::string rel = writeSong("songs/rel.mid", 96, {{60, 0, 96}});
    writeSong("songs/b.mid", 96, {{62, 0, 96}});
    fs::create_directories(tempPath("lists"));
    // The current folder belongs to the whole process, so it is kept here and put back right after
    // the start.
    const fs::path before = fs::current_path();
    fs::current_path(tempPath("songs"));
    ShellEnvironment::app->ExitInstance(0);
    started = false;
    // The result is held and checked after the folder is restored; an ASSERT in this place would
    // leave the test in the wrong folder when the start fails.
    const bool up = start({"rel.mid", "../songs/./b.mid"});
    fs::current_path(before); // a relative name must not depend on the folder from now on
    ASSERT_TRUE(up);
    shell::Stop();
    // Both names were made absolute while the folder still applied, and "../songs/./b.mid" lost
    // its dots: it is now the plain path of b.mid in songs.
    EXPECT_EQ(shell::PlayListGet(0), rel);
    EXPECT_EQ(shell::PlayListGet(1), tempPath("songs/b.mid"));

    saveAs = QString::fromStdString(tempPath("lists/gig.m3u"));
    run(res::cmd::FileSaveAs);
    // The songs lie in another folder than the list, so they are written with their full paths.
    EXPECT_EQ(readFile(tempPath("lists/gig.m3u")), "#EXTM3U\n#QORVINA:\n" + rel + "\n" + tempPath("songs/b.mid") + "\n");
    saveAs = QString::fromStdString(tempPath("songs/beside.m3u"));
    run(res::cmd::FileSaveAs);
    // Saved beside the songs, the same list holds bare names, which are found again from the
    // list's own folder.
    EXPECT_EQ(readFile(tempPath("songs/beside.m3u")), "#EXTM3U\n#QORVINA:\nrel.mid\nb.mid\n");

    // Empties the play list first, so that what is checked below can only come from reading the
    // saved file.
    run(res::cmd::FileNew);
    sinks.boxes.clear();
    openWithFileOpen({tempPath("lists/gig.m3u")});
    EXPECT_TRUE(sinks.boxes.empty()) << "no song is missing";
    EXPECT_EQ(loadedPath(), rel);
}

// The memory keeps what the player chose for a song, not what was in force when it was
// opened: a harp chosen for one song is not stored for every song opened after it.
/// A format-1 song of a tempo track and two tracks of notes; the loader shows track 1.
TEST_F(SetListShellTest, SaveAsWritesTheListWithEachSongsSettings)
{
    openWithFileOpen({a, b});
    // Key 0 is written as G. This choice is made for the song shown, a, so b gets no settings line
    // in the file.
    chooseHarp(0, 5);
    saveAs = QString::fromStdString(tempPath("lists/My Gig")); // no extension given
    fs::create_directories(tempPath("lists"));
    run(res::cmd::FileSaveAs);
    EXPECT_EQ(suggestedSave.toStdString(), tempPath("Set List.m3u"));
    const std::string file = tempPath("lists/My Gig.m3u");
    EXPECT_EQ(readFile(file), "#EXTM3U\n#QORVINA:key=G\n" + a + "\n" + b + "\n");
    EXPECT_EQ(title(), loadedTitle(a) + " - My Gig.m3u");
    EXPECT_EQ(shell::setListPath(), file);
    EXPECT_FALSE(shell::setListModified());

    // Changed, then saved where it came from.
    shell::NextSong();
    // Key 2 is written as A, now for b. The key chosen earlier for a has to stay in its own entry.
    chooseHarp(2, 5);
    EXPECT_TRUE(shell::setListModified());
    saveAs.clear(); // Save does not ask
    run(res::cmd::FileSave);
    EXPECT_EQ(readFile(file), "#EXTM3U\n#QORVINA:key=G\n" + a + "\n#QORVINA:key=A\n" + b + "\n");
    EXPECT_FALSE(shell::setListModified());

    // Cancelling Save As changes nothing; an empty list has nothing to save.
    run(res::cmd::FileSaveAs);
    EXPECT_EQ(shell::setListPath(), file);
    // Leaves an empty play list. Save then shows a message instead of asking for a name or writing
    // a file without songs.
    run(res::cmd::FileNew);
    sinks.boxes.clear();
    run(res::cmd::FileSave);
    ASSERT_EQ(sinks.boxes.size(), 1u);
    EXPECT_EQ(sinks.boxes[0].text, "The play list is empty: there is no set list to save.");
}

TEST_F(SetListShellTest, AFailedSaveSaysSoAndKeepsTheListOpenAndModified)
{
    const std::string list = writeText("keep.m3u", "sl-a.mid\n");
    // A plain file where the second case needs a folder: a path through it fails with "Not a
    // directory", while a folder that is not there at all gives "No such file or directory".
    writeText("a-file", "x");
    openWithFileOpen({list});
    // Gives the list an unsaved change, so the test can see that a failed save does not clear the
    // mark.
    chooseHarp(1, 5);
    // The message says why, as the system says it (a folder without permission is the same
    // road; these two fail for every user, the superuser too).
    struct Case {
        const char *path, *why;
    };
    const Case cases[] = {
        {"no/such/folder/x.m3u", "No such file or directory"},
        {"a-file/x.m3u", "Not a directory"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.path);
        sinks.boxes.clear();
        saveAs = QString::fromStdString(tempPath(k.path));
        run(res::cmd::FileSaveAs);
        ASSERT_EQ(sinks.boxes.size(), 1u);
        EXPECT_EQ(sinks.boxes[0].text, "Cannot write " + tempPath(k.path) + ": " + k.why +
                                           ".\nThe set list was not saved; the file is as it was.");
        // The failed name must not be taken over: the list still belongs to keep.m3u, and a later
        // Save would go there.
        EXPECT_EQ(shell::setListPath(), tempPath("keep.m3u"));
        EXPECT_TRUE(shell::setListModified());
        EXPECT_EQ(readFile(list), "sl-a.mid\n");
    }
}

TEST_F(SetListShellTest, NewCloseAndExitAskBeforeDroppingChanges)
{
    const std::string list = writeText("ask.m3u", "#QORVINA:key=G\nsl-a.mid\nsl-b.mid\n");
    // Opens the list and changes the first song's harp. When the case before left a changed list
    // open, File Open asks about it first, so an answer must be waiting before this is called.
    auto openChanged = [&] {
        openWithFileOpen({list});
        ASSERT_FALSE(shell::setListModified());
        chooseHarp(11, 5); // F#
        ASSERT_TRUE(shell::setListModified());
    };
    struct Case {
        const char *what;
        int command; // 0: closing the window
        ui::SaveAnswer answer;
        bool dropped;
        // What the file on disk holds after the command. The Save case alone gives a different
        // text, with the header added and the key now F#.
        const char *fileAfter;
    };
    const Case cases[] = {
        {"New, Cancel", res::cmd::FileNew, ui::SaveAnswer::Cancel, false, "#QORVINA:key=G\nsl-a.mid\nsl-b.mid\n"},
        {"New, Discard", res::cmd::FileNew, ui::SaveAnswer::Discard, true, "#QORVINA:key=G\nsl-a.mid\nsl-b.mid\n"},
        {"Close, Cancel", res::cmd::FileClose, ui::SaveAnswer::Cancel, false, "#QORVINA:key=G\nsl-a.mid\nsl-b.mid\n"},
        {"Close, Save", res::cmd::FileClose, ui::SaveAnswer::Save, true,
         "#EXTM3U\n#QORVINA:key=F#\nsl-a.mid\nsl-b.mid\n"},
        {"Exit, Cancel", 0, ui::SaveAnswer::Cancel, false, "#QORVINA:key=G\nsl-a.mid\nsl-b.mid\n"},
        {"Exit, Discard", 0, ui::SaveAnswer::Discard, true, "#QORVINA:key=G\nsl-a.mid\nsl-b.mid\n"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        // Written again for each case, because the Save case changes the file.
        writeText("ask.m3u", "#QORVINA:key=G\nsl-a.mid\nsl-b.mid\n");
        sinks.answers = {ui::SaveAnswer::Discard}; // what the case before left open goes
        openChanged();
        // Drops the question that opening may have asked, so that the one counted below comes from
        // the command itself.
        sinks.questions.clear();
        sinks.answers = {k.answer};
        // Playing, so that Cancel can be seen to leave the song running and New or Close to stop
        // it.
        shell::Play();
        bool closed = false;
        // Exit has no command number in this table; it is done by closing the window, and close()
        // tells whether the window agreed to go.
        if (k.command)
            run(k.command);
        else
            closed = shell::mainWindow->close();
        ASSERT_EQ(sinks.questions.size(), 1u);
        EXPECT_EQ(sinks.questions[0].text, "The set list ask.m3u has changed since it was saved.\nSave the changes?");
        EXPECT_EQ(sinks.questions[0].icon, ui::MessageIcon::Question);
        EXPECT_EQ(readFile(list), k.fileAfter);
        if (!k.dropped) {
            EXPECT_EQ(shell::PlayListCount(), 2);
            EXPECT_TRUE(shell::setListIsOpen());
            EXPECT_TRUE(MIDIISPLAYING()) << "cancelled: the song plays on";
            EXPECT_FALSE(closed);
        } else if (k.command) { // New closes the song as Close does
            EXPECT_FALSE(MIDIISPLAYING());
            EXPECT_EQ(shell::PlayListCount(), 0);
            EXPECT_EQ(shell::loadedTrackCount(), 0);
            EXPECT_EQ(title(), "Qorvina 0.6beta");
        } else {
            EXPECT_TRUE(closed);
            // A closed window is hidden, so it is shown again for what follows.
            shell::mainWindow->show();
        }
        shell::Stop();
    }

    // Unchanged, nothing is asked.
    sinks.answers = {ui::SaveAnswer::Discard};
    openWithFileOpen({list});
    // Opening leaves no change behind, so New has no reason to ask. The questions are cleared
    // after opening, so an empty list below speaks for New alone.
    ASSERT_FALSE(shell::setListModified());
    sinks.questions.clear();
    run(res::cmd::FileNew);
    EXPECT_TRUE(sinks.questions.empty());
}

// Add to Play List appends to what is there: the song shown stays (or the first added is
// loaded when none is), an open set list stays open and counts as changed, and a set list
// chosen adds its songs with their settings.
TEST_F(SetListShellTest, AddToPlayListAppendsInsteadOfReplacing)
{
    const std::string list = writeText("add.m3u", "#QORVINA:key=G\nsl-a.mid\n");
    const std::string more = writeText("more.m3u", "#QORVINA:key=F\nsl-c.mid\n");
    struct Case {
        const char *what;
        std::vector<std::string> before; // opened first with File Open; none: nothing loaded
        std::vector<std::string> added;
        std::vector<std::string> after;
        std::string shown;
        // Also the expected modified state: adding to an open set list is an unsaved change, while
        // a play list of loose songs has no file to differ from.
        bool setListOpen;
    };
    const Case cases[] = {
        {"to songs", {a}, {b, c}, {a, b, c}, a, false},
        {"to nothing", {}, {b, c}, {b, c}, b, false},
        {"to a set list", {list}, {b}, {a, b}, a, true},
        {"a set list's songs", {b}, {more}, {b, c}, b, false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        // The case with a set list leaves it changed, so the Close that starts the next case asks
        // and gets this answer.
        sinks.answers = {ui::SaveAnswer::Discard};
        run(res::cmd::FileClose);
        if (!k.before.empty())
            openWithFileOpen(k.before);
        chosen.clear();
        for (const std::string &p : k.added)
            chosen << QString::fromStdString(p);
        // Does nothing in the case that begins with nothing loaded, so there the added song must
        // be loaded without being played.
        shell::Play();
        const bool playing = !k.before.empty();
        run(res::cmd::FileAddToPlayList);
        std::vector<std::string> paths;
        for (int16_t i = 0; i < shell::PlayListCount(); ++i)
            paths.push_back(shell::PlayListGet(i));
        EXPECT_EQ(paths, k.after);
        EXPECT_EQ(loadedPath(), k.shown);
        EXPECT_EQ(MIDIISPLAYING() != 0, playing) << "a playing song plays on";
        EXPECT_EQ(shell::setListIsOpen(), k.setListOpen);
        EXPECT_EQ(shell::setListModified(), k.setListOpen);
        EXPECT_TRUE(sinks.boxes.empty());
        shell::Stop();
    }
    // The songs of the list added keep their settings.
    ASSERT_TRUE(shell::PlayListSettings(1).has_value());
    // This looks at what the last case left: b, then c from more.m3u. Entry 1 is c, and its key=F
    // is held as 10.
    EXPECT_EQ(shell::PlayListSettings(1)->key, 10);
}

TEST_F(SetListShellTest, NewAndCloseLeaveTheWindowAsAtAFirstStart)
{
    // 600000 microseconds a quarter note is 60000000 / 600000 = 100 beats a minute. It has to
    // differ from the tempo shown at the start, or the test could not see it being put back.
    const std::string slow = writeSong("sl-slow.mid", 96, {{60, 0, 96 * 8}}, 600000); // 100 bpm
    shell::practice::Cwm_PracticebarDlg *bar = shell::practice::practiceBar();
    ASSERT_NE(bar, nullptr);
    // Read before any song is opened, as the value that Close and New must bring back.
    const QString startTempo = shell::tempoText.text();
    for (const int command : {res::cmd::FileClose, res::cmd::FileNew}) {
        SCOPED_TRACE(command);
        openWithFileOpen({slow, b});
        // The loop from 96 to 288 lies inside the song's one note, which lasts 96 * 8 = 768.
        ASSERT_TRUE(shell::practice::setLoop(96, 288));
        shell::practice::onLoopPass(10); // as the player reports the tenth pass
        // These checks make sure that a pass, a loop text and another tempo are really on screen;
        // otherwise finding them gone later would prove nothing.
        ASSERT_EQ(bar->m_PassText.text(), "Pass 10");
        ASSERT_FALSE(bar->m_LoopText.text().isEmpty());
        ASSERT_NE(shell::tempoText.text(), startTempo);
        shell::Play();
        run(command);
        EXPECT_FALSE(MIDIISPLAYING());
        EXPECT_EQ(shell::loadedTrackCount(), 0);
        EXPECT_EQ(shell::PlayListCount(), 0);
        EXPECT_EQ(title(), "Qorvina 0.6beta");
        // The track list is not empty without a song: it holds one selected line that says so.
        ASSERT_EQ(shell::trackList.count(), 1);
        EXPECT_EQ(shell::trackList.text(0), "Midi File not loaded");
        EXPECT_EQ(shell::trackList.curSel(), 0);
        EXPECT_EQ(harp::displayNoteCount, 0);
        EXPECT_EQ(shell::songPosition, 0);
        // Nothing of the old song on screen: no loop shaded on the ruler, no pass, no loop
        // text, the tempo of a first start.
        const harp::SongView view = shell::mainWindow->view()->song();
        // A negative start and end stand for no loop.
        EXPECT_LT(view.loopStart, 0);
        EXPECT_LT(view.loopEnd, 0);
        EXPECT_EQ(bar->m_PassText.text(), "");
        EXPECT_EQ(bar->m_LoopText.text(), "");
        EXPECT_EQ(shell::tempoText.text(), startTempo);
        shell::Play(); // nothing to play
        EXPECT_FALSE(MIDIISPLAYING());
        EXPECT_TRUE(sinks.boxes.empty());
    }
}

TEST_F(SetListShellTest, RecentFilesListTheLastEightOpenedAndDropMissingOnes)
{
    QAction *first = shell::mainWindow->commandAction(res::cmd::FileRecent1);
    EXPECT_FALSE(first->isVisible()) << "none yet";
    std::vector<std::string> songs;
    for (int i = 0; i < 10; ++i)
        songs.push_back(writeSong("recent" + std::to_string(i) + ".mid", 96, {{60 + i, 0, 96}}));
    // Opened one at a time, so that each song becomes an entry of its own, the latest in front.
    for (const std::string &s : songs)
        openWithFileOpen({s});
    const std::string list = writeText("recent.m3u", "recent0.mid\n");
    openWithFileOpen({list});

    const QStringList recent = shell::recentFiles();
    // Eleven files were opened and eight are kept: the set list, then songs 9 down to 3. The song
    // inside the set list does not appear by itself.
    ASSERT_EQ(recent.size(), 8);
    EXPECT_EQ(recent[0].toStdString(), list);
    EXPECT_EQ(recent[1].toStdString(), songs[9]);
    EXPECT_EQ(recent[7].toStdString(), songs[3]);
    for (int i = 0; i < 8; ++i) {
        // The eight recent items have command numbers in a row, so entry i belongs to FileRecent1
        // + i. Each text starts with its number, from 1, as the shortcut key.
        QAction *item = shell::mainWindow->commandAction(res::cmd::FileRecent1 + i);
        EXPECT_TRUE(item->isVisible());
        EXPECT_TRUE(item->text().startsWith(QStringLiteral("&%1 ").arg(i + 1))) << item->text().toStdString();
        EXPECT_TRUE(item->text().endsWith(QFileInfo(recent[i]).fileName())) << item->text().toStdString();
    }

    // Choosing one opens it.
    shell::mainWindow->commandAction(res::cmd::FileRecent1 + 2)->trigger();
    EXPECT_EQ(loadedPath(), songs[8]);
    EXPECT_FALSE(shell::setListIsOpen());
    EXPECT_EQ(shell::recentFiles().front().toStdString(), songs[8]);

    // A missing one is removed with a message.
    fs::remove(songs[5]);
    // The order has just changed, so the place of the removed song is looked up and not assumed;
    // it must be found before it is used as an offset.
    const int at = static_cast<int>(shell::recentFiles().indexOf(QString::fromStdString(songs[5])));
    ASSERT_GE(at, 0);
    sinks.boxes.clear();
    shell::mainWindow->commandAction(res::cmd::FileRecent1 + at)->trigger();
    ASSERT_EQ(sinks.boxes.size(), 1u);
    EXPECT_EQ(sinks.boxes[0].text, songs[5] + " no longer exists.\nIt was removed from the recent files.");
    EXPECT_EQ(shell::recentFiles().size(), 7);
    EXPECT_FALSE(shell::recentFiles().contains(QString::fromStdString(songs[5])));
    // Seven entries are left, so the eighth menu item has nothing to show and is hidden.
    EXPECT_FALSE(shell::mainWindow->commandAction(res::cmd::FileRecent1 + 7)->isVisible());
    EXPECT_EQ(loadedPath(), songs[8]) << "the song shown stays";

    // Kept in the settings file for the next run.
    ShellEnvironment::app->ExitInstance(0);
    started = false;
    ASSERT_TRUE(start());
    EXPECT_EQ(shell::recentFiles().size(), 7);
    EXPECT_TRUE(shell::mainWindow->commandAction(res::cmd::FileRecent1)->isVisible());
}

// A set list naming a Low key and a tuning whose file is gone: the Low D harp as named; the
// other song falls back to Richter, and the program says which tuning is gone.
