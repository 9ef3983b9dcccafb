// The playback engine on the manual clock: what is sent when, what is posted, and how
// start, stop, seek, tempo, play modes and the monitored track change it.
#include "EngineFixture.h"
#include "DeviceServices.h"

#include <cmath>

using namespace enginetest;

namespace {

class Playback : public EngineTest {};

TEST_F(Playback, TheFirstPassComesAfterPeriodMinAndPlaysTickZeroInSlotOrder)
{
    load({note(2, 0, 2, 62), note(0, 0, 0, 60), note(1, 0, 1, 61), note(1, 0, 1, 65), off(0, 96, 0, 60)});
    ASSERT_EQ(start(500000, 96), ZX_OK);
    EXPECT_TRUE(window.take().empty()) << "the start itself posts nothing";
    EXPECT_TRUE(messages(readCapture(capture)).empty()) << "and sends nothing";
    EXPECT_EQ(mmAdvanceClock(999), 0);
    EXPECT_EQ(mmAdvanceClock(1), 1);
    const auto posts = window.take();
    ASSERT_FALSE(posts.empty());
    EXPECT_EQ(posts[0].code, static_cast<WPARAM>(MPN_POSITION));
    EXPECT_EQ(posts[0].value, 0);
    EXPECT_EQ(posts[0].at, startMs() + 1);
    EXPECT_EQ(messages(readCapture(capture)),
              (std::vector<std::string>{"90 3c 64", "91 3d 64", "91 41 64", "92 3e 64"}));
    EXPECT_EQ(state().timing.position, 0);
}

TEST_F(Playback, TheChaseSendsEarlierProgramsAndTemposAndLeavesTheStartTickToTheFirstPass)
{
    load({tempoAt(0, 600000), tempoAt(96, 400000), tempoAt(192, 300000),
          program(1, 0, 1, 5), note(1, 50, 1, 60), {1, 60, 0xB0, 1, 7, 90}, program(1, 100, 1, 6),
          program(2, 192, 2, 9), note(2, 192, 2, 64), off(2, 400, 2, 64)});
    ASSERT_EQ(start(500000, 96, 192), ZX_OK);
    const auto chased = window.take();
    EXPECT_EQ(valuesOf(chased, MPN_TEMPO), (std::vector<LPARAM>{600000, 400000}))
        << "posted before the start returns";
    EXPECT_EQ(chased.size(), 2u);
    EXPECT_EQ(state().pace.tempo, 400000);
    EXPECT_EQ(messages(readCapture(capture)), (std::vector<std::string>{"c1 05", "c1 06"}))
        << "programs in order; the note and the controller before the start are passed over";

    mmAdvanceClock(1000);
    const auto first = window.take();
    EXPECT_EQ(valuesOf(first, MPN_POSITION), (std::vector<LPARAM>{192}));
    EXPECT_EQ(valuesOf(first, MPN_TEMPO), (std::vector<LPARAM>{300000}));
    EXPECT_EQ(messages(readCapture(capture)),
              (std::vector<std::string>{"c1 05", "c1 06", "c2 09", "92 40 64"}));
}

struct GridCase {
    int16_t division;
    std::vector<int32_t> eventTimes;
    std::vector<LPARAM> positions;
};

class Grid : public EngineTest, public ::testing::WithParamInterface<GridCase> {};

TEST_P(Grid, PositionsAreTheGridAndEveryEventTime)
{
    const GridCase &c = GetParam();
    std::vector<Ev> song;
    for (int32_t t : c.eventTimes)
        song.push_back(note(1, t, 0, 60));
    load(song);
    ASSERT_EQ(start(500000, c.division), ZX_OK);
    playToEnd();
    const auto posts = window.take();
    EXPECT_EQ(valuesOf(posts, MPN_POSITION), c.positions);
    EXPECT_EQ(valuesOf(posts, MPN_END), (std::vector<LPARAM>{c.positions.back()}));
}

INSTANTIATE_TEST_SUITE_P(Divisions, Grid, ::testing::Values(
    GridCase{120, {0, 45, 100, 150}, {0, 30, 45, 60, 90, 100, 120, 150}},
    GridCase{90, {0, 50, 70}, {0, 22, 44, 50, 66, 70}},
    GridCase{4, {0, 3}, {0, 1, 2, 3}}),
    [](const auto &info) { return "division" + std::to_string(info.param.division); });

TEST_F(Playback, AStepOfThirtyTicksAtDivision120And120BpmLasts125Ms)
{
    load({note(0, 0, 0, 60), off(0, 120, 0, 60)});
    ASSERT_EQ(start(500000, 120), ZX_OK);
    playToEnd();
    const auto posts = window.take();
    std::vector<uint32_t> at;
    for (const Post &p : posts)
        if (p.code == MPN_POSITION)
            at.push_back(p.at - (startMs() + 1));
    EXPECT_EQ(at, (std::vector<uint32_t>{0, 125, 250, 375, 500}));
}

struct DriftCase {
    const char *name;
    int32_t tempo;
    int16_t division;
    int32_t stepTicks; ///< distance of the events
    int steps;
};

class Drift : public EngineTest, public ::testing::WithParamInterface<DriftCase> {};

// The fraction of a millisecond of every step is carried: after hundreds of steps the
// passes are still within half a millisecond of the tempo map (truncating every step to
// whole milliseconds would lose 0.5 ms per sixteenth at 240 bpm and division 96).
TEST_P(Drift, PassesFollowTheTempoMapToTheNearestMillisecond)
{
    const DriftCase &c = GetParam();
    std::vector<Ev> song;
    for (int k = 0; k <= c.steps; ++k)
        song.push_back(note(1, k * c.stepTicks, 0, 60, k == c.steps ? 0 : 100));
    load(song);
    ASSERT_EQ(start(c.tempo, c.division), ZX_OK);
    playToEnd(10000000);
    const auto posts = window.take();
    const double origin = startMs() + 1;
    const double msPerTick = c.tempo / 1000.0 / c.division;
    int checked = 0;
    for (const Post &p : posts) {
        if (p.code != MPN_POSITION)
            continue;
        const double ideal = origin + p.value * msPerTick;
        ASSERT_LE(std::fabs(p.at - ideal), 0.5) << c.name << " at tick " << p.value;
        ++checked;
    }
    EXPECT_GE(checked, c.steps);
}

INSTANTIATE_TEST_SUITE_P(Steps, Drift, ::testing::Values(
    DriftCase{"sixteenths at 240 bpm, division 96 (62.5 ms)", 250000, 96, 24, 400},
    DriftCase{"triplet sixteenths at 120 bpm, division 96 (41.67 ms)", 500000, 96, 8, 600},
    DriftCase{"ticks at 97 bpm, division 480", 618556, 480, 7, 500},
    DriftCase{"slow tempo, fine division", 16777215, 960, 240, 40}),
    [](const auto &info) { return "case" + std::to_string(info.index); });

TEST_F(Playback, ATempoChangeTakesEffectAtTheNextWait)
{
    load({note(1, 0, 0, 60), off(1, 150, 0, 60)});
    ASSERT_EQ(start(500000, 120), ZX_OK);
    mmAdvanceClock(1000);                  // position 0; next pass due in 125 ms
    EXPECT_EQ(MIDISETTEMPO(250000), ZX_OK);
    playToEnd();
    std::vector<uint32_t> at;
    for (const Post &p : window.take())
        if (p.code == MPN_POSITION)
            at.push_back(p.at - (startMs() + 1));
    // 30 at 125 (already waited for), then 62.5 ms steps, rounded to the nearest millisecond.
    EXPECT_EQ(at, (std::vector<uint32_t>{0, 125, 188, 250, 313, 375}));
}

TEST_F(Playback, TempoEventsArePlayedAndPosted)
{
    load({tempoAt(0, 500000), tempoAt(30, 1000000), note(1, 0, 0, 60), off(1, 90, 0, 60)});
    ASSERT_EQ(start(400000, 120), ZX_OK);
    playToEnd();
    const auto posts = window.take();
    EXPECT_EQ(valuesOf(posts, MPN_TEMPO), (std::vector<LPARAM>{500000, 1000000}));
    std::vector<uint32_t> at;
    for (const Post &p : posts)
        if (p.code == MPN_POSITION)
            at.push_back(p.at - (startMs() + 1));
    EXPECT_EQ(at, (std::vector<uint32_t>{0, 125, 375, 625}));
}

struct ModeCase {
    const char *name;
    int16_t mode;
    int16_t monitored;
    std::vector<std::string> sent;
    std::vector<LPARAM> notes; ///< MPN_NOTE indices
};

class PlayModes : public EngineTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(PlayModes, DecideWhatSoundsWhileProgramsAlwaysSound)
{
    const ModeCase &c = GetParam();
    // Slot k plays channel k + 3: a program at 0, a note at 0 and its end at 24.
    std::vector<Ev> song;
    for (int k = 0; k < 3; ++k) {
        song.push_back(program(k, 0, k + 3, 10 + k));
        song.push_back(note(k, 0, k + 3, 60 + k));
        song.push_back(off(k, 24, k + 3, 60 + k));
    }
    load(song);
    MIDISETSOLOFLAG(c.mode);
    ASSERT_EQ(start(500000, 96, 0, c.monitored), ZX_OK);
    playToEnd();
    EXPECT_EQ(messages(readCapture(capture)), c.sent) << c.name;
    EXPECT_EQ(valuesOf(window.take(), MPN_NOTE), c.notes) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Modes, PlayModes, ::testing::Values(
    ModeCase{"all, monitoring 1", PLAY_ALL, 1,
             {"c3 0a", "93 3c 64", "c4 0b", "94 3d 64", "c5 0c", "95 3e 64", "83 3c 00", "84 3d 00", "85 3e 00"},
             {1, 2}},
    ModeCase{"solo 2", PLAY_SOLO, 2,
             {"c3 0a", "c4 0b", "c5 0c", "95 3e 64", "85 3e 00"}, {1, 2}},
    ModeCase{"mute 2", PLAY_MUTE, 2,
             {"c3 0a", "93 3c 64", "c4 0b", "94 3d 64", "c5 0c", "83 3c 00", "84 3d 00"}, {1, 2}},
    ModeCase{"solo nothing", PLAY_SOLO, -1, {"c3 0a", "c4 0b", "c5 0c"}, {}},
    ModeCase{"mute nothing", PLAY_MUTE, -1,
             {"c3 0a", "93 3c 64", "c4 0b", "94 3d 64", "c5 0c", "95 3e 64", "83 3c 00", "84 3d 00", "85 3e 00"},
             {}}),
    [](const auto &info) { return "case" + std::to_string(info.index); });

// Choosing a track while stopped (the usual way: pick the track, then press Play) only
// sets the value: the output is not left suspended for the next start.
TEST_F(Playback, ChoosingModeAndTrackWhileStoppedOpensNothingAndLeavesTheOutputOn)
{
    load({note(0, 0, 0, 60), off(0, 24, 0, 60), note(2, 0, 2, 64), off(2, 24, 2, 64)});
    MIDISETSOLOFLAG(PLAY_SOLO);
    MIDIMONCHAN(2);
    MIDISETSOLOFLAG(PLAY_SOLO);
    EXPECT_EQ(state().outputSuspended, 0);
    EXPECT_EQ(state().monitoredTrack, 2);
    EXPECT_EQ(mmOpenDeviceCount(), 0);
    EXPECT_TRUE(readCapture(capture).empty()) << "no device opened while stopped";
    ASSERT_EQ(start(500000, 96, 0, 2), ZX_OK);
    playToEnd();
    EXPECT_EQ(messages(readCapture(capture)), (std::vector<std::string>{"92 40 64", "82 40 00"}));
}

TEST_F(Playback, ChangingModeOrMonitoredTrackWhilePlayingReopensTheDevice)
{
    load({note(0, 0, 0, 60), off(0, 960, 0, 60), note(1, 0, 1, 64), off(1, 960, 1, 64)});
    ASSERT_EQ(start(500000, 96, 0, 1), ZX_OK);
    mmAdvanceClock(1000);
    auto words = [&] {
        std::vector<std::string> w;
        for (const auto &l : readCapture(capture))
            w.push_back(l.what);
        return w;
    };
    // Playing all: the monitored track is only a value.
    MIDIMONCHAN(0);
    EXPECT_EQ(words(), (std::vector<std::string>{"open", "msg 90 3c 64", "msg 91 40 64"}));
    EXPECT_EQ(state().monitoredTrack, 0);
    // Solo: closed (ending the sounding notes) and opened again, even for the same mode.
    MIDISETSOLOFLAG(PLAY_SOLO);
    MIDISETSOLOFLAG(PLAY_SOLO);
    MIDIMONCHAN(1);
    EXPECT_EQ(words(), (std::vector<std::string>{"open", "msg 90 3c 64", "msg 91 40 64", "msg 80 3c 00",
                                                 "msg 81 40 00", "close", "open", "close", "open", "close",
                                                 "open"}));
    EXPECT_TRUE(MIDIISPLAYING());
    EXPECT_EQ(state().outputSuspended, 0);
    EXPECT_EQ(mmOpenDeviceCount(), 1);
    playToEnd();
    const auto w = words();
    EXPECT_EQ(std::vector<std::string>(w.end() - 2, w.end()),
              (std::vector<std::string>{"msg 81 40 00", "close"})) << "soloing slot 1 now";
}

TEST_F(Playback, ASecondStartWhilePlayingChangesNothing)
{
    load({note(0, 0, 0, 60), off(0, 960, 0, 60)});
    ASSERT_EQ(start(500000, 96, 0, 0), ZX_OK);
    mmAdvanceClock(1000);
    const uint16_t timer = state().timing.timerId;
    const int32_t position = state().timing.position;
    EXPECT_EQ(start(250000, 120, 480, 3), ZX_ERR_PLAYING);
    EXPECT_EQ(state().timing.timerId, timer);
    EXPECT_EQ(state().timing.position, position);
    EXPECT_EQ(state().pace.tempo, 500000);
    EXPECT_EQ(state().division, 96);
    EXPECT_EQ(state().monitoredTrack, 0);
    EXPECT_EQ(mmPendingTimerCount(), 1);
    EXPECT_EQ(mmOpenDeviceCount(), 1);
    EXPECT_EQ(mmTimerPeriodsBegun(), 1);
}

struct RefusalCase {
    const char *name;
    bool store;
    int16_t tracks;
    int16_t division;
    bool badDevice;
    int16_t expected;
};

class Refusals : public EngineTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusals, LeaveTheEngineIdleWithNothingHeld)
{
    const RefusalCase &c = GetParam();
    if (c.store)
        load({note(0, 0, 0, 60)});
    if (c.badDevice) {
        setenv("QORVINA_MIDI_CAPTURE", "/nonexistent-dir/capture", 1);
        ASSERT_EQ(midiOutGetNumDevs(), 1u);
    }
    EXPECT_EQ(start(500000, c.division, 0, -1, c.tracks), c.expected) << c.name;
    EXPECT_FALSE(MIDIISPLAYING());
    EXPECT_EQ(mmOpenDeviceCount(), 0);
    EXPECT_EQ(mmTimerPeriodsBegun(), 0);
    EXPECT_EQ(mmPendingTimerCount(), 0);
    EXPECT_TRUE(window.take().empty());
}

