// The wait mode on the manual clock: the song holds at each note of the monitored slot until
// MIDIRELEASEWAIT, nothing sounds while it holds, the clock does not run on, and it goes on
// from the held tick at the song's own pace. Stops, seeks, loops, another monitored slot and
// a new song drop a hold; with the mode off nothing changes.
#include "EngineFixture.h"

#include <cmath>
#include <functional>

using namespace enginetest;

namespace {

class Wait : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        MIDISETWAIT(0);
        MIDISETLOOP(-1, -1);
    }
    void TearDown() override
    {
        MIDISETWAIT(0);
        MIDISETLOOP(-1, -1);
        EngineTest::TearDown();
    }

    /// The clock in ms from the first pass.
    static double nowMs() { return mmClockMicros() / 1000.0 - (startMs() + 1); }
    /// Runs the clock until the song holds (or the limit); the ms it ran.
    static int runToHold(int limitMs = 10000)
    {
        int ms = 0;
        while (state().wait.heldIndex < 0 && MIDIISPLAYING() && ms < limitMs) {
            mmAdvanceClock(1000);
            ++ms;
        }
        return ms;
    }
    /// True when the song holds with no timer event pending: nothing would run on.
    static bool holdsStill() { return state().wait.heldIndex >= 0 && mmPendingTimerCount() == 0 && MIDIISPLAYING(); }
};

// Division 96 at 120 bpm: 96 ticks last 500 ms, 24 ticks 125 ms.
// Slot 1 accompanies on channel 1 (a pedal down, notes across and at the shown notes' ticks);
// slot 2 is the shown track on channel 2: a note at 96, a chord at 192.
std::vector<Ev> duet()
{
    return {program(0, 0, 0, 5),
            {1, 0, 0xB0, 1, 64, 127}, note(1, 0, 1, 48), note(1, 96, 1, 50), note(1, 120, 1, 52),
            off(1, 150, 1, 52), off(1, 192, 1, 48), off(1, 192, 1, 50),
            note(2, 96, 2, 60), off(2, 144, 2, 60), note(2, 192, 2, 62), note(2, 192, 2, 66),
            off(2, 240, 2, 62), off(2, 240, 2, 66)};
}

TEST_F(Wait, HoldsAtEachShownNoteSilentAndStillThenGoesOnFromThereAtTheSongsPace)
{
    load(duet());
    ASSERT_EQ(MIDISETWAIT(1), ZX_OK);
    ASSERT_EQ(start(500000, 96, 0, 2), ZX_OK);
    runToHold();
    ASSERT_TRUE(holdsStill());
    EXPECT_EQ(state().timing.position, 96);
    // At 500 ms the song reaches 96: the notes sounding end and the pedal is lifted; the
    // accompaniment's note due at the same tick waits with the shown one.
    std::vector<Timed> expected = {{0, "c0 05"}, {0, "b1 40 7f"}, {0, "91 30 64"}, {500, "81 30 00"}, {500, "b1 40 00"}};
    EXPECT_EQ(timed(), expected);
    auto posts = window.take();
    EXPECT_EQ(valuesOf(posts, MPN_WAIT), std::vector<LPARAM>{0}) << "the index of the note at 96 in slot 2";
    EXPECT_EQ(valuesOf(posts, MPN_NOTE), std::vector<LPARAM>{}) << "the held note is reported when it sounds";

    // Two seconds of waiting: nothing is sent, posted or moved.
    run(2000);
    EXPECT_EQ(timed(), expected);
    EXPECT_TRUE(window.take().empty());
    EXPECT_TRUE(holdsStill());
    EXPECT_EQ(state().timing.position, 96);

    EXPECT_EQ(MIDIRELEASEWAIT(2), ZX_ERR_RANGE) << "not the note it holds at";
    EXPECT_TRUE(holdsStill());
    const double released = nowMs();
    ASSERT_EQ(MIDIRELEASEWAIT(0), ZX_OK);
    EXPECT_EQ(MIDIRELEASEWAIT(0), ZX_ERR_RANGE) << "released once";
    runToHold();
    ASSERT_TRUE(holdsStill());
    EXPECT_EQ(state().timing.position, 192);
    // One pass later the held tick sounds (the pedal first, as it was down), then the rest
    // at their own distances from there; the chord at 192 holds once.
    const double r = released + 1;
    for (const Timed &t : std::vector<Timed>{{r, "b1 40 7f"}, {r, "91 32 64"}, {r, "92 3c 64"},
                                             {r + 125, "91 34 64"}, {r + 250, "82 3c 00"}, {r + 281, "81 34 00"},
                                             {r + 500, "81 32 00"}, {r + 500, "b1 40 00"}})
        expected.push_back(t);
    EXPECT_EQ(timed(), expected);
    posts = window.take();
    EXPECT_EQ(valuesOf(posts, MPN_WAIT), std::vector<LPARAM>{2}) << "one hold for the chord, at its first note";
    EXPECT_EQ(valuesOf(posts, MPN_NOTE), (std::vector<LPARAM>{0, 1}));
    const auto positions = valuesOf(posts, MPN_POSITION);
    ASSERT_FALSE(positions.empty());
    EXPECT_EQ(positions.front(), 96) << "posted again where the song goes on";
    for (const Post &p : posts) {
        if (p.code == MPN_POSITION && p.value == 120) {
            EXPECT_EQ(p.at - (startMs() + 1), r + 125);
        }
    }

    run(700);
    const double c = nowMs() + 1;
    ASSERT_EQ(MIDIRELEASEWAIT(-1), ZX_OK) << "-1 releases whichever hold stands";
    playToEnd();
    // Slot 1's note-offs at 192 are sent as the song has them (their notes ended at the hold);
    // closing the device at the song's end lifts the pedal.
    for (const Timed &t : std::vector<Timed>{{c, "b1 40 7f"}, {c, "81 30 00"}, {c, "81 32 00"}, {c, "92 3e 64"},
                                             {c, "92 42 64"}, {c + 250, "82 3e 00"}, {c + 250, "82 42 00"},
                                             {c + 250, "b1 40 00"}})
        expected.push_back(t);
    EXPECT_EQ(timed(), expected);
    EXPECT_EQ(valuesOf(window.take(), MPN_NOTE), (std::vector<LPARAM>{2, 3, 4, 5}));
}

