// The input's delay measured from recordings of the measurement's clicks: the clicks heard
// back through the speakers (the loop-back) and a player's notes on the clicks, each a known
// delay late; clicks left unanswered.
#include "DelayMeasure.h"
#include "HarpAudio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <atomic>
#include <random>
#include <thread>

namespace {

using namespace qorvina;
using namespace qorvina::listen;

constexpr int kRate = 48000;

/// A click as the count-in sounds it, heard at atMs: a 30 ms burst of a decaying 2 kHz tone.
void addClick(std::vector<float> &s, double atMs, float level = 0.5f)
{
    const auto from = static_cast<std::size_t>(atMs * kRate / 1000.0);
    for (std::size_t i = 0; i < static_cast<std::size_t>(kRate * 0.03) && from + i < s.size(); ++i)
        s[from + i] += level * static_cast<float>(std::exp(-i / 240.0) * std::sin(2 * M_PI * 2000.0 * i / kRate));
}

double takeMs() { return kDelayLeadInMs + kDelayClicks * kDelayBeatMs + 1000.0; }

TEST(DelayMeasure, TheLoopBackHearsItsOwnClicksLate)
{
    for (double delay : {0.0, 48.0, 237.0, 450.0, 980.0}) {
        SCOPED_TRACE(delay);
        std::vector<float> take(static_cast<std::size_t>(takeMs() * kRate / 1000.0), 0.0f);
        for (double click : delayClickTimes())
            addClick(take, click + delay);
        // A little room noise under the clicks.
        std::mt19937 noise(7);
        std::normal_distribution<float> hiss(0.0f, 0.002f);
        for (float &v : take)
            v += hiss(noise);
        const DelayMeasurement m = measureDelay(take.data(), take.size(), kRate, delayClickTimes());
        EXPECT_EQ(m.clicks, kDelayClicks);
        EXPECT_EQ(m.heard, kDelayClicks);
        EXPECT_TRUE(m.ok());
        EXPECT_NEAR(m.delayMs, delay, 8.0);
        EXPECT_LT(m.spreadMs, 4.0);
    }
}

/// A recording delivered at once, in blocks of 10 ms stamped as if heard from origin on.
class RecordingInput : public AudioInput {
public:
    RecordingInput(std::vector<float> samples, SteadyClock::time_point origin)
        : samples_(std::move(samples)), origin_(origin) {}
    bool start(Sink sink, std::string &) override
    {
        thread_ = std::thread([this, sink] {
            constexpr std::size_t block = kRate / 100;
            for (std::size_t at = 0; at + block <= samples_.size(); at += block)
                sink(samples_.data() + at, block, kRate,
                     origin_ + std::chrono::microseconds((at + block - 1) * 1000000 / kRate));
            done_ = true;
        });
        return true;
    }
    void stop() override
    {
        if (thread_.joinable())
            thread_.join();
    }
    bool running() const override { return !done_; }

private:
    std::vector<float> samples_;
    SteadyClock::time_point origin_;
    std::thread thread_;
    std::atomic<bool> done_{false};
};

TEST(DelayMeasure, ALiveInputTimesTheClicksByItsLevels)
{
    // The clicks come back 180 ms late through the listener (in its hops).
    std::vector<float> take(static_cast<std::size_t>(takeMs() * kRate / 1000.0), 0.0f);
    for (double click : delayClickTimes())
        addClick(take, click + 180.0);
    const SteadyClock::time_point origin = SteadyClock::now();
    LiveListener listener;
    std::string error;
    ASSERT_TRUE(listener.start(std::make_unique<RecordingInput>(take, origin), error)) << error;
    while (listener.running())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    listener.stop();
    const DelayMeasurement m = measureDelay(listener.take(), origin, delayClickTimes());
    EXPECT_EQ(m.heard, kDelayClicks);
    EXPECT_NEAR(m.delayMs, 180.0, 8.0);
}

TEST(DelayMeasure, APlayersNotesOnTheClicks)
{
    if (!test::harpSoundFont())
        GTEST_SKIP() << "no General MIDI SoundFont";
    // The player is up to 30 ms off each click; the input hears them 300 ms late.
    const double off[kDelayClicks] = {10, -20, 30, 0, -10, 20, -30, 5};
    std::vector<test::AudioNote> notes;
    const std::vector<double> clicks = delayClickTimes();
    for (int i = 0; i < kDelayClicks; ++i)
        notes.push_back({i % 2 ? 67.0 : 64.0, clicks[static_cast<std::size_t>(i)] + 300 + off[i], 350});
    const std::vector<float> take = test::renderHarmonica(notes, takeMs());
    const DelayMeasurement m = measureDelay(take.data(), take.size(), kRate, clicks);
    EXPECT_EQ(m.heard, kDelayClicks);
    EXPECT_NEAR(m.delayMs, 300.0, 15.0);
    EXPECT_NEAR(m.spreadMs, 15.0, 10.0);   // how uneven the player was
    EXPECT_NE(m.text().find("8 of 8 clicks heard"), std::string::npos) << m.text();
}

TEST(DelayMeasure, OnsetsMatchedToTheirClicks)
{
    const std::vector<double> clicks{1000, 2200, 3400, 4600};
    struct Case {
        const char *name;
        std::vector<double> onsets;
        int heard;
        double delay;
        bool ok;
    } cases[] = {
        {"each 200 ms late", {1200, 2400, 3600, 4800}, 4, 200, true},
        {"a note played a little early counts", {900, 2400, 3600, 4800}, 4, 200, true},
        {"only the first onset after a click", {1200, 1250, 2400, 2500, 3600, 4800}, 4, 200, true},
        {"one click unanswered", {1200, 2400, 4800}, 3, 200, true},
        {"half of them unanswered", {1200, 4800}, 2, 200, false},
        {"nothing heard", {}, 0, 0, false},
        {"an onset far before any click", {100}, 0, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const DelayMeasurement m = measureDelay(c.onsets, clicks);
        EXPECT_EQ(m.heard, c.heard);
        EXPECT_EQ(m.ok(), c.ok);
        if (c.ok)
            EXPECT_NEAR(m.delayMs, c.delay, 1e-9);
        else
            EXPECT_EQ(m.text().rfind("No delay measured", 0), 0u) << m.text();
    }
    EXPECT_EQ(measureDelay({1212, 2400, 3590, 4800}, clicks).text(),
              "200 ms, even to within 5 ms (4 of 4 clicks heard)");
}

} // namespace