INSTANTIATE_TEST_SUITE_P(Starts, Refusals, ::testing::Values(
    RefusalCase{"no store", false, 1, 96, false, ZX_ERR_MEMORY},
    RefusalCase{"division 3 cannot be timed", true, 1, 3, false, ZX_ERR_RANGE},
    RefusalCase{"division 0", true, 1, 0, false, ZX_ERR_RANGE},
    RefusalCase{"no tracks", true, 0, 96, false, ZX_ERR_RANGE},
    RefusalCase{"negative track count", true, -2, 96, false, ZX_ERR_RANGE},
    RefusalCase{"the device cannot be opened", true, 1, 96, true, ZX_ERR_RANGE}),
    [](const auto &info) { return "case" + std::to_string(info.index); });

TEST_F(Playback, StoppingKillsTheTimerEndsThePeriodAndLeavesNoNoteSounding)
{
    load({note(0, 0, 0, 60), note(1, 0, 1, 64), off(0, 960, 0, 60), off(1, 960, 1, 64)});
    ASSERT_EQ(start(500000, 96), ZX_OK);
    mmAdvanceClock(1000 + 125000 * 3); // a sixteenth at 120 bpm lasts 125 ms
    EXPECT_EQ(MIDISTOPPLAY(0), 72);
    EXPECT_FALSE(MIDIISPLAYING());
    EXPECT_EQ(state().timing.timerId, 0);
    EXPECT_EQ(mmPendingTimerCount(), 0);
    EXPECT_EQ(mmTimerPeriodsBegun(), 0);
    EXPECT_EQ(mmOpenDeviceCount(), 0);
    EXPECT_EQ(messages(readCapture(capture)),
              (std::vector<std::string>{"90 3c 64", "91 40 64", "80 3c 00", "81 40 00"}));
    EXPECT_EQ(MIDISTOPPLAY(0), 72) << "a second stop does nothing";

    // The stopped song starts again from where it stood.
    window.take();
    ASSERT_EQ(start(500000, 96, MIDISTOPPLAY(0)), ZX_OK);
    mmAdvanceClock(1000);
    EXPECT_EQ(valuesOf(window.take(), MPN_POSITION), (std::vector<LPARAM>{72}));
}

