// Practice > Wait for Me in the window: without an input the user is told and the item stays
// off; with QORVINA_LISTEN_WAV a take whose second note comes a second late holds the song
// (on the capture device) at that note until the take sounds it, then the song goes on; the
// choice is remembered.
#include "ShellTestSupport.h"

#include "Judge.h"
#include "Practice.h"
#include "ProfileFile.h"
#include "WaitMode.h"
#include "SineTake.h"
#include "zentrax.h"

#include <QElapsedTimer>
#include <QTest>

#include <cstdlib>

using namespace qorvina;
using namespace qorvina::test;
namespace waiting = qorvina::shell::waiting;

namespace {

class WaitForMeTest : public ShellTest
{
protected:
    void TearDown() override
    {
        if (waiting::isOn())
            waiting::toggle();
        if (waiting::isFollowing())
            waiting::toggleFollow();
        MIDISTOPPLAY(0);
        unsetenv("QORVINA_LISTEN_WAV");
        ShellTest::TearDown();
    }
    // 120 BPM at division 96: 60 at 0 ms, 62 at 500 ms, 64 at 1000 ms, 400 ms each.
    void startWithSong()
    {
        ASSERT_TRUE(start());
        loadSongs({writeSong("wait.mid", 96, {{60, 0, 77}, {62, 96, 77}, {64, 192, 77}})});
        ASSERT_EQ(harp::displayNoteCount, 3);
    }
    std::size_t before = 0; ///< note-ons of earlier tests in the capture
    QAction *item() const { return shell::mainWindow->commandAction(res::cmd::WaitForMe); }
    static std::string hint() { return shell::hintLine.widget()->property("text").toString().toStdString(); }
    /// The note-ons with a velocity of channel 0 in the capture since this test began, by key in hex.
    std::vector<std::string> playedKeys() const
    {
        std::vector<std::string> all = playedSoFar();
        return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(std::min(before, all.size())), all.end());
    }
    static std::vector<std::string> playedSoFar()
    {
        std::vector<std::string> keys;
        std::istringstream in(readFile(tempPath("capture.txt")));
        for (std::string line; std::getline(in, line);)
            if (const auto at = line.find(" msg 90 "); at != std::string::npos && line.substr(line.size() - 2) != "00")
                keys.push_back(line.substr(at + 8, 2));
        return keys;
    }
};

/// The take of sines (400 ms each) as a WAV file of 3 s.
std::string sineTake(const std::vector<std::pair<int, double>> &notes)
{
    const std::string path = tempPath("wait-take.wav");
    EXPECT_TRUE(qorvina::testing::writeSineTake(path, notes, 3));
    return path;
}

} // namespace

TEST_F(WaitForMeTest, WithoutAnInputTheUserIsToldAndTheItemStaysOff)
{
    startWithSong();
    unsetenv("QORVINA_LISTEN_WAV");
    RecordingSinks sinks;
    item()->trigger();
    ASSERT_EQ(sinks.boxes.size(), 1u);
    EXPECT_NE(sinks.boxes[0].text.find("There is no input device to listen to"), std::string::npos)
        << sinks.boxes[0].text;
    EXPECT_NE(sinks.boxes[0].text.find("Wait for Me stays off."), std::string::npos) << sinks.boxes[0].text;
    EXPECT_EQ(sinks.boxes[0].caption, "Wait for Me");
    EXPECT_FALSE(item()->isChecked());
    EXPECT_FALSE(waiting::isOn());
    EXPECT_EQ(readFile(settingsPath()).find("WaitForMe=1"), std::string::npos);
}

TEST_F(WaitForMeTest, TheSongHoldsAtALateNoteUntilTheTakeSoundsItThenGoesOn)
{
    startWithSong();
    // On time, then a second late (at 1500 ms instead of 500), then on time after it.
    setenv("QORVINA_LISTEN_WAV", sineTake({{60, 0}, {62, 1500}, {64, 2000}}).c_str(), 1);
    item()->trigger();
    ASSERT_TRUE(waiting::isOn());
    EXPECT_TRUE(item()->isChecked());
    EXPECT_NE(readFile(settingsPath()).find("WaitForMe=1"), std::string::npos) << "remembered";
    before = playedSoFar().size();
    QElapsedTimer clock;
    clock.start();
    shell::Play();
    ASSERT_TRUE(QTest::qWaitFor([] { return waiting::heldKeys() == std::vector<int>{62}; }, 5000));
    EXPECT_EQ(hint(), "Waiting for you to play " + listen::heardOnHarp(62));
    EXPECT_EQ(shell::noteDisplay.text().toStdString(), "Play 1") << "in tab where the player looks: 1 draw";
    EXPECT_EQ(playedKeys(), std::vector<std::string>{"3c"})
        << "the first note was heard and played; the second waits";
    EXPECT_TRUE(MIDIISPLAYING());
    // The take sounds it at 1500 ms: then (and not before) it is played.
    ASSERT_TRUE(QTest::qWaitFor([&] { return playedKeys().size() >= 2; }, 5000));
    EXPECT_GE(clock.elapsed(), 1500);
    EXPECT_EQ(playedKeys()[1], "3e");
    EXPECT_TRUE(waiting::heldKeys() != std::vector<int>{62});
    ASSERT_TRUE(QTest::qWaitFor([] { return !MIDIISPLAYING(); }, 5000)) << "the last note is heard too";
    EXPECT_EQ(playedKeys(), (std::vector<std::string>{"3c", "3e", "40"}));

    waiting::toggle();
    EXPECT_FALSE(item()->isChecked());
    EXPECT_NE(readFile(settingsPath()).find("WaitForMe=0"), std::string::npos);
}

