// The one-shot timer on the manual clock (and a few real-time properties that need no
// measuring), and the timer periods.
#include "ManualClock.h"
#include "mmsystem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

struct Fired {
    uint16_t id;
    uint32_t user;
    uint32_t at; // timeGetTime() inside the callback
};
// Shared by all tests that use record() and not locked. The manual-clock tests read it right after
// the call that moves the clock, so they rely on the callbacks having finished by then.
std::vector<Fired> fired;

void record(uint16_t id, uint16_t, uint32_t user, uint32_t, uint32_t)
{
    fired.push_back({id, user, timeGetTime()});
}

// Starts each test 700 microseconds into a millisecond, so that rounding shows, and gives the real
// clock back afterwards, which the RealTimer tests need.
class ManualTimer : public ::testing::Test {
protected:
    void SetUp() override
    {
        fired.clear();
        mmUseManualClock(1, 1000700); // 1000.7 ms
    }
    void TearDown() override { mmUseManualClock(0, 0); }
};

TEST_F(ManualTimer, TimeGetTimeIsTheClockInWholeMillisecondsAndWraps)
{
    EXPECT_EQ(timeGetTime(), 1000u);
    // The clock counts microseconds: this is the last one of millisecond 4294967295, the highest a
    // uint32_t holds. One more makes 2^32 ms, which reads as 0. The ull suffix keeps the product
    // from overflowing 32 bits.
    mmSetClock(4294967295ull * 1000 + 999);
    EXPECT_EQ(timeGetTime(), 4294967295u);
    mmAdvanceClock(1);
    EXPECT_EQ(timeGetTime(), 0u);
    EXPECT_EQ(static_cast<uint32_t>(timeGetTime() - 4294967295u), 1u) << "unsigned differences survive the wrap";
}

TEST_F(ManualTimer, AnEventFiresOnceWhenTheClockReachesItsMillisecond)
{
    // Set at 1000.7 ms with delay 5: due when timeGetTime() first reads 1005.
    const uint16_t id = timeSetEvent(5, 1, record, 42, TIME_ONESHOT);
    ASSERT_NE(id, 0);
    EXPECT_EQ(mmPendingTimerCount(), 1);
    // The state is 1 while the event waits, 2 while its callback runs and 0 once it is gone.
    EXPECT_EQ(mmTimerEventState(id), 1);
    // 1000700 + 4299 = 1004999 microseconds, one short of 1005 ms. The delay counts from the whole
    // millisecond 1000, not from 1000.7, which would make it due at 1005.7.
    EXPECT_EQ(mmAdvanceClock(4299), 0); // 1004.999 ms
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(mmAdvanceClock(1), 1);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0].id, id);
    EXPECT_EQ(fired[0].user, 42u);
    EXPECT_EQ(fired[0].at, 1005u);
    EXPECT_EQ(mmAdvanceClock(100000), 0) << "one-shot";
    EXPECT_EQ(mmPendingTimerCount(), 0);
    EXPECT_EQ(mmTimerEventState(id), 0);
}

TEST_F(ManualTimer, EventsRunInDueOrderAtTheirOwnTimesAndMayChain)
{
    // Records itself and, for a user value below 3, sets a second event 10 ms later that records
    // the value plus 100. Only the event with user 1 uses it, which gives 101.
    auto chain = [](uint16_t id, uint16_t m, uint32_t user, uint32_t a, uint32_t b) {
        record(id, m, user, a, b);
        if (user < 3)
            timeSetEvent(10, 1, +[](uint16_t i, uint16_t mm, uint32_t u, uint32_t x, uint32_t y) {
                record(i, mm, u + 100, x, y);
            }, user, TIME_ONESHOT);
    };
    timeSetEvent(30, 1, record, 3, TIME_ONESHOT);
    timeSetEvent(10, 1, chain, 1, TIME_ONESHOT);
    timeSetEvent(20, 1, record, 2, TIME_ONESHOT);
    // Three events set here and one set by a callback, all in a single advance to 1100.7 ms. The
    // clock stops at each due time on the way, so each callback reads its own time and not the
    // final one.
    EXPECT_EQ(mmAdvanceClock(100000), 4);
    ASSERT_EQ(fired.size(), 4u);
    EXPECT_EQ(fired[0].user, 1u);
    EXPECT_EQ(fired[0].at, 1010u);
    // Two events are due at 1020. The one set first runs first, so 2 comes before 101.
    EXPECT_EQ(fired[1].user, 2u);
    EXPECT_EQ(fired[1].at, 1020u);
    EXPECT_EQ(fired[2].user, 101u) << "set by the first callback at 1010, due at 1020";
    EXPECT_EQ(fired[2].at, 1020u);
    EXPECT_EQ(fired[3].user, 3u);
    EXPECT_EQ(fired[3].at, 1030u);
}