TEST_F(Playback, SeekingWhileStoppedMovesThePositionAndPostsItOnce)
{
    load({note(0, 0, 0, 60), off(0, 960, 0, 60)});
    EXPECT_EQ(MIDISEEKPLAY(window.window, 480), 480);
    const auto posts = window.take();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].code, static_cast<WPARAM>(MPN_POSITION));
    EXPECT_EQ(posts[0].value, 480);
    EXPECT_FALSE(MIDIISPLAYING());
    EXPECT_EQ(mmPendingTimerCount(), 0);
    EXPECT_EQ(MIDISTOPPLAY(0), 480);
}

TEST_F(Playback, SeekingWhilePlayingRestartsThereWithAChase)
{
    load({tempoAt(0, 500000), tempoAt(200, 400000), note(1, 0, 1, 60), program(1, 100, 1, 7),
          note(1, 500, 1, 62), off(1, 600, 1, 62), off(1, 960, 1, 60)});
    ASSERT_EQ(start(500000, 96, 0, 1), ZX_OK);
    mmAdvanceClock(1000);
    window.take();
    EXPECT_EQ(MIDISEEKPLAY(window.window, 500), 500);
    EXPECT_TRUE(MIDIISPLAYING());
    const auto seek = window.take();
    ASSERT_EQ(seek.size(), 3u);
    EXPECT_EQ(seek[0].code, static_cast<WPARAM>(MPN_POSITION));
    EXPECT_EQ(seek[0].value, 500);
    EXPECT_EQ(valuesOf(seek, MPN_TEMPO), (std::vector<LPARAM>{500000, 400000}));
    EXPECT_EQ(state().monitoredTrack, 1);
    EXPECT_EQ(mmPendingTimerCount(), 1);
    mmAdvanceClock(1000);
    EXPECT_EQ(valuesOf(window.take(), MPN_NOTE), (std::vector<LPARAM>{2})) << "the note at 500";
    EXPECT_EQ(messages(readCapture(capture)),
              (std::vector<std::string>{"91 3c 64", "81 3c 00", "c1 07", "91 3e 64"}))
        << "the stop ends the sounding note; the chase sends the program";
}

