// The engine under the real timer while one thread keeps changing it: the player state
// stays whole (exactly one timer event pending while playing, none when stopped or holding
// for the player) and no note is left sounding.
#include "EngineFixture.h"
#include "DeviceServices.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <random>
#include <thread>

using namespace enginetest;

namespace {

using Clock = std::chrono::steady_clock;

/// Checks, under the player's lock, the timer event, the period and the device against
/// the playing flag. The pending event may fire meanwhile (its pass then waits for the
/// lock), so its state is read until two readings agree.
void expectConsistent(const char *after)
{
    std::lock_guard lock(zentrax::detail::playerMutex());
    const auto &p = zentrax::detail::player();
    if (!p.playing) {
        EXPECT_EQ(p.timing.timerId, 0) << after;
        EXPECT_EQ(mmPendingTimerCount(), 0) << after;
        EXPECT_EQ(mmOpenDeviceCount(), 0) << after;
        EXPECT_EQ(mmTimerPeriodsBegun(), 0) << after;
        return;
    }
    if (p.wait.heldIndex >= 0) { // the wait mode holds: nothing runs on until a release
        EXPECT_EQ(p.timing.timerId, 0) << after;
        EXPECT_EQ(mmPendingTimerCount(), 0) << after;
        EXPECT_EQ(mmOpenDeviceCount(), 1) << after;
        EXPECT_EQ(mmTimerPeriodsBegun(), 1) << after;
        return;
    }
    ASSERT_NE(p.timing.timerId, 0) << after;
    for (;;) {
        const int before = mmTimerEventState(p.timing.timerId);
        const int queued = mmPendingTimerCount();
        const int now = mmTimerEventState(p.timing.timerId);
        if (before != now)
            continue;
        ASSERT_NE(now, 0) << after << ": the pending event is gone";
        EXPECT_EQ(queued, now == 1 ? 1 : 0) << after << ": exactly one event pending";
        break;
    }
    EXPECT_EQ(mmOpenDeviceCount(), 1) << after;
    EXPECT_EQ(mmTimerPeriodsBegun(), 1) << after;
}

TEST(EngineStress, CallsFromOneThreadWhileTheTimerPlaysKeepTheStateWhole)
{
    const std::string capture = tempPath("stress");
    std::remove(capture.c_str());
    setenv("QORVINA_MIDI_CAPTURE", capture.c_str(), 1);
    ASSERT_EQ(midiOutGetNumDevs(), 1u);
    ASSERT_EQ(MIDIPLAYERINIT(), ZX_OK);
    Recorder window;
    window.attach();

    // Four slots of short notes on four channels; at the fast tempos below a pass every
    // few milliseconds.
    std::vector<Ev> song;
    for (int slot = 0; slot < 4; ++slot) {
        song.push_back(program(slot, 0, slot, slot * 8));
        for (int32_t t = 0; t < 96 * 2000; t += 12) {
            song.push_back(note(slot, t, slot, 48 + (t / 12 + slot * 5) % 36));
            song.push_back(off(slot, t + 10, slot, 48 + (t / 12 + slot * 5) % 36));
        }
    }
    load(song);

    std::mt19937 random(20261222);
    const auto end = Clock::now() + std::chrono::seconds(3);
    int calls = 0;
    const char *names[] = {"start", "stop", "seek", "tempo", "solo flag", "monitored track",
                           "loop", "speed", "clicks", "wait mode", "release"};
    while (Clock::now() < end) {
        const int op = static_cast<int>(random() % 11);
        switch (op) {
        case 0: {
            const int16_t r = MIDISTARTPLAY(window.window, 4, 20000 + random() % 100000, 96, 0, MIDI_MAPPER,
                                            static_cast<int32_t>(random() % 96000),
                                            static_cast<int16_t>(random() % 5) - 1);
            EXPECT_TRUE(r == ZX_OK || r == ZX_ERR_PLAYING) << r;
            break;
        }
        case 1: MIDISTOPPLAY(0); break;
        case 2: MIDISEEKPLAY(window.window, static_cast<int32_t>(random() % (96 * 2100))); break;
        case 3: MIDISETTEMPO(20000 + random() % 150000); break;
        case 4: MIDISETSOLOFLAG(static_cast<int16_t>(random() % 3)); break;
        case 5: MIDIMONCHAN(static_cast<int16_t>(random() % 6) - 1); break;
        case 6: {
            const int32_t a = static_cast<int32_t>(random() % 96000);
            if (random() % 4 == 0)
                MIDISETLOOP(-1, -1);
            else
                MIDISETLOOP(a, a + 24 + static_cast<int32_t>(random() % 2000));
            break;
        }
        case 7:
            if (random() % 2)
                MIDISETSPEED(static_cast<int16_t>(25 + random() % 176));
            else
                MIDISETSPEEDSTEP(static_cast<int16_t>(random() % 20), static_cast<int16_t>(25 + random() % 176));
            break;
        case 8:
            MIDISETMETRONOME(static_cast<int16_t>(random() % 2));
            MIDISETCOUNTIN(static_cast<int16_t>(random() % 3 * 4), 4, 96);
            break;
        case 9: MIDISETWAIT(static_cast<int16_t>(random() % 2)); break;
        case 10: MIDIRELEASEWAIT(-1); break;
        }
        expectConsistent(names[op]);
        if (::testing::Test::HasFatalFailure())
            return;
        ++calls;
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
    }
    MIDISTOPPLAY(0);
    expectConsistent("the last stop");
    MIDISETLOOP(-1, -1);
    MIDISETSPEED(100);
    MIDISETSPEEDSTEP(0, 100);
    MIDISETMETRONOME(0);
    MIDISETCOUNTIN(0, 4, 96);
    MIDISETWAIT(0);
    MIDIPLAYEREND();
    window.detach();
    EXPECT_GT(calls, 200);
    const auto posts = window.take();
    EXPECT_FALSE(posts.empty()) << "the passes posted";
    EXPECT_FALSE(valuesOf(posts, MPN_WAIT).empty()) << "the song held for the player now and then";

    // Every note turned on was turned off, and every open closed.
    std::map<std::string, int> sounding;
    int opens = 0, sent = 0;
    for (const auto &line : readCapture(capture)) {
        if (line.what == "open")
            ++opens;
        else if (line.what == "close")
            --opens;
        else if (line.what.rfind("msg 9", 0) == 0 && line.what.substr(10) != "00")
            ++sounding[line.what.substr(5, 4)], ++sent;
        else if (line.what.rfind("msg 8", 0) == 0 || line.what.rfind("msg 9", 0) == 0)
            sounding[line.what.substr(5, 4)] = std::max(0, sounding[line.what.substr(5, 4)] - 1);
            // (a start inside a note plays its end without its beginning)
        ASSERT_GE(opens, 0);
        ASSERT_LE(opens, 1) << "one device open at a time";
    }
    EXPECT_EQ(opens, 0);
    EXPECT_GT(sent, 20) << "the song sounded between the calls";
    for (const auto &[key, count] : sounding)
        EXPECT_EQ(count, 0) << "channel and key " << key;
    std::remove(capture.c_str());
}

} // namespace
