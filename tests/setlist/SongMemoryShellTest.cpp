// Per-song settings in the running program: the memory across songs and runs and with its
// option off, what a list's entry keeps (the track, its transposition, the harp, speed and
// loop), a low key and a tuning that is gone.

#include "SetListShellSupport.h"

#include <filesystem>

#include <sys/stat.h>

using namespace qorvina;
using namespace qorvina::test;
namespace fs = std::filesystem;

TEST_F(SetListShellTest, SongsRememberTheirSettingsByContent)
{
    openWithFileOpen({a, b});
    chooseHarp(0, 4); // G, one octave down
    shell::showNotes = 1;
    shell::NextSong(); // leaves a: kept
    EXPECT_EQ(harp::harpKey, 0) << "a song the memory does not know keeps the harp";
    chooseHarp(9, 6); // E
    shell::showNotes = 0;
    shell::PreviousSong();
    EXPECT_EQ(loadedPath(), a);
    EXPECT_EQ(harp::harpKey, 0);
    EXPECT_EQ(harp::harpOctave, 4);
    EXPECT_EQ(shell::showNotes, 1);
    EXPECT_EQ(shell::harpKeyButton.text(), "G Harp (-1va)");

    // A copy under another name in another folder is the same song; b was left with E.
    const std::string moved = tempPath("elsewhere/renamed b.mid");
    fs::create_directories(fs::path(moved).parent_path());
    fs::copy_file(b, moved, fs::copy_options::overwrite_existing);
    openWithFileOpen({moved});
    EXPECT_EQ(harp::harpKey, 9);
    EXPECT_EQ(harp::harpOctave, 6);
    EXPECT_EQ(shell::showNotes, 0);

    // And in the next run.
    ShellEnvironment::app->ExitInstance(0);
    started = false;
    chooseHarp(5, 5);
    ASSERT_TRUE(start({QString::fromStdString(a)}));
    EXPECT_EQ(harp::harpKey, 0);
    EXPECT_EQ(harp::harpOctave, 4);
    shell::SongMemory memory(songMemoryPath());
    EXPECT_EQ(memory.hashes().size(), 2u);
}

TEST_F(SetListShellTest, TheMemoryKeepsWhatWasChosenNotWhatWasInForce)
{
    openWithFileOpen({a, b, c});
    harp::harpTuning = harp::Country;
    chooseHarp(0, 5); // G Country, for a
    shell::NextSong();
    EXPECT_EQ(harp::harpTuning, harp::Country) << "b opens with the harp in force";
    ASSERT_TRUE(shell::practice::setSpeed(80)); // the one thing chosen for b
    shell::NextSong();
    harp::harpTuning = harp::Richter;
    chooseHarp(5, 5); // C Richter, for c: the defaults, chosen all the same
    shell::PreviousSong();
    EXPECT_EQ(harp::harpKey, 5) << "b keeps the harp in force, not a's";
    EXPECT_EQ(harp::harpTuning, harp::Richter);
    EXPECT_EQ(shell::practice::speed(), 80);
    chooseHarp(2, 4); // A, for b now
    shell::NextSong();
    EXPECT_EQ(harp::harpKey, 5) << "c's chosen C harp, though it is the default";
    EXPECT_EQ(harp::harpOctave, 4) << "not chosen for c: as it was in force";

    struct Case {
        std::string song, text; // as the memory keeps it
    };
    const Case cases[] = {
        {a, "key=G;tuning=Country"},
        {b, "key=A;octave=4;speed=80"},
        {c, "key=C;tuning=Richter"},
    };
    run(res::cmd::FileClose);
    const shell::SongMemory memory(songMemoryPath());
    for (const Case &k : cases) {
        SCOPED_TRACE(k.song);
        unsigned named = 0;
        const auto kept = memory.recall(shell::contentHash(k.song), &named);
        ASSERT_TRUE(kept.has_value());
        EXPECT_EQ(shell::formatSongSettings(*kept, named), k.text);
    }
    shell::practice::setSpeed(100);
}