TEST_F(Playback, SeekingWhilePlayingBeyondTheEndEndsAtTheFirstPass)
{
    load({note(0, 0, 0, 60), off(0, 96, 0, 60)});
    ASSERT_EQ(start(500000, 96), ZX_OK);
    mmAdvanceClock(1000);
    window.take();
    EXPECT_EQ(MIDISEEKPLAY(window.window, 5000), 5000);
    EXPECT_TRUE(MIDIISPLAYING());
    mmAdvanceClock(1000);
    const auto posts = window.take();
    ASSERT_EQ(posts.size(), 3u);
    EXPECT_EQ(posts[1].code, static_cast<WPARAM>(MPN_POSITION));
    EXPECT_EQ(posts[1].value, 5000);
    EXPECT_EQ(posts[2].code, static_cast<WPARAM>(MPN_END));
    EXPECT_EQ(posts[2].value, 5000);
    EXPECT_FALSE(MIDIISPLAYING());
    EXPECT_EQ(mmPendingTimerCount(), 0);
}

TEST_F(Playback, ASongOfEmptySlotsEndsAtItsFirstPassWithTheStartPosition)
{
    load({});
    ASSERT_EQ(start(500000, 96, 240, -1, 1), ZX_OK);
    EXPECT_TRUE(MIDIISPLAYING());
    mmAdvanceClock(1000);
    const auto posts = window.take();
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[0].value, 240);
    EXPECT_EQ(posts[1].code, static_cast<WPARAM>(MPN_END));
    EXPECT_EQ(posts[1].value, 240);
    EXPECT_FALSE(MIDIISPLAYING());
}