TEST_F(WaitForMeTest, APlayerExactlyInTimeIsNeverLeftBehind)
{
    // Twelve short notes, 150 ms each every 250 ms, and a take of exactly them: the time the
    // detector takes to be sure of each note must not add up until a note is over before the
    // song comes to it.
    ASSERT_TRUE(start());
    std::vector<TestNote> notes;
    std::vector<std::pair<int, double>> take;
    for (int i = 0; i < 12; ++i) {
        const int key = i % 2 == 0 ? 60 : 64;
        notes.push_back({key, static_cast<uint32_t>(48 * i), 29});
        take.push_back({key, 250.0 * i});
    }
    loadSongs({writeSong("in-time.mid", 96, notes)});
    ASSERT_EQ(harp::displayNoteCount, 12);
    const std::string path = tempPath("in-time.wav");
    ASSERT_TRUE(qorvina::testing::writeSineTake(path, take, 4, 150));
    setenv("QORVINA_LISTEN_WAV", path.c_str(), 1);
    item()->trigger();
    ASSERT_TRUE(waiting::isOn());
    before = playedSoFar().size();
    shell::Play();
    // The take lasts 2.9 s; a song left waiting for a note already over would never end.
    EXPECT_TRUE(QTest::qWaitFor([] { return !MIDIISPLAYING(); }, 6000)) << "held for " << hint();
    EXPECT_EQ(playedKeys().size(), 12u);
}


TEST_F(WaitForMeTest, FollowMeTakesUpThePlayersTempoAndWaitsWhenTheyStop)
{
    ASSERT_TRUE(start());
    // Twelve notes a beat apart at 120 BPM (500 ms); the player takes them 10 % slower (a beat
    // of 556 ms) and stops after the eighth.
    std::vector<TestNote> notes;
    std::vector<std::pair<int, double>> take;
    const int keys[] = {60, 62, 64, 65};
    for (int i = 0; i < 12; ++i) {
        notes.push_back({keys[i % 4], static_cast<uint32_t>(96 * i), 77});
        if (i < 8)
            take.emplace_back(keys[i % 4], i * 500 / 0.9);
    }
    loadSongs({writeSong("follow.mid", 96, notes)});
    const std::string wav = tempPath("follow-take.wav");
    ASSERT_TRUE(qorvina::testing::writeSineTake(wav, take, 9));
    setenv("QORVINA_LISTEN_WAV", wav.c_str(), 1);
    QAction *follow = shell::mainWindow->commandAction(res::cmd::FollowMe);
    ASSERT_NE(follow, nullptr);
    follow->trigger();
    ASSERT_TRUE(waiting::isFollowing());
    EXPECT_TRUE(follow->isChecked());
    EXPECT_FALSE(waiting::isOn()) << "Wait for Me stays as it was";
    before = playedSoFar().size();
    shell::Play();
    // The speed comes down to the player's, a few percent a beat.
    int lowest = 100;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        lowest = std::min(lowest, shell::practice::speed());
        return !waiting::heldKeys().empty();
    }, 10000)) << "the song holds once the player stopped";
    EXPECT_LE(lowest, 95);
    EXPECT_GE(lowest, 80);
    EXPECT_TRUE(MIDIISPLAYING());
    const std::size_t played = playedKeys().size();
    EXPECT_GE(played, 8u);
    EXPECT_LT(played, 12u) << "not run ahead of the player";
    QTest::qWait(800);
    EXPECT_EQ(playedKeys().size(), played) << "it holds";
    EXPECT_EQ(settings::ProfileFile(settingsPath()).getInt("Practice", "Speed", 100), 100)
        << "the player's tempo is shown, not kept in place of the speed chosen";
    // Off: the speed chosen before comes back, and the hold goes on.
    follow->trigger();
    EXPECT_FALSE(waiting::isFollowing());
    EXPECT_EQ(shell::practice::speed(), 100);
    EXPECT_NE(readFile(settingsPath()).find("FollowMe=0"), std::string::npos);
}