// Going on from a hold timed from when the player's note began: what follows the held tick
// comes that much sooner, at once when it is due by then; the held tick itself still sounds
// at the next pass, and the next shown note holds as ever.
TEST_F(Wait, GoingOnFromWhenTheNoteWasHeardBringsTheRestThatMuchSooner)
{
    const struct {
        int32_t heardMsAgo;
        double accompaniment; ///< when the note at 120 sounds, ms after the held tick's pass
        double heldAgain;     ///< when the song holds at 192, ms after it
    } cases[] = {
        {0, 125, 500},       // as MIDIRELEASEWAIT
        {60, 65, 440},
        {-30, 125, 500},     // nothing is heard later than now
        {200, 0, 300},       // the note at 120 was due by then: it comes at once
        {5000, 0, 0},        // at most ZX_MAX_HEARD_AGO: the song runs on at once to the next shown note
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.heardMsAgo);
        load(duet());
        std::remove(capture.c_str());
        ASSERT_EQ(MIDISETWAIT(1), ZX_OK);
        ASSERT_EQ(start(500000, 96, 0, 2), ZX_OK);
        runToHold();
        ASSERT_TRUE(holdsStill());
        run(2000);
        EXPECT_EQ(MIDIRELEASEWAITSINCE(2, 10), ZX_ERR_RANGE) << "not the note it holds at";
        const double pass = nowMs() + 1;
        ASSERT_EQ(MIDIRELEASEWAITSINCE(0, c.heardMsAgo), ZX_OK);
        EXPECT_EQ(MIDIRELEASEWAITSINCE(0, c.heardMsAgo), ZX_ERR_RANGE) << "released once";
        const int ran = runToHold();
        ASSERT_TRUE(holdsStill());
        EXPECT_EQ(state().timing.position, 192);
        EXPECT_EQ(ran - 1, c.heldAgain);
        double held = -1, accompaniment = -1;
        for (const Timed &t : timed()) {
            if (t.msg == "92 3c 64")
                held = t.ms - pass;
            if (t.msg == "91 34 64")
                accompaniment = t.ms - pass;
        }
        EXPECT_EQ(held, 0) << "the held note sounds at the next pass";
        EXPECT_EQ(accompaniment, c.accompaniment);
        MIDISTOPPLAY(0);
    }
}