TEST_F(SetListShellTest, SpeedAndLoopComeWithEachSong)
{
    const std::string list = writeText("practice.m3u", "#EXTM3U\n#QORVINA:speed=80;loop=96-192\nsl-a.mid\nsl-b.mid\n");
    openWithFileOpen({list});
    EXPECT_EQ(shell::practice::speed(), 80);
    EXPECT_EQ(shell::practice::loop(), (shell::practice::Loop{96, 192}));

    // b has no settings of its own: it keeps the speed, but a load starts with no loop.
    shell::NextSong();
    EXPECT_EQ(shell::practice::speed(), 80);
    EXPECT_FALSE(shell::practice::loop().isSet());
    ASSERT_TRUE(shell::practice::setSpeed(60));
    ASSERT_TRUE(shell::practice::setLoop(0, 96));
    shell::PreviousSong(); // leaves b with its speed and loop
    EXPECT_EQ(shell::practice::speed(), 80);
    EXPECT_EQ(shell::practice::loop(), (shell::practice::Loop{96, 192}));
    const std::optional<shell::SongSettings> &kept = shell::PlayListSettings(1);
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->speed, 60);
    EXPECT_EQ(kept->loopStart, 0);
    EXPECT_EQ(kept->loopEnd, 96);
    shell::NextSong();
    EXPECT_EQ(shell::practice::speed(), 60);
    EXPECT_EQ(shell::practice::loop(), (shell::practice::Loop{0, 96}));
    EXPECT_TRUE(shell::setListModified());
    shell::practice::setSpeed(100);
    shell::practice::clearLoop();
}

TEST_F(SetListShellTest, AStoredLoopIsSetOnlyWhenItStartsInsideTheSong)
{
    // a is 192 ticks long.
    struct Case {
        const char *loop;
        shell::practice::Loop expected;
    };
    const Case cases[] = {
        {"96-192", {96, 192}},
        {"0-96", {0, 96}},
        {"191-288", {191, 288}},    // the loop keys snap to a beat, which may lie past the end
        {"192-384", {}},            // from the end on: nothing left to play
        {"960000-1920000", {}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.loop);
        sinks.answers = {ui::SaveAnswer::Discard};
        openWithFileOpen({writeText("loop.m3u", std::string("#QORVINA:loop=") + k.loop + "\nsl-a.mid\nsl-b.mid\n")});
        ASSERT_EQ(loadedPath(), a);
        EXPECT_EQ(shell::practice::loop(), k.expected);
    }
    shell::practice::clearLoop();
}

static std::string writeTwoTrackSong()
{
    const std::string two = tempPath("two-tracks.mid");
    qorvina::testing::TrackBuilder tempo, t1, t2;
    tempo.tempo(0, 500000).endOfTrack();
    t1.msg(0, 0x90, 60, 100).msg(96, 0x80, 60, 0).endOfTrack();
    t2.msg(0, 0x91, 72, 100).msg(96, 0x81, 72, 0).endOfTrack();
    qorvina::testing::SmfBuilder song;
    song.header(1, 3, 96).track(tempo).track(t1).track(t2);
    song.writeFile(two);
    return two;
}

TEST_F(SetListShellTest, TheTrackAListNamesIsKeptEvenWhenTheLoaderWouldChooseIt)
{
    writeTwoTrackSong();
    struct Case {
        const char *settings; // the entry's line, as read and as saved again
        int shown;
    };
    const Case cases[] = {
        {"#QORVINA:track=1\n", 1}, // the loader's own choice
        {"#QORVINA:track=2\n", 2},
        {"#QORVINA:\n", 1},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.settings);
        const std::string text = std::string("#EXTM3U\n") + k.settings + "two-tracks.mid\n";
        const std::string list = writeText("tracks.m3u", text);
        sinks.answers = {ui::SaveAnswer::Discard};
        openWithFileOpen({list});
        EXPECT_EQ(shell::selectedTrack(), k.shown);
        EXPECT_FALSE(shell::setListModified()) << "opening changes nothing";
        run(res::cmd::FileSave);
        EXPECT_EQ(readFile(list), text);

        // Another track and back again: as it was.
        shell::SongSettings s = shell::currentSongSettings();
        s.track = k.shown == 1 ? 2 : 1;
        shell::applySongSettings(s);
        EXPECT_TRUE(shell::setListModified());
        s.track = k.shown;
        shell::applySongSettings(s);
        EXPECT_FALSE(shell::setListModified());
    }
}

