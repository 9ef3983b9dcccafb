// A song built in code, the capture device listening and a window recording the player's
// notifications: the scene of the engine's tests.
#pragma once

#include "CaptureFile.h"
#include "Engine.h"
#include "TrackStore.h"
#include "zentrax.h"

#include <ManualClock.h>
#include <DeviceServices.h>
#include <WindowRegistry.h>
#include <mmsystem.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace enginetest {

struct Ev {
    int slot;
    int32_t time;
    int status;  ///< 0x90, 0x80, 0xC0 ... or ZX_TEMPO_MARK
    int channel; ///< ignored for tempo
    int data1;   ///< for tempo: the tempo
    int data2 = 0;
};

inline Ev note(int slot, int32_t time, int channel, int key, int velocity = 100)
{
    return {slot, time, 0x90, channel, key, velocity};
}
inline Ev off(int slot, int32_t time, int channel, int key) { return {slot, time, 0x80, channel, key, 0}; }
inline Ev program(int slot, int32_t time, int channel, int number) { return {slot, time, 0xC0, channel, number, 0}; }
inline Ev tempoAt(int32_t time, int32_t tempo) { return {0, time, ZX_TEMPO_MARK, ZX_TEMPO_MARK, tempo, 0}; }

/// Fills the track store (format 1, slots as given, events in the given order).
inline void load(const std::vector<Ev> &events)
{
    std::array<int32_t, ZX_TRACK_SLOTS> caps{};
    for (const Ev &e : events)
        ++caps[e.status == ZX_TEMPO_MARK ? 0 : e.slot];
    caps[0] += 1; // never all zero: a song of empty slots is still a store
    ASSERT_EQ(MIDIALLOCMEMORY(caps.data()), ZX_OK);
    MIDISETFILEFORMAT(1);
    for (const Ev &e : events) {
        if (e.status == ZX_TEMPO_MARK)
            ASSERT_EQ(MIDIADDTRACKEVENT(0, ZX_TEMPO_MARK, e.time, ZX_TEMPO_MARK,
                                        static_cast<int16_t>(static_cast<uint32_t>(e.data1) >> 16),
                                        static_cast<int16_t>(e.data1 & 0xFFFF)),
                      ZX_OK);
        else
            ASSERT_EQ(MIDIADDTRACKEVENT(static_cast<int16_t>(e.slot), static_cast<int16_t>(e.channel), e.time,
                                        static_cast<int16_t>(e.status), static_cast<int16_t>(e.data1),
                                        static_cast<int16_t>(e.data2)),
                      ZX_OK);
    }
}

struct Post {
    uint32_t at; ///< timeGetTime() when posted
    WPARAM code;
    LPARAM value;
};

using qorvina::testing::Captured;
using qorvina::testing::readCapture;

/// A message of the capture with its time in milliseconds from the first pass.
struct Timed {
    double ms;
    std::string msg;
    bool operator==(const Timed &o) const { return std::fabs(ms - o.ms) < 1e-9 && msg == o.msg; }
};

inline std::ostream &operator<<(std::ostream &os, const Timed &t) { return os << t.ms << " ms " << t.msg; }

/// Only the messages, without times.
inline std::vector<std::string> messages(const std::vector<Captured> &lines)
{
    std::vector<std::string> out;
    for (const auto &l : lines)
        if (l.what.rfind("msg ", 0) == 0)
            out.push_back(l.what.substr(4));
    return out;
}

class Recorder {
public:
    HWND window = 0;
    std::vector<Post> posts;
    std::mutex mutex;

    void attach()
    {
        window = registerWindow(
            [](void *self, HWND, UINT message, WPARAM code, LPARAM value) {
                auto *r = static_cast<Recorder *>(self);
                if (message != WM_MIDIPLAYER)
                    return;
                std::lock_guard lock(r->mutex);
                r->posts.push_back({timeGetTime(), code, value});
            },
            this);
    }
    void detach() { unregisterWindow(window); }