enum class After { Stopped, PlaysOn, Ends };

struct DropCase {
    const char *name;
    std::function<void(HWND)> drop; ///< called while the song holds at 96, with the window
    int32_t position;           ///< where it stands right after
    After after;                ///< a few passes later
};

class WaitDrops : public Wait, public ::testing::WithParamInterface<DropCase> {};

// Each way out of a hold leaves none behind: no release is pending, the timing goes on (or
// playback stands stopped), and a later hold is a fresh one.
TEST_P(WaitDrops, LeaveNoHoldBehind)
{
    const DropCase &c = GetParam();
    load(duet());
    ASSERT_EQ(MIDISETWAIT(1), ZX_OK);
    ASSERT_EQ(start(500000, 96, 0, 2), ZX_OK);
    runToHold();
    ASSERT_TRUE(holdsStill());
    window.take();
    c.drop(window.window);
    EXPECT_EQ(state().wait.heldIndex, -1) << c.name;
    EXPECT_EQ(MIDIRELEASEWAIT(-1), ZX_ERR_RANGE) << c.name;
    EXPECT_EQ(MIDIISPLAYING() != 0, c.after != After::Stopped) << c.name;
    EXPECT_EQ(state().timing.position, c.position) << c.name;
    run(5);
    EXPECT_EQ(state().wait.waitPassed, 0) << c.name;
    const auto posts = window.take();
    switch (c.after) {
    case After::Stopped:
        EXPECT_EQ(mmPendingTimerCount(), 0) << c.name;
        EXPECT_TRUE(posts.empty()) << c.name;
        break;
    case After::PlaysOn:
        EXPECT_TRUE(MIDIISPLAYING()) << c.name;
        EXPECT_EQ(mmPendingTimerCount(), 1) << c.name << ": the passes go on";
        EXPECT_FALSE(valuesOf(posts, MPN_POSITION).empty()) << c.name;
        break;
    case After::Ends: // nothing left in the store: the next pass ends the song
        EXPECT_FALSE(MIDIISPLAYING()) << c.name;
        EXPECT_EQ(valuesOf(posts, MPN_END), std::vector<LPARAM>{96}) << c.name;
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, WaitDrops, ::testing::Values(
    DropCase{"stop", [](HWND) { EXPECT_EQ(MIDISTOPPLAY(0), 96); }, 96, After::Stopped},
    DropCase{"seek", [](HWND w) { EXPECT_EQ(MIDISEEKPLAY(w, 120), 120); }, 120, After::PlaysOn},
    DropCase{"wait mode off", [](HWND) { EXPECT_EQ(MIDISETWAIT(0), ZX_OK); }, 96, After::PlaysOn},
    DropCase{"another monitored slot without a note here", [](HWND) { EXPECT_EQ(MIDIMONCHAN(0), ZX_OK); }, 96,
             After::PlaysOn},
    DropCase{"the store emptied for a new song", [](HWND) { EXPECT_EQ(MIDIRESETTRACKS(), ZX_OK); }, 96, After::Ends},
    DropCase{"the store freed", [](HWND) { EXPECT_EQ(MIDIFREEMEMORY(), ZX_OK); }, 96, After::Ends}),
    [](const auto &info) { return "case" + std::to_string(info.index); });

// Another monitored slot with a note-on at the held tick holds there afresh, for its note.
TEST_F(Wait, AnotherMonitoredSlotHoldsAtItsOwnNoteOfTheTick)
{
    load(duet());
    ASSERT_EQ(MIDISETWAIT(1), ZX_OK);
    ASSERT_EQ(start(500000, 96, 0, 2), ZX_OK);
    runToHold();
    window.take();
    ASSERT_EQ(MIDIMONCHAN(1), ZX_OK);
    run(2);
    ASSERT_TRUE(holdsStill());
    EXPECT_EQ(state().wait.heldIndex, 2) << "slot 1's note at 96";
    EXPECT_EQ(valuesOf(window.take(), MPN_WAIT), std::vector<LPARAM>{2});
}

// A stop while holding keeps the position; the next start (wait mode still on) holds at the
// same note again, and with the mode off plays it straight away.
TEST_F(Wait, AStartFromAStoppedHoldHoldsAgainOrPlaysOnWithTheModeOff)
{
    load(duet());
    ASSERT_EQ(MIDISETWAIT(1), ZX_OK);
    ASSERT_EQ(start(500000, 96, 0, 2), ZX_OK);
    runToHold();
    ASSERT_EQ(MIDISTOPPLAY(0), 96);
    ASSERT_EQ(start(500000, 96, 96, 2), ZX_OK);
    EXPECT_EQ(runToHold(), 1) << "at the first pass";
    EXPECT_TRUE(holdsStill());
    MIDISTOPPLAY(0);
    ASSERT_EQ(MIDISETWAIT(0), ZX_OK);
    ASSERT_EQ(start(500000, 96, 96, 2), ZX_OK);
    run(1);
    EXPECT_EQ(state().wait.heldIndex, -1);
    EXPECT_EQ(timed().back().msg, "92 3c 64");
}

// A loop whose start is a shown note: every return holds there again, and the joint's end
// of the sounding notes comes first.
TEST_F(Wait, EachReturnOfTheLoopHoldsAtItsStartAfresh)
{
    load(duet());
    ASSERT_EQ(MIDISETLOOP(96, 192), ZX_OK);
    ASSERT_EQ(MIDISETWAIT(1), ZX_OK);
    ASSERT_EQ(start(500000, 96, 0, 2), ZX_OK);
    for (int pass = 1; pass <= 3; ++pass) {
        runToHold();
        ASSERT_TRUE(holdsStill()) << "pass " << pass;
        EXPECT_EQ(state().timing.position, 96);
        const auto posts = window.take();
        EXPECT_EQ(valuesOf(posts, MPN_WAIT), std::vector<LPARAM>{0}) << "pass " << pass;
        EXPECT_EQ(valuesOf(posts, MPN_LOOP), pass == 1 ? std::vector<LPARAM>{} : std::vector<LPARAM>{pass});
        const auto sent = timed();
        EXPECT_NE(sent.back().msg, "92 3c 64") << "the shown note waits, pass " << pass;
        run(300);
        ASSERT_EQ(MIDIRELEASEWAIT(0), ZX_OK);
    }
    MIDISTOPPLAY(0);
    int heldNoteSounded = 0;
    for (const Timed &t : timed())
        heldNoteSounded += t.msg == "92 3c 64";
    EXPECT_EQ(heldNoteSounded, 2) << "once after each of the first two releases";
}

struct OffCase {
    const char *name;
    std::function<void()> setUp;
    int16_t monitored;
};

class WaitOff : public Wait, public ::testing::WithParamInterface<OffCase> {};

// With the mode off, or on with nothing to wait for, the song plays exactly as it always did.
TEST_P(WaitOff, PlaysTheSongExactlyAsWithoutTheWaitMode)
{
    const OffCase &c = GetParam();
    load(duet());
    ASSERT_EQ(start(500000, 96, 0, c.monitored), ZX_OK);
    playToEnd();
    const std::vector<Timed> plain = timed();
    const auto plainPosts = window.take();
    std::remove(capture.c_str());

    c.setUp();
    ASSERT_EQ(start(500000, 96, 0, c.monitored), ZX_OK);
    playToEnd();
    // The second run starts later on the clock: compare from each run's first message.
    auto shifted = [](std::vector<Timed> v) {
        const double first = v.empty() ? 0 : v.front().ms;
        for (Timed &t : v)
            t.ms -= first;
        return v;
    };
    EXPECT_EQ(shifted(timed()), shifted(plain)) << c.name;
    auto codes = [](const std::vector<Post> &posts) {
        std::vector<std::pair<WPARAM, LPARAM>> out;
        for (const Post &p : posts)
            out.emplace_back(p.code, p.value);
        return out;
    };
    EXPECT_EQ(codes(window.take()), codes(plainPosts)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Modes, WaitOff, ::testing::Values(
    OffCase{"armed and disarmed", [] { MIDISETWAIT(1); MIDISETWAIT(0); }, 2},
    OffCase{"armed, no monitored slot", [] { MIDISETWAIT(1); }, -1},
    OffCase{"armed, a monitored slot of programs only", [] { MIDISETWAIT(1); }, 0}),
    [](const auto &info) { return "case" + std::to_string(info.index); });

} // namespace