TEST_F(Playback, LatenessIsPaidBackAndAnEarlyPassReadsAsNearlyAMinuteLate)
{
    load({note(1, 0, 0, 60), note(1, 30, 0, 61), note(1, 60, 0, 62), off(1, 90, 0, 62)});
    ASSERT_EQ(start(500000, 120), ZX_OK);
    mmAdvanceClock(1000);
    EXPECT_EQ(state().timing.lateness, 0u) << "on time";
    const uint32_t due = state().timing.nextDueTime;
    EXPECT_EQ(due, startMs() + 1 + 125);

    // 40 ms late: the next pass is still due at its time on the tempo map.
    mmSetClock((due + 40) * 1000ull);
    EXPECT_EQ(mmRunDueTimers(), 1);
    EXPECT_EQ(state().timing.lateness, 40u);
    EXPECT_EQ(state().timing.nextDueTime, due + 125);

    // A pass called 7 ms before its time reads as 60000 - 7 ms late and catches up at once.
    const uint16_t pending = state().timing.timerId;
    mmSetClock((due + 125 - 7) * 1000ull);
    window.take();
    MIDIINTTIMERHANDLER(pending, 0, 0, 0, 0);
    EXPECT_EQ(state().timing.lateness, 60000u - 7);
    EXPECT_EQ(valuesOf(window.take(), MPN_POSITION), (std::vector<LPARAM>{60, 90}));
    EXPECT_FALSE(MIDIISPLAYING());
    // The event that was due stays harmless: it is no longer the pending one.
    mmAdvanceClock(10000);
    EXPECT_TRUE(window.take().empty());
    EXPECT_FALSE(MIDIISPLAYING());
}