TEST_F(ManualTimer, AKilledEventNeverFiresAndRefusalsAreClear)
{
    const uint16_t a = timeSetEvent(5, 1, record, 1, TIME_ONESHOT);
    const uint16_t b = timeSetEvent(5, 1, record, 2, TIME_ONESHOT);
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    EXPECT_NE(a, b);
    // Both events are due at 1005; killing one must leave the other alone. A second kill is
    // refused, as is one after firing.
    EXPECT_EQ(timeKillEvent(a), MMSYSERR_NOERROR);
    EXPECT_EQ(timeKillEvent(a), MMSYSERR_INVALPARAM);
    EXPECT_EQ(mmAdvanceClock(10000), 1);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0].user, 2u);
    EXPECT_EQ(timeKillEvent(b), MMSYSERR_INVALPARAM) << "already fired";
    // An identifier of 0 means refused, here for a missing callback and for a periodic event.
    EXPECT_EQ(timeSetEvent(5, 1, nullptr, 0, TIME_ONESHOT), 0);
    EXPECT_EQ(timeSetEvent(5, 1, record, 0, TIME_PERIODIC), 0);
}

TEST_F(ManualTimer, ALateClockRunsWhatIsDueOnlyWhenAsked)
{
    timeSetEvent(5, 1, record, 1, TIME_ONESHOT);
    // 1009000 microseconds is 1009 ms, four past the due time of 1005.
    mmSetClock(1009000);
    EXPECT_TRUE(fired.empty()) << "setting the clock runs nothing";
    EXPECT_EQ(mmRunDueTimers(), 1);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0].at, 1009u) << "runs late, at the time the clock shows";
}

TEST(TimerPeriods, AreBalancedAndWithinTheCapabilities)
{
    TIMECAPS caps{};
    ASSERT_EQ(timeGetDevCaps(&caps, sizeof caps), TIMERR_NOERROR);
    EXPECT_EQ(caps.wPeriodMin, 1);
    EXPECT_GE(caps.wPeriodMax, caps.wPeriodMin);
    EXPECT_EQ(timeGetDevCaps(nullptr, sizeof caps), TIMERR_NOCANDO);
    EXPECT_EQ(timeBeginPeriod(0), TIMERR_NOCANDO);
    EXPECT_EQ(mmTimerPeriodsBegun(), 0);
    EXPECT_EQ(timeBeginPeriod(1), TIMERR_NOERROR);
    EXPECT_EQ(timeBeginPeriod(1), TIMERR_NOERROR);
    // An end must match a begin of the same period, so 2 is refused and the count stays at 2.
    // Equal begins are counted separately and each needs its own end.
    EXPECT_EQ(timeEndPeriod(2), TIMERR_NOCANDO);
    EXPECT_EQ(mmTimerPeriodsBegun(), 2);
    EXPECT_EQ(timeEndPeriod(1), TIMERR_NOERROR);
    EXPECT_EQ(timeEndPeriod(1), TIMERR_NOERROR);
    EXPECT_EQ(timeEndPeriod(1), TIMERR_NOCANDO);
    EXPECT_EQ(mmTimerPeriodsBegun(), 0);
}

// Globals, because the callbacks cannot capture, and atomic, because they run on another thread
// than the test.
std::atomic<int> realState{0};
std::atomic<uint32_t> realAt{0};

TEST(RealTimer, FiresOnItsOwnThreadNoEarlierThanItsMillisecond)
{
    realState = 0;
    const uint32_t start = timeGetTime();
    const uint16_t id = timeSetEvent(20, 1, [](uint16_t, uint16_t, uint32_t, uint32_t, uint32_t) {
        // Stored before realState, so the time is in place when the waiting loop sees 1.
        realAt = timeGetTime();
        realState = 1;
    }, 0, TIME_ONESHOT);
    ASSERT_NE(id, 0);
    while (realState == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GE(static_cast<uint32_t>(realAt - start), 20u);
}

// realState passes control back and forth: the callback sets 1 when it runs, the test sets 2 to
// let it go, and the callback sets 3 at its end. A timeKillEvent() that waited for the callback
// would hang here, since 2 is set only after it returns.
TEST(RealTimer, KillingAnEventWhoseCallbackRunsDoesNotWait)
{
    realState = 0;
    const uint16_t id = timeSetEvent(1, 1, [](uint16_t, uint16_t, uint32_t, uint32_t, uint32_t) {
        realState = 1;
        while (realState != 2) // held until the test has killed the event
            std::this_thread::yield();
        realState = 3;
    }, 0, TIME_ONESHOT);
    ASSERT_NE(id, 0);
    while (realState != 1)
        std::this_thread::yield();
    EXPECT_EQ(mmTimerEventState(id), 2);
    EXPECT_EQ(timeKillEvent(id), MMSYSERR_INVALPARAM) << "fired already; returns without waiting";
    // While the callback runs its identifier is not handed out again.
    const uint16_t other = timeSetEvent(1000, 1, record, 0, TIME_ONESHOT);
    EXPECT_NE(other, id);
    timeKillEvent(other);
    realState = 2;
    // Waits for the callback to finish, so that it does not run on into whatever follows this
    // test.
    while (realState != 3)
        std::this_thread::yield();
}

} // namespace