    std::vector<Post> take()
    {
        std::lock_guard lock(mutex);
        std::vector<Post> out;
        out.swap(posts);
        return out;
    }
};

inline std::vector<LPARAM> valuesOf(const std::vector<Post> &posts, WPARAM code)
{
    std::vector<LPARAM> out;
    for (const Post &p : posts)
        if (p.code == code)
            out.push_back(p.value);
    return out;
}

inline std::string tempPath(const std::string &stem)
{
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char &c : name)
        if (c == '/')
            c = '_';
    return ::testing::TempDir() + "qorvina_" + stem + "_" + name + "_" + std::to_string(::getpid());
}

/// The engine on the manual clock, playing to the capture device.
class EngineTest : public ::testing::Test {
protected:
    static constexpr uint64_t kStartMicros = 5000000; // 5 s

    void SetUp() override
    {
        capture = tempPath("engine");
        std::remove(capture.c_str());
        setenv("QORVINA_MIDI_CAPTURE", capture.c_str(), 1);
        mmUseManualClock(1, kStartMicros);
        ASSERT_EQ(midiOutGetNumDevs(), 1u);
        MIDISETSOLOFLAG(PLAY_ALL);
        ASSERT_EQ(MIDIPLAYERINIT(), ZX_OK);
        window.attach();
    }

    void TearDown() override
    {
        MIDIPLAYEREND();
        EXPECT_EQ(mmOpenDeviceCount(), 0);
        EXPECT_EQ(mmTimerPeriodsBegun(), 0);
        window.detach();
        mmUseManualClock(0, 0);
        std::remove(capture.c_str());
        unsetenv("QORVINA_MIDI_CAPTURE");
    }

    int16_t start(int32_t tempo, int16_t division, int32_t position = 0, int16_t monitored = -1,
                  int16_t tracks = 4)
    {
        return MIDISTARTPLAY(window.window, tracks, tempo, division, 0, MIDI_MAPPER, position, monitored);
    }

    /// Moves the clock a millisecond at a time until the song ends (or the limit).
    void playToEnd(int limitMs = 600000)
    {
        for (int ms = 0; ms < limitMs && MIDIISPLAYING(); ++ms)
            mmAdvanceClock(1000);
        ASSERT_FALSE(MIDIISPLAYING()) << "the song did not end";
    }

    static uint32_t startMs() { return static_cast<uint32_t>(kStartMicros / 1000); }
    /// The messages sent, each with its time from the first pass (startMs() + 1).
    std::vector<Timed> timed() const
    {
        std::vector<Timed> out;
        const double origin = (startMs() + 1) * 1000.0;
        for (const auto &l : readCapture(capture))
            if (l.what.rfind("msg ", 0) == 0)
                out.push_back({(l.micros - origin) / 1000.0, l.what.substr(4)});
        return out;
    }
    /// Runs the clock for ms milliseconds, a millisecond at a time.
    static void run(int ms)
    {
        for (int i = 0; i < ms; ++i)
            mmAdvanceClock(1000);
    }
    static zentrax::detail::PlayerState &state() { return zentrax::detail::player(); }

    std::string capture;
    Recorder window;
};

/// An engine test that sets practice playback (loop, speed, count-in, clicks, meters,
/// metronome) back to its defaults before and after, so that no case leaks into the next.
class PracticeEngineTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        resetPractice();
    }
    void TearDown() override
    {
        resetPractice();
        EngineTest::TearDown();
    }
    static void resetPractice()
    {
        MIDISETLOOP(-1, -1);
        MIDISETSPEED(100);
        MIDISETSPEEDSTEP(0, 100);
        MIDISETCOUNTIN(0, 4, 96);
        MIDISETCLICKS(ZX_CLICK_CHANNEL, ZX_CLICK_ACCENT, ZX_CLICK_BEAT, 100);
        MIDISETMETERS(0, nullptr);
        MIDISETMETRONOME(0);
    }
};

} // namespace enginetest