TEST_F(Playback, APassThatFallsBehindCatchesUpAtOnceAndKeepsTheSchedule)
{
    std::vector<Ev> song;
    for (int k = 0; k <= 10; ++k)
        song.push_back(note(1, k * 30, 0, 60, k == 10 ? 0 : 90));
    load(song);
    ASSERT_EQ(start(500000, 120), ZX_OK);
    mmAdvanceClock(1000);
    const uint32_t origin = startMs() + 1;
    window.take();
    // The pass due at 125 ms runs at 400 ms: positions 30, 60 and 90 come at once.
    mmSetClock((origin + 400) * 1000ull);
    EXPECT_EQ(mmRunDueTimers(), 1);
    const auto late = window.take();
    EXPECT_EQ(valuesOf(late, MPN_POSITION), (std::vector<LPARAM>{30, 60, 90}));
    for (const Post &p : late)
        EXPECT_EQ(p.at, origin + 400);
    EXPECT_EQ(messages(readCapture(capture)).size(), 4u);
    EXPECT_EQ(mmPendingTimerCount(), 1);
    // The next pass is back on the tempo map: 120 at 500 ms.
    EXPECT_EQ(state().timing.nextDueTime, origin + 500);
    mmAdvanceClock(100000);
    const auto next = window.take();
    ASSERT_FALSE(next.empty());
    EXPECT_EQ(next[0].value, 120);
    EXPECT_EQ(next[0].at, origin + 500);
}

