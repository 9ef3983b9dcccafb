// Listening as the song goes: a WAV file played in real time on the listener's own thread,
// its pitches judged against the notes as their windows close, passes restarted at a loop's
// return, and a file that cannot be the input.
#include "HarpAudio.h"
#include "LiveListener.h"
#include "SineTake.h"
#include "WavReader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <optional>
#include <tuple>
#include <unistd.h>

namespace {

using namespace qorvina;
using namespace qorvina::listen;

std::string writeWav(const std::vector<float> &samples, const std::string &name)
{
    const auto bytes = makeWav16(samples, 48000);
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("qorvina-live-" + std::to_string(::getpid()) + "-" + name)).string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

TEST(LiveListener, WavFilePlayedInRealTimeIsJudgedAsTheSongGoes)
{
    if (!test::harpSoundFont())
        GTEST_SKIP() << "no General MIDI SoundFont";
    // The player: 4 blow, 4 draw, then 5 blow where the song wants 5 draw bent... 4 draw again.
    const std::string wav = writeWav(
        test::renderHarmonica({{72, 0, 300}, {74, 350, 300}, {76, 700, 300}}, 1100), "take.wav");
    const std::vector<JudgeNote> notes{{0, 300, 72}, {350, 650, 74}, {700, 1000, 74}};
    LiveListener listener;
    std::string error;
    SongClock clock;
    clock.anchor = SteadyClock::now();   // the song starts with the recording
    ASSERT_TRUE(listener.startWav(wav, error)) << error;
    LiveJudge judge(notes, JudgeSettings{});
    std::vector<std::size_t> order;
    while (listener.running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        judge.hear(listener.take(), clock);
        for (std::size_t i : judge.judgeUpTo(clock.songMs(SteadyClock::now()) - 60))
            order.push_back(i);
    }
    listener.stop();
    judge.hear(listener.take(), clock);
    for (std::size_t i : judge.judgeUpTo(1e9))
        order.push_back(i);
    EXPECT_EQ(order, (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_EQ(judge.judgements()[0].verdict, Verdict::Right);
    EXPECT_EQ(judge.judgements()[1].verdict, Verdict::Right);
    EXPECT_EQ(judge.judgements()[2].verdict, Verdict::Wrong);
    EXPECT_EQ(judge.judgements()[2].heardKey, 76);
    EXPECT_EQ(judge.score().text(), "2 of 3 notes, 67 %");
    std::filesystem::remove(wav);
}

// The listener wakes its taker when it has heard something, once until the next take.
TEST(LiveListener, WhatIsHeardWakesTheTakerOnce)
{
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("qorvina-wake-" + std::to_string(::getpid()) + ".wav")).string();
    ASSERT_TRUE(qorvina::testing::writeSineTake(path, {{69, 0}}, 0.3, 200));
    LiveListener listener;
    std::atomic<int> wakes{0};
    listener.setOnHeard([&wakes] { ++wakes; });
    std::string error;
    ASSERT_TRUE(listener.startWav(path, error)) << error;
    int takes = 0, heard = 0;
    while (listener.running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        heard += static_cast<int>(listener.take().size());
        ++takes;
    }
    listener.stop();
    heard += static_cast<int>(listener.take().size());
    ++takes;
    std::filesystem::remove(path);
    EXPECT_GT(heard, 0);
    EXPECT_GE(wakes.load(), 1);
    EXPECT_LE(wakes.load(), takes) << "woken once until the next take, not for every pitch (" << heard << ")";
    listener.setOnHeard(nullptr);
}

TEST(LiveListener, ALoopsReturnStartsANewPass)
{
    const std::vector<JudgeNote> notes{{0, 400, 60}, {500, 900, 62}};
    LiveJudge judge(notes, JudgeSettings{});
    auto heardAt = [](double from, double to, double midi) {
        std::vector<TimedPitch> out;
        for (double t = from; t < to; t += 10) {
            TimedPitch p;
            p.ms = t;
            p.pitch.voiced = true;
            p.pitch.midi = midi;
            out.push_back(p);
        }
        return out;
    };
    judge.hear(heardAt(0, 400, 60));
    judge.hear(heardAt(500, 900, 61));
    EXPECT_EQ(judge.judgeUpTo(2000).size(), 2u);
    EXPECT_EQ(judge.score().text(), "1 of 2 notes, 50 %");
    // Back to the loop's start at 0: the second pass gets both right.
    judge.restartAt(0);
    EXPECT_FALSE(judge.isJudged(0));
    EXPECT_EQ(judge.score().total, 0);
    judge.hear(heardAt(0, 400, 60));
    EXPECT_EQ(judge.judgeUpTo(490), (std::vector<std::size_t>{0}));   // the second not closed yet
    judge.hear(heardAt(500, 900, 62));
    EXPECT_EQ(judge.judgeUpTo(2000), (std::vector<std::size_t>{1}));
    EXPECT_EQ(judge.score().text(), "2 of 2 notes, 100 %");
}

TEST(LiveListener, ANoteHeardRightIsMarkedBeforeItsWindowCloses)
{
    // 400 ms notes: right once a quarter of one (100 ms) was heard in tune.
    const std::vector<JudgeNote> notes{{0, 400, 60}, {500, 900, 62}};
    LiveJudge judge(notes, JudgeSettings{});
    std::vector<TimedPitch> heard;
    for (double t = 0; t < 700; t += 10) {
        TimedPitch p;
        p.ms = t;
        p.pitch.voiced = t < 150 || t >= 500;
        p.pitch.midi = t < 150 ? 60 : 61;   // the second a semitone flat
        heard.push_back(p);
    }
    judge.hear(heard);
    EXPECT_EQ(judge.judgeUpTo(160), (std::vector<std::size_t>{0}));
    EXPECT_EQ(judge.judgements()[0].verdict, Verdict::Right);
    // A wrong note waits for its window to close: it might yet be played right.
    EXPECT_TRUE(judge.judgeUpTo(700).empty());
    EXPECT_EQ(judge.judgeUpTo(980), (std::vector<std::size_t>{1}));
    EXPECT_EQ(judge.judgements()[1].verdict, Verdict::Wrong);
}

// A take of sines played through the detector and the live judge in the take's own time:
// every 5 ms the pitches whose window has been heard arrive, and the first mark of each note
// (provisional or judged) and its judgement are noted with the time they came.
TEST(LiveListener, ANoteHeardSteadilyIsMarkedRightAtOnceAndItsJudgementFollows)
{
    const struct {
        const char *name;
        std::vector<std::pair<int, double>> take;   ///< keys and their starts; each sounds until the next
        bool provisional;
        Verdict verdict;
        int heardKey;
    } cases[] = {
        {"played right", {{60, 0}}, true, Verdict::Right, 0},
        {"right for a moment, then another key", {{60, 0}, {62, 45}}, true, Verdict::Wrong, 62},
        {"a semitone off", {{61, 0}}, false, Verdict::Wrong, 61},
        {"not played", {}, false, Verdict::Missed, 0},
    };
    const std::vector<JudgeNote> notes{{100, 500, 60}};
    const double delayMs = PitchDetector(48000).delaySeconds() * 1000.0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<int, double>> take;
        for (const auto &[key, at] : c.take)
            take.emplace_back(key, notes[0].startMs + at);
        const std::string path = (std::filesystem::temp_directory_path() /
                                  ("qorvina-steady-" + std::to_string(::getpid()) + ".wav")).string();
        ASSERT_TRUE(qorvina::testing::writeSineTake(path, take, 1.0));
        const WavAudio audio = readWav(path);
        std::filesystem::remove(path);
        ASSERT_TRUE(audio.ok()) << audio.error;
        const auto heard = detectPitches(audio.samples.data(), audio.samples.size(), audio.rate);
        LiveJudge judge(notes, JudgeSettings{});
        std::optional<double> provisionalAt, judgedAt;
        std::size_t fed = 0;
        for (double now = 0; now < 1000; now += 5) {
            std::vector<TimedPitch> arrived;
            for (; fed < heard.size() && heard[fed].ms + delayMs <= now; ++fed)
                arrived.push_back(heard[fed]);
            judge.hear(arrived);
            if (!judge.judgeUpTo(now).empty())
                judgedAt = now;
            if (!judge.provisionallyRight().empty()) {
                EXPECT_FALSE(provisionalAt) << "marked twice";
                EXPECT_FALSE(judgedAt) << "marked after its judgement";
                provisionalAt = now;
            }
        }
        ASSERT_TRUE(judgedAt);
        EXPECT_EQ(judge.judgements()[0].verdict, c.verdict);
        EXPECT_EQ(judge.judgements()[0].heardKey, c.heardKey);
        EXPECT_EQ(judge.score().total, 1) << "a provisional mark is no judgement";
        ASSERT_EQ(provisionalAt.has_value(), c.provisional);
        if (provisionalAt) {
            // Two hops of a steady pitch after the window has filled with it: well before
            // the quarter of the note (100 ms) a right judgement needs.
            EXPECT_LE(*provisionalAt - notes[0].startMs, 40.0);
            EXPECT_LT(*provisionalAt, *judgedAt);
        }
        judge.restartAt(0);
        judge.hear(heard);
        EXPECT_EQ(judge.provisionallyRight().size(), c.provisional ? 1u : 0u) << "a new pass marks afresh";
    }
}

TEST(LiveListener, TheDelayedInputIsJudgedOnceHeard)
{
    // The input hears 200 ms late; the song runs at half speed from the clock's anchor.
    const std::vector<JudgeNote> notes{{0, 400, 60}};
    JudgeSettings settings;
    settings.latencyMs = 200;
    LiveJudge judge(notes, settings);
    SongClock clock;
    clock.anchor = SteadyClock::time_point{} + std::chrono::seconds(100);
    clock.speedPercent = 50;
    // Played over song time 0..400 (real 0..800 ms), heard 200 ms later.
    std::vector<LiveHeard> heard;
    for (int ms = 200; ms < 1000; ms += 10) {
        LiveHeard h;
        h.at = clock.anchor + std::chrono::milliseconds(ms);
        h.pitch.voiced = true;
        h.pitch.midi = 60;
        heard.push_back(h);
    }
    // The window closes at song time 480; heard only 200 ms (100 song ms) later.
    EXPECT_TRUE(judge.judgeUpTo(560, 50).empty());
    EXPECT_EQ(judge.judgeUpTo(580, 50), (std::vector<std::size_t>{0}));
    judge.restartAt(0);
    judge.hear(heard, clock);
    judge.judgeUpTo(580, 50);
    EXPECT_EQ(judge.judgements()[0].verdict, Verdict::Right);
    EXPECT_EQ(judge.score().text(), "1 of 1 notes, 100 %");
}

TEST(LiveListener, AFileThatIsNoRecordingStartsNothing)
{
    LiveListener listener;
    std::string error;
    EXPECT_FALSE(listener.startWav("/nonexistent/take.wav", error));
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
    EXPECT_FALSE(listener.running());
    EXPECT_TRUE(listener.take().empty());
}

/// Pitches every 10 ms from..to (ms after base) at a fractional key; 0 for silence.
std::vector<LiveHeard> pitchesAt(SteadyClock::time_point base, std::vector<std::tuple<int, int, double>> spans)
{
    std::vector<LiveHeard> out;
    for (const auto &[from, to, midi] : spans)
        for (int t = from; t < to; t += 10) {
            LiveHeard h;
            h.at = base + std::chrono::milliseconds(t);
            h.pitch.voiced = midi > 0;
            h.pitch.midi = midi;
            out.push_back(h);
        }
    return out;
}

// When the note a held song waits for began: a little ahead of the song counts from its
// start, a note begun long before only while it still sounds, and what is not the note
// (another key, out of tune, one stray pitch) never.
TEST(LiveListener, AHeldNoteIsHeardFromWhereItBegan)
{
    using std::chrono::milliseconds;
    const auto heldAt = SteadyClock::now();
    const struct {
        const char *name;
        std::vector<std::tuple<int, int, double>> heard; ///< from, to (ms from the hold), key
        std::vector<int> keys;
        std::optional<int> begins; ///< ms from the hold
    } cases[] = {
        {"in time, a little ahead of the song", {{-500, -40, 0}, {-40, 200, 62}}, {62}, -40},
        {"while the song holds", {{-500, 300, 0}, {300, 600, 62.1}}, {62}, 300},
        {"ahead by more than the tolerance and still sounding", {{-500, -300, 0}, {-300, 100, 62}}, {62}, 0},
        {"ahead by more than the tolerance and over", {{-500, -300, 0}, {-300, -100, 62}, {-100, 300, 0}}, {62}, {}},
        {"the same key's last note ending shortly before", {{-600, -50, 62}, {-50, 300, 0}}, {62}, {}},
        {"sliding up into tune", {{-500, 0, 0}, {0, 30, 61.4}, {30, 300, 62}}, {62}, 30},
        {"one stray pitch", {{-500, 50, 0}, {50, 60, 62}, {60, 300, 0}}, {62}, {}},
        {"another key", {{-500, 300, 64}}, {62}, {}},
        {"half a semitone off", {{-500, 300, 62.5}}, {62}, {}},
        {"any key of a chord", {{-500, 20, 0}, {20, 300, 66}}, {62, 66}, 20},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto begins = heldNoteStart(pitchesAt(heldAt, c.heard), c.keys, heldAt, milliseconds(80), 35.0, 2);
        ASSERT_EQ(begins.has_value(), c.begins.has_value());
        if (begins) {
            EXPECT_EQ(std::chrono::duration_cast<milliseconds>(*begins - heldAt).count(), *c.begins);
        }
    }
}

// While the song holds its clock stands: what is heard then is heard where the song stands.
TEST(LiveListener, TheSongClockStandsWhileTheSongHolds)
{
    SongClock clock;
    clock.anchor = SteadyClock::now();
    clock.anchorSongMs = 1000;
    clock.speedPercent = 50;
    const auto at = [&](int ms) { return clock.songMs(clock.anchor + std::chrono::milliseconds(ms)); };
    EXPECT_DOUBLE_EQ(at(400), 1200);
    clock.stands = true;
    EXPECT_DOUBLE_EQ(at(400), 1000);
    EXPECT_DOUBLE_EQ(at(5000), 1000);
    EXPECT_DOUBLE_EQ(at(-100), 950) << "what was heard before the hold keeps its time";
}

} // namespace