TEST_F(SetListShellTest, TrackAndTransposeAreRememberedToo)
{
    const std::string two = writeTwoTrackSong();
    openWithFileOpen({two, a});
    ASSERT_EQ(shell::selectedTrack(), 1);
    shell::SongSettings s = shell::currentSongSettings();
    s.track = 2;
    s.transpose = 3;
    shell::applySongSettings(s);
    ASSERT_EQ(shell::selectedTrack(), 2);
    TrackEvent e{};
    MIDIGETTRACKEVENT(2, 0, &e);
    EXPECT_EQ(e.data1, 75);
    shell::NextSong();
    shell::PreviousSong();
    EXPECT_EQ(shell::selectedTrack(), 2);
    MIDIGETTRACKEVENT(2, 0, &e);
    EXPECT_EQ(e.data1, 75) << "transposed again on reopening, once";
    EXPECT_EQ(shell::currentSongSettings().transpose, 3);
}

TEST_F(SetListShellTest, WithTheOptionOffNothingIsKeptOrRestored)
{
    QAction *option = shell::mainWindow->commandAction(res::cmd::RememberSongSettings);
    ASSERT_TRUE(option->isChecked()) << "on by default";
    option->trigger();
    EXPECT_FALSE(option->isChecked());
    EXPECT_NE(readFile(settingsPath()).find("RememberSongSettings=0"), std::string::npos);

    openWithFileOpen({a, b});
    chooseHarp(0, 4);
    shell::NextSong();
    chooseHarp(9, 5);
    shell::PreviousSong();
    EXPECT_EQ(harp::harpKey, 9) << "the harp last used, as without the memory";
    EXPECT_FALSE(fs::exists(songMemoryPath()));

    // A set list's own settings still count.
    openWithFileOpen({writeText("off.m3u", "#QORVINA:key=F\nsl-a.mid\n")});
    EXPECT_EQ(harp::harpKey, 10);

    // The option is read back at the next start.
    ShellEnvironment::app->ExitInstance(0);
    started = false;
    ASSERT_TRUE(start());
    EXPECT_FALSE(shell::rememberSongSettings());
    EXPECT_FALSE(shell::mainWindow->commandAction(res::cmd::RememberSongSettings)->isChecked());
}

TEST_F(SetListShellTest, ALowKeyIsKeptAndAGoneTuningFallsBackToRichterWithANotice)
{
    const std::string list = writeText("low.m3u", "#EXTM3U\n#QORVINA:key=Low D;tuning=Wilde\nsl-a.mid\n"
                                                  "#QORVINA:key=C;tuning=My Old Tuning\nsl-b.mid\n");
    openWithFileOpen({list});
    EXPECT_EQ(harp::harpKey, harp::harpKeyIndex("Low D"));
    EXPECT_EQ(harp::tuningAt(harp::harpTuning).name, "Wilde");
    EXPECT_EQ(shell::harpKeyButton.text(), "Low D Harp (+0va)\nWilde");
    EXPECT_TRUE(sinks.boxes.empty());
    shell::NextSong();
    EXPECT_EQ(harp::harpTuning, harp::Richter);
    ASSERT_EQ(sinks.boxes.size(), 1u);
    EXPECT_EQ(sinks.boxes[0].caption, "Tunings");
    EXPECT_NE(sinks.boxes[0].text.find("\"My Old Tuning\""), std::string::npos) << sinks.boxes[0].text;
    EXPECT_NE(sinks.boxes[0].text.find("Richter instead"), std::string::npos);
}