TEST_F(Playback, APassOfAnEventThatIsNoLongerPendingReturnsAtOnce)
{
    load({note(1, 0, 0, 60), off(1, 960, 0, 60)});
    ASSERT_EQ(start(500000, 96), ZX_OK);
    const uint16_t pending = state().timing.timerId;
    MIDIINTTIMERHANDLER(static_cast<uint16_t>(pending + 1), 0, 0, 0, 0);
    EXPECT_TRUE(window.take().empty());
    EXPECT_EQ(state().timing.timerId, pending);
    EXPECT_EQ(state().timing.position, 0);
    EXPECT_TRUE(messages(readCapture(capture)).empty());
}

TEST_F(Playback, AStoreFreedOrShrunkWhilePlayingEndsTheSongInsteadOfBeingRead)
{
    std::vector<Ev> song;
    for (int k = 0; k < 40; ++k)
        song.push_back(note(1, k * 24, 0, 60 + k % 12, k % 2 ? 0 : 90));
    load(song);
    ASSERT_EQ(start(500000, 96), ZX_OK);
    mmAdvanceClock(1000 + 125000 * 10);
    ASSERT_EQ(state().timing.cursor[1], 11);
    // A smaller store in its place: slot 1 now has two records, the cursor stands past them.
    std::array<int32_t, ZX_TRACK_SLOTS> caps{};
    caps[1] = 2;
    ASSERT_EQ(MIDIALLOCMEMORY(caps.data()), ZX_OK);
    MIDIADDTRACKEVENT(1, 0, 0, 0x90, 70, 90);
    MIDIADDTRACKEVENT(1, 0, 0, 0x80, 70, 0);
    window.take();
    mmAdvanceClock(125000);
    EXPECT_EQ(valuesOf(window.take(), MPN_END), (std::vector<LPARAM>{264}));
    EXPECT_FALSE(MIDIISPLAYING());

    load(song);
    ASSERT_EQ(start(500000, 96), ZX_OK);
    mmAdvanceClock(1000);
    MIDIFREEMEMORY();
    window.take();
    mmAdvanceClock(125000);
    EXPECT_EQ(valuesOf(window.take(), MPN_END), (std::vector<LPARAM>{24}));
    EXPECT_FALSE(MIDIISPLAYING());
}

TEST_F(Playback, EndingThePlayerStopsAndFreesTheStore)
{
    load({note(0, 0, 0, 60), off(0, 960, 0, 60)});
    ASSERT_EQ(start(500000, 96), ZX_OK);
    mmAdvanceClock(1000);
    EXPECT_EQ(MIDIPLAYEREND(), ZX_OK);
    EXPECT_FALSE(MIDIISPLAYING());
    EXPECT_EQ(MIDIGETTRACKLENGTH(0), 0);
    EXPECT_EQ(start(500000, 96), ZX_ERR_MEMORY);
    EXPECT_EQ(messages(readCapture(capture)), (std::vector<std::string>{"90 3c 64", "80 3c 00"}));
}

TEST_F(Playback, InitialisingAgainWhilePlayingReleasesTheDeviceAndTheStore)
{
    load({note(0, 0, 0, 60), off(0, 960, 0, 60)});
    ASSERT_EQ(start(500000, 96, 0, 3), ZX_OK);
    ASSERT_EQ(MIDIPLAYERINIT(), ZX_OK);
    EXPECT_FALSE(MIDIISPLAYING());
    EXPECT_EQ(state().monitoredTrack, -1);
    EXPECT_EQ(mmOpenDeviceCount(), 0);
    EXPECT_EQ(mmTimerPeriodsBegun(), 0);
    EXPECT_EQ(MIDIGETTRACKLENGTH(0), 0);
    EXPECT_EQ(state().timing.periodMin, 1);
}

} // namespace
