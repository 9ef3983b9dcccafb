// The engine's timing at its limits, on the manual clock: a tempo of 0 or below, waits
// longer than the timer's largest period, and a pass that finds itself far behind.
#include "EngineFixture.h"

#include <climits>

using namespace enginetest;

namespace {

class Limits : public PracticeEngineTest {
protected:
    /// Eight quarter notes on channel 1 at division 96, looped: at any tempo the song never
    /// ends by itself. A tempo record of recordTempo at tick 0 unless it is -1.
    static void loadLoopedBar(int32_t recordTempo)
    {
        std::vector<Ev> song;
        if (recordTempo != -1)
            song.push_back(tempoAt(0, recordTempo));
        for (int k = 0; k < 8; ++k) {
            song.push_back(note(1, k * 96, 1, 60 + k));
            song.push_back(off(1, k * 96 + 48, 1, 60 + k));
        }
        load(song);
        ASSERT_EQ(MIDISETLOOP(0, 8 * 96), ZX_OK);
    }
    /// Forgets what the capture holds and puts the clock back where a test begins.
    void restartClock()
    {
        MIDISTOPPLAY(0);
        std::remove(capture.c_str());
        mmUseManualClock(1, kStartMicros);
        window.take();
    }
    /// The times of the messages that are exactly msg.
    std::vector<double> timesOf(const std::string &msg) const
    {
        std::vector<double> out;
        for (const Timed &t : timed())
            if (t.msg == msg)
                out.push_back(t.ms);
        return out;
    }
};

// ---- Tempos of 0 and below ----

struct FloorCase {
    const char *name;
    int32_t recordTempo; ///< of a tempo record at tick 0; -1 none
    int32_t startTempo;
    int32_t setTempo;    ///< given to MIDISETTEMPO before the first pass; INT32_MIN not called
};

class TempoFloor : public Limits, public ::testing::WithParamInterface<FloorCase> {};

// Each of these once left every wait behind the clock: the catch-up of the pass never ended
// and the timer thread kept the player's lock for good.
TEST_P(TempoFloor, PlaysAsTheFastestTempoThePlayerTimesBy)
{
    const FloorCase &c = GetParam();
    constexpr int kRunMs = 100;
    loadLoopedBar(-1);
    ASSERT_EQ(start(ZX_TEMPO_MIN, 96, 0, 1), ZX_OK);
    run(1 + kRunMs);
    const std::vector<Timed> reference = timed();
    // A quarter a millisecond: the bar loops every 8 ms.
    EXPECT_EQ(valuesOf(window.take(), MPN_LOOP).size(), static_cast<size_t>(kRunMs / 8));
    restartClock();

    loadLoopedBar(c.recordTempo);
    ASSERT_EQ(start(c.startTempo, 96, 0, 1), ZX_OK);
    if (c.setTempo != INT32_MIN) {
        ASSERT_EQ(MIDISETTEMPO(c.setTempo), ZX_OK);
    }
    run(1 + kRunMs);
    EXPECT_TRUE(MIDIISPLAYING());
    EXPECT_EQ(mmPendingTimerCount(), 1);
    EXPECT_EQ(timed(), reference) << c.name;
    for (LPARAM tempo : valuesOf(window.take(), MPN_TEMPO))
        EXPECT_GE(tempo, ZX_TEMPO_MIN) << c.name << ": the tempo posted is the one timed by";
}

INSTANTIATE_TEST_SUITE_P(Tempos, TempoFloor, ::testing::Values(
    FloorCase{"a tempo record of 0 (FF 51 03 00 00 00)", 0, ZX_TEMPO_MIN, INT32_MIN},
    FloorCase{"a tempo record of 1 us", 1, ZX_TEMPO_MIN, INT32_MIN},
    FloorCase{"a start at tempo 0", -1, 0, INT32_MIN},
    FloorCase{"a start at a negative tempo", -1, -500000, INT32_MIN},
    FloorCase{"MIDISETTEMPO(0)", -1, 500000, 0},
    FloorCase{"MIDISETTEMPO of a negative tempo", -1, 500000, INT32_MIN + 1}),
    [](const auto &info) { return "case" + std::to_string(info.index); });

// ---- Tempos slower than a file can hold ----

struct CeilingCase {
    const char *name;
    int32_t setTempo; ///< given to MIDISETTEMPO before the first pass
};

class TempoCeiling : public Limits, public ::testing::WithParamInterface<CeilingCase> {};

// Only the C interface reaches beyond three bytes of tempo. Scaled to 25 %, a tempo above
// 0x1FFFFFFF did not fit the posted tempo, and 600,000,000 waited ten minutes a quarter.
TEST_P(TempoCeiling, MIDISETTEMPOPlaysAsTheSlowestTempoAFileHolds)
{
    const CeilingCase &c = GetParam();
    load({note(1, 0, 1, 60), off(1, 24, 1, 60)});
    ASSERT_EQ(start(500000, 96), ZX_OK);
    ASSERT_EQ(MIDISETTEMPO(c.setTempo), ZX_OK);
    window.take();
    ASSERT_EQ(MIDISETSPEED(25), ZX_OK);
    EXPECT_EQ(valuesOf(window.take(), MPN_TEMPO), (std::vector<LPARAM>{4 * 0xFFFFFF})) << c.name;
    for (int s = 0; s < 18; ++s)
        mmAdvanceClock(1000000);
    // A sixteenth of 16.78 s a quarter at 25 %.
    EXPECT_EQ(timed(), (std::vector<Timed>{{0, "91 3c 64"}, {16777, "81 3c 00"}})) << c.name;
    EXPECT_FALSE(MIDIISPLAYING()) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Tempos, TempoCeiling, ::testing::Values(
    CeilingCase{"the slowest a file holds, 0xFFFFFF", 0xFFFFFF},
    CeilingCase{"a microsecond slower, 0x1000000", 0x1000000},
    CeilingCase{"ten minutes a quarter", 600000000},
    CeilingCase{"the largest 32-bit tempo", INT32_MAX}),
    [](const auto &info) { return "case" + std::to_string(info.index); });

// MIDISTARTPLAY keeps a tempo beyond a file's (a song step of ten minutes a quarter is timed
// as given, see LongWait), so what is worked out of it must not overflow.
TEST_F(Limits, AStartTempoBeyondAFilesIsPostedAndWaitedWithoutOverflow)
{
    load({note(1, 0, 1, 60), off(1, 24, 1, 60)});
    ASSERT_EQ(start(INT32_MAX, 96), ZX_OK);
    window.take();
    ASSERT_EQ(MIDISETSPEED(25), ZX_OK);
    EXPECT_EQ(valuesOf(window.take(), MPN_TEMPO), (std::vector<LPARAM>{INT32_MAX}))
        << "the tempo in force, four times the start's, is posted as the largest that fits";
    MIDISTOPPLAY(0);
    ASSERT_EQ(MIDISETSPEED(100), ZX_OK);
    restartClock();

    // A count-in beat of 2^31 ticks at 35 minutes a quarter: far beyond any clock.
    ASSERT_EQ(MIDISETCOUNTIN(2, 2, INT32_MAX), ZX_OK);
    ASSERT_EQ(start(INT32_MAX, 96), ZX_OK);
    for (int s = 0; s < 200; ++s)
        mmAdvanceClock(1000000);
    EXPECT_EQ(timed(), (std::vector<Timed>{{0, "99 4c 64"}})) << "the first click, then the wait";
    EXPECT_EQ(valuesOf(window.take(), MPN_COUNTIN), (std::vector<LPARAM>{1}));
    EXPECT_TRUE(MIDIISPLAYING());
    EXPECT_EQ(mmPendingTimerCount(), 1);
}

// ---- Waits longer than the timer's largest period (65,535 ms) ----

struct LongWaitCase {
    const char *name;
    int32_t startTempo;
    int16_t speed;
    int32_t countInTicks; ///< a count-in of two clicks this many ticks apart; 0 none
    std::vector<Timed> expected;
};

class LongWait : public Limits, public ::testing::WithParamInterface<LongWaitCase> {};

TEST_P(LongWait, IsWaitedInFullInStepsThatSendAndPostNothing)
{
    const LongWaitCase &c = GetParam();
    load({note(1, 0, 1, 60), off(1, 24, 1, 60)});
    ASSERT_EQ(MIDISETSPEED(c.speed), ZX_OK);
    if (c.countInTicks > 0) {
        ASSERT_EQ(MIDISETCOUNTIN(2, 2, c.countInTicks), ZX_OK);
    }
    ASSERT_EQ(start(c.startTempo, 96), ZX_OK);
    const double last = c.expected.back().ms;
    // Moved by whole seconds: the timer events run at their own due times on the way.
    for (int s = 0; s <= static_cast<int>(last / 1000) + 1; ++s)
        mmAdvanceClock(1000000);
    EXPECT_EQ(timed(), c.expected) << c.name;
    EXPECT_FALSE(MIDIISPLAYING());
    // Nothing is posted between the passes that play: the steps of a wait are silent.
    std::vector<uint32_t> postTimes;
    for (const Post &p : window.take())
        if (postTimes.empty() || postTimes.back() != p.at)
            postTimes.push_back(p.at);
    std::vector<uint32_t> playTimes;
    for (const Timed &t : c.expected)
        if (playTimes.empty() || playTimes.back() != startMs() + 1 + static_cast<uint32_t>(t.ms))
            playTimes.push_back(startMs() + 1 + static_cast<uint32_t>(t.ms));
    EXPECT_EQ(postTimes, playTimes) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Waits, LongWait, ::testing::Values(
    // 140 quarters at 120 bpm: 70 s between the clicks and from the last click to the song.
    LongWaitCase{"a count-in beat of 70 s", 500000, 100, 96 * 140,
                 {{0, "99 4c 64"}, {70000, "89 4c 00"}, {70000, "99 4d 64"}, {140000, "89 4d 00"},
                  {140000, "91 3c 64"}, {140125, "81 3c 00"}}},
    // The slowest tempo a file holds (16.78 s a quarter) at 25 %: 67.1 s a quarter.
    LongWaitCase{"a count-in of a quarter of the slowest song at 25 %", 0xFFFFFF, 25, 96,
                 {{0, "99 4c 64"}, {67109, "89 4c 00"}, {67109, "99 4d 64"}, {134218, "89 4d 00"},
                  {134218, "91 3c 64"}, {150995, "81 3c 00"}}},
    // Ten minutes a quarter: a sixteenth lasts 150 s, three steps of the timer.
    LongWaitCase{"a song step of 150 s", 600000000, 100, 0, {{0, "91 3c 64"}, {150000, "81 3c 00"}}}),
    [](const auto &info) { return "case" + std::to_string(info.index); });

TEST_F(Limits, AStopDuringALongWaitEndsItAndTheNextStartTimesAfresh)
{
    load({note(1, 0, 1, 60), off(1, 24, 1, 60)});
    ASSERT_EQ(MIDISETCOUNTIN(2, 2, 96 * 140), ZX_OK);
    ASSERT_EQ(start(500000, 96), ZX_OK);
    run(1 + 66000); // past the first step of the 70 s wait
    EXPECT_EQ(MIDISTOPPLAY(0), 0);
    EXPECT_EQ(mmPendingTimerCount(), 0);
    ASSERT_EQ(MIDISETCOUNTIN(0, 4, 96), ZX_OK);
    ASSERT_EQ(start(500000, 96), ZX_OK);
    run(1 + 250);
    EXPECT_EQ(timesOf("91 3c 64"), (std::vector<double>{66001}));
    EXPECT_EQ(timesOf("81 3c 00"), (std::vector<double>{66126}));
    EXPECT_EQ(timesOf("99 4d 64"), std::vector<double>{}) << "the stopped count-in's second click never comes";
}

// ---- A pass far behind ----

// 120 bpm at division 96: a sixteenth (24 ticks) every 125 ms, the looped bar 4 s.
TEST_F(Limits, APassFarBehindCatchesUpInBoundedStepsAndGivesTheLockBackInBetween)
{
    loadLoopedBar(-1);
    ASSERT_EQ(start(500000, 96, 0, 1), ZX_OK);
    mmAdvanceClock(1000);
    const uint32_t origin = startMs() + 1;
    window.take();
    // The pass due at 125 ms runs 20 s late: 160 sixteenths behind.
    mmSetClock((origin + 20125) * 1000ull);
    ASSERT_EQ(mmRunDueTimers(), 1);
    const size_t firstPass = valuesOf(window.take(), MPN_POSITION).size();
    EXPECT_GT(firstPass, 1u) << "it catches up at once";
    EXPECT_LT(firstPass, 161u) << "but not all of it in one pass";
    EXPECT_TRUE(MIDIISPLAYING());
    EXPECT_EQ(mmPendingTimerCount(), 1) << "the rest at the next timer event, a period later";

    // A millisecond a pass, until a pass is back on the tempo map.
    size_t steps = firstPass;
    int passes = 1;
    auto behind = [] { return static_cast<int32_t>(state().timing.nextDueTime - timeGetTime()) < 0; };
    for (; passes < 20 && behind(); ++passes) {
        ASSERT_EQ(mmAdvanceClock(1000), 1);
        const size_t n = valuesOf(window.take(), MPN_POSITION).size();
        EXPECT_LE(n, firstPass);
        steps += n;
    }
    // The last catching-up pass, a millisecond after the one before, plays every sixteenth
    // due by its own time, each once.
    const uint32_t last = 20125 + static_cast<uint32_t>(passes - 1);
    EXPECT_EQ(steps, last / 125);
    EXPECT_EQ(passes, static_cast<int>((last / 125 + firstPass - 1) / firstPass));
    EXPECT_EQ(state().timing.nextDueTime, origin + (last / 125 + 1) * 125) << "the next pass is due on the tempo map";
    EXPECT_EQ(state().loop.pass, static_cast<int32_t>(1 + steps * 24 / 768));
}

} // namespace
