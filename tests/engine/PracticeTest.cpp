// Practice playback on the manual clock: the A-B loop and its joint, the speed that scales
// the song's tempo map, the speed trainer, the count-in and the metronome.
#include "EngineFixture.h"

#include <cmath>
#include <utility>

using namespace enginetest;

namespace {

class Practice : public PracticeEngineTest {
protected:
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

// Division 96 at 120 bpm: a tick lasts 500 / 96 ms, the loop 192..576 two seconds.
TEST_F(Practice, TheLoopJointEndsTheNotesChasesToTheStartAndGoesOnWithNoGap)
{
    load({tempoAt(0, 500000), program(0, 0, 0, 5), {0, 100, 0xB0, 0, 7, 90}, {0, 120, 0xE0, 0, 0, 80},
          note(0, 192, 0, 60), off(0, 288, 0, 60), program(0, 300, 0, 9), {0, 310, 0xB0, 0, 7, 40},
          note(0, 480, 0, 62), note(0, 576, 0, 64), off(0, 600, 0, 62), off(0, 700, 0, 64)});
    ASSERT_EQ(MIDISETLOOP(192, 576), ZX_OK);
    ASSERT_EQ(start(500000, 96, 0, 0), ZX_OK);
    run(1 + 1000 + 2000 * 2 + 500);
    const std::vector<Timed> expected = {
        {0, "c0 05"}, {521, "b0 07 5a"}, {625, "e0 00 50"},
        {1000, "90 3c 64"}, {1500, "80 3c 00"}, {1563, "c0 09"}, {1615, "b0 07 28"}, {2500, "90 3e 64"},
        // B: the sounding note ends, the start's program, controller and bend come back, and
        // the note at A sounds in the same millisecond.
        {3000, "80 3e 00"}, {3000, "c0 05"}, {3000, "b0 07 5a"}, {3000, "e0 00 50"}, {3000, "90 3c 64"},
        {3500, "80 3c 00"}, {3563, "c0 09"}, {3615, "b0 07 28"}, {4500, "90 3e 64"},
        {5000, "80 3e 00"}, {5000, "c0 05"}, {5000, "b0 07 5a"}, {5000, "e0 00 50"}, {5000, "90 3c 64"},
        {5500, "80 3c 00"}};
    EXPECT_EQ(timed(), expected) << "nothing at or after B (the note at 576, the end at 600) sounds";
    const auto posts = window.take();
    EXPECT_EQ(valuesOf(posts, MPN_LOOP), (std::vector<LPARAM>{2, 3}));
    for (LPARAM position : valuesOf(posts, MPN_POSITION))
        ASSERT_LT(position, 576);
    EXPECT_EQ(valuesOf(posts, MPN_END), std::vector<LPARAM>{});
    EXPECT_EQ(state().loop.pass, 3);

    // Stopping in the loop leaves nothing sounding; the next start begins a new count.
    EXPECT_EQ(MIDISTOPPLAY(0), 288);
    ASSERT_EQ(start(500000, 96, 200, 0), ZX_OK);
    EXPECT_EQ(state().loop.pass, 1);
}

struct TempoLoopCase {
    const char *name;
    int32_t loopStart;
    std::vector<double> noteTimes; ///< of the note at 288 on each pass, ms
};

class TempoLoop : public Practice, public ::testing::WithParamInterface<TempoLoopCase> {};

// The tempo halves the beat at 288; the loop ends at 480 and turns back into the slower part.
TEST_P(TempoLoop, TheTempoInForceAtTheStartComesBackAtEachReturn)
{
    const TempoLoopCase &c = GetParam();
    load({tempoAt(0, 500000), tempoAt(288, 250000), note(1, 96, 1, 60), off(1, 200, 1, 60),
          note(1, 288, 1, 64), off(1, 384, 1, 64), note(1, 900, 1, 67)});
    ASSERT_EQ(MIDISETLOOP(c.loopStart, 480), ZX_OK);
    ASSERT_EQ(start(500000, 96), ZX_OK);
    run(1 + 6000);
    MIDISTOPPLAY(0);
    const auto onsets = timesOf("91 40 64");
    ASSERT_GE(onsets.size(), c.noteTimes.size());
    EXPECT_EQ(std::vector<double>(onsets.begin(), onsets.begin() + c.noteTimes.size()), c.noteTimes) << c.name;
    std::vector<LPARAM> tempos; // each change once (A at 0 posts the start's tempo and its event's)
    for (LPARAM t : valuesOf(window.take(), MPN_TEMPO))
        if (tempos.empty() || tempos.back() != t)
            tempos.push_back(t);
    ASSERT_GE(tempos.size(), 4u);
    EXPECT_EQ(std::vector<LPARAM>(tempos.begin(), tempos.begin() + 4),
              (std::vector<LPARAM>{500000, 250000, 500000, 250000}))
        << c.name << ": the tempo of the start is posted at the return";
    EXPECT_TRUE(timesOf("91 43 64").empty());
}

INSTANTIATE_TEST_SUITE_P(Starts, TempoLoop, ::testing::Values(
    // 288 at 1500 ms, the end (480) 500 ms later; each pass 96..480 lasts 1000 + 500 ms.
    TempoLoopCase{"A after the song's first tempo", 96, {1500, 3000, 4500}},
    // From 0 each pass lasts 1500 + 500 ms; the tempo event at 0 is played again at A.
    TempoLoopCase{"A at the song's first tempo", 0, {1500, 3500, 5500}}),
    [](const auto &info) { return "case" + std::to_string(info.index); });

struct SpeedCase {
    int16_t speed;
};

class Speeds : public Practice, public ::testing::WithParamInterface<SpeedCase> {};

// The start's tempo (before the song's first tempo event) and both of the song's tempos
// are scaled; every pass falls on the millisecond nearest to the scaled tempo map.
TEST_P(Speeds, ScaleEveryTempoOfTheSongAndMpnTempoReportsTheTempoInForce)
{
    const int16_t speed = GetParam().speed;
    std::vector<Ev> song = {tempoAt(96, 400000), tempoAt(288, 750000)};
    for (int k = 0; k <= 24; ++k)
        song.push_back(note(1, k * 20, 1, 60, k == 24 ? 0 : 100));
    load(song);
    ASSERT_EQ(MIDISETSPEED(speed), ZX_OK);
    ASSERT_EQ(start(600000, 96), ZX_OK);
    playToEnd();
    // The unscaled tempo map: 600000 up to 96, 400000 up to 288, 750000 after.
    auto idealMs = [&](double tick) {
        const double us = std::min(tick, 96.0) * 600000 / 96 + std::clamp(tick - 96, 0.0, 192.0) * 400000 / 96 +
                          std::max(tick - 288, 0.0) * 750000 / 96;
        return us / 1000 * 100 / speed;
    };
    const auto posts = window.take();
    int checked = 0;
    for (const Post &p : posts)
        if (p.code == MPN_POSITION) {
            ASSERT_LE(std::fabs((p.at - (startMs() + 1)) - idealMs(p.value)), 0.5) << "tick " << p.value;
            ++checked;
        }
    EXPECT_GE(checked, 24);
    const auto scaled = [&](int64_t tempo) { return static_cast<LPARAM>((tempo * 100 + speed / 2) / speed); };
    EXPECT_EQ(valuesOf(posts, MPN_TEMPO), (std::vector<LPARAM>{scaled(400000), scaled(750000)}));
    EXPECT_EQ(state().pace.tempo, 750000) << "the song's own tempo is kept unscaled";
}

INSTANTIATE_TEST_SUITE_P(Percent, Speeds, ::testing::Values(SpeedCase{25}, SpeedCase{50}, SpeedCase{75},
                                                            SpeedCase{100}, SpeedCase{150}, SpeedCase{200}),
                         [](const auto &info) { return "speed" + std::to_string(info.param.speed); });

TEST_F(Practice, ASpeedChangedWhilePlayingTakesEffectAtTheNextStepWithoutAJump)
{
    load({note(1, 0, 0, 60), off(1, 150, 0, 60)});
    ASSERT_EQ(start(500000, 120), ZX_OK);
    mmAdvanceClock(1000); // position 0; the step to 30 (125 ms) is already waited for
    window.take();
    ASSERT_EQ(MIDISETSPEED(50), ZX_OK);
    EXPECT_EQ(valuesOf(window.take(), MPN_TEMPO), (std::vector<LPARAM>{1000000})) << "posted at once";
    run(500);
    ASSERT_EQ(MIDISETSPEED(200), ZX_OK);
    playToEnd();
    std::vector<uint32_t> at;
    std::vector<LPARAM> ticks;
    for (const Post &p : window.take())
        if (p.code == MPN_POSITION) {
            at.push_back(p.at - (startMs() + 1));
            ticks.push_back(p.value);
        }
    EXPECT_EQ(ticks, (std::vector<LPARAM>{30, 60, 90, 120, 150}));
    // 30 at 125, then 250 ms steps; the step waited for when 200 % came (to 90) is kept,
    // then 62.5 ms steps.
    EXPECT_EQ(at, (std::vector<uint32_t>{125, 375, 625, 688, 750}));
}

TEST_F(Practice, TheTrainerRaisesTheSpeedAtEachReturnUpToItsTarget)
{
    load({note(1, 0, 1, 60), off(1, 90, 1, 60), note(1, 200, 1, 70)});
    ASSERT_EQ(MIDISETLOOP(0, 96), ZX_OK);
    ASSERT_EQ(MIDISETSPEED(60), ZX_OK);
    ASSERT_EQ(MIDISETSPEEDSTEP(15, 100), ZX_OK);
    ASSERT_EQ(start(500000, 96), ZX_OK);
    run(1 + 4500);
    MIDISTOPPLAY(0);
    // A pass of 96 ticks lasts 500 ms at 100 %: 833.3, 666.7, 555.6, then 500 ms.
    const auto onsets = timesOf("91 3c 64");
    ASSERT_GE(onsets.size(), 7u);
    const double ideal[] = {0, 833.33, 1500, 2055.56, 2555.56, 3055.56, 3555.56};
    for (int k = 0; k < 7; ++k)
        EXPECT_LE(std::fabs(onsets[k] - ideal[k]), 0.5) << "pass " << k + 1;
    const auto posts = window.take();
    EXPECT_EQ(valuesOf(posts, MPN_SPEED), (std::vector<LPARAM>{75, 90, 100})) << "the ceiling holds";
    const auto passes = valuesOf(posts, MPN_LOOP);
    ASSERT_GE(passes.size(), 6u);
    EXPECT_EQ(std::vector<LPARAM>(passes.begin(), passes.begin() + 6), (std::vector<LPARAM>{2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(state().pace.speed, 100);
    EXPECT_TRUE(timesOf("91 46 64").empty());
}

struct CountInCase {
    const char *name;
    int16_t beats;
    int16_t beatsPerBar;
    int32_t beatTicks;
    int16_t speed;
    int32_t songTempo; ///< of a tempo event at the start tick; 0 none
    double beatMs;
};

class CountIn : public Practice, public ::testing::WithParamInterface<CountInCase> {};

TEST_P(CountIn, ClicksEachBeatAndTheSongFollowsTheLastClickByOneBeat)
{
    const CountInCase &c = GetParam();
    std::vector<Ev> song = {program(1, 0, 1, 3), note(1, 96, 1, 60), off(1, 200, 1, 60)};
    if (c.songTempo)
        song.push_back(tempoAt(96, c.songTempo));
    load(song);
    ASSERT_EQ(MIDISETSPEED(c.speed), ZX_OK);
    ASSERT_EQ(MIDISETCOUNTIN(c.beats, c.beatsPerBar, c.beatTicks), ZX_OK);
    ASSERT_EQ(start(500000, 96, 96), ZX_OK);
    run(1 + static_cast<int>(std::round(c.beats * c.beatMs)));
    std::vector<Timed> expected = {{-1, "c1 03"}};
    for (int k = 0; k < c.beats; ++k) {
        const double at = std::round(k * c.beatMs);
        if (k > 0)
            expected.push_back({at, (k - 1) % c.beatsPerBar == 0 ? "89 4c 00" : "89 4d 00"});
        expected.push_back({at, k % c.beatsPerBar == 0 ? "99 4c 64" : "99 4d 64"});
    }
    const double song0 = std::round(c.beats * c.beatMs);
    expected.push_back({song0, (c.beats - 1) % c.beatsPerBar == 0 ? "89 4c 00" : "89 4d 00"});
    expected.push_back({song0, "91 3c 64"});
    EXPECT_EQ(timed(), expected) << c.name;
    const auto posts = window.take();
    std::vector<LPARAM> clicks;
    for (int k = 1; k <= c.beats; ++k)
        clicks.push_back(k);
    EXPECT_EQ(valuesOf(posts, MPN_COUNTIN), clicks);
    const auto positions = valuesOf(posts, MPN_POSITION);
    ASSERT_FALSE(positions.empty());
    EXPECT_EQ(positions.front(), 96) << "the position stands at the start during the count-in";
}

INSTANTIATE_TEST_SUITE_P(Meters, CountIn, ::testing::Values(
    CountInCase{"one bar of 4/4", 4, 4, 96, 100, 0, 500},
    CountInCase{"two bars of 3/4", 6, 3, 96, 100, 0, 500},
    CountInCase{"one bar of 6/8 in dotted quarters", 2, 2, 144, 100, 0, 750},
    CountInCase{"4/4 at 75 %", 4, 4, 96, 75, 0, 500 / 0.75},
    CountInCase{"the song's tempo at the start tick counts", 4, 4, 96, 100, 300000, 300}),
    [](const auto &info) { return "case" + std::to_string(info.index); });

TEST_F(Practice, TheMetronomeClicksEveryBeatAndFollowsTheTimeSignature)
{
    // 4/4 for one bar, then 3/4, then 6/8 counted in dotted quarters (two beats of 144).
    const int32_t meters[] = {0, 4, 96, 384, 3, 96, 960, 2, 144};
    ASSERT_EQ(MIDISETMETERS(3, meters), ZX_OK);
    ASSERT_EQ(MIDISETMETRONOME(1), ZX_OK);
    load({note(1, 0, 1, 60), off(1, 50, 1, 60), off(1, 1300, 1, 60)});
    ASSERT_EQ(start(500000, 96), ZX_OK);
    playToEnd();
    std::vector<std::pair<int, bool>> expected = {{0, true},   {96, false},  {192, false}, {288, false},
                                                  {384, true}, {480, false}, {576, false}, {672, true},
                                                  {768, false}, {864, false}, {960, true}, {1104, false},
                                                  {1248, true}};
    std::vector<std::pair<int, bool>> clicks;
    for (const Timed &t : timed())
        if (t.msg.rfind("99 ", 0) == 0) {
            // Every click falls on its beat's millisecond.
            const int tick = static_cast<int>(std::lround(t.ms * 96 / 500));
            EXPECT_LE(std::fabs(t.ms - tick * 500.0 / 96), 0.5);
            clicks.push_back({tick, t.msg == "99 4c 64"});
        }
    EXPECT_EQ(clicks, expected);
    const auto all = timed();
    EXPECT_EQ(all.back().msg, "89 4c 00") << "the last click ends with the song";
}

TEST_F(Practice, TheMetronomeFollowsTheLoopAndTheSongsOwnChannelIsUntouched)
{
    ASSERT_EQ(MIDISETMETRONOME(1), ZX_OK);
    ASSERT_EQ(MIDISETCLICKS(15, 37, 42, 90), ZX_OK);
    load({note(1, 0, 1, 60), off(1, 90, 1, 60), off(1, 2000, 1, 60)});
    ASSERT_EQ(MIDISETLOOP(48, 240), ZX_OK); // from the middle of a beat to the middle of the third
    ASSERT_EQ(start(500000, 96), ZX_OK);
    run(1 + 1000 + 1000 + 500);
    MIDISTOPPLAY(0);
    std::vector<Timed> clicks;
    for (const Timed &t : timed())
        if (t.msg.rfind("9f ", 0) == 0)
            clicks.push_back(t);
    // Beats 0, 96 and 192 at 0, 500 and 1000 ms; B (240) at 1250, and from A (48) the
    // first beat is 96, 250 ms later; each pass lasts 1000 ms.
    const std::vector<Timed> expected = {{0, "9f 25 5a"},    {500, "9f 2a 5a"},  {1000, "9f 2a 5a"},
                                         {1500, "9f 2a 5a"}, {2000, "9f 2a 5a"}, {2500, "9f 2a 5a"}};
    EXPECT_EQ(clicks, expected);
}

TEST_F(Practice, RefusedValuesLeaveTheSettingsAsTheyWere)
{
    ASSERT_EQ(MIDISETLOOP(96, 480), ZX_OK);
    const std::pair<int32_t, int32_t> badLoops[] = {{480, 96}, {96, 96}, {-5, 96}, {-1, 96}, {96, -1}};
    for (const auto &[a, b] : badLoops) {
        EXPECT_EQ(MIDISETLOOP(a, b), ZX_ERR_RANGE) << a << ".." << b;
        EXPECT_EQ(state().loop.start, 96);
        EXPECT_EQ(state().loop.end, 480);
    }
    ASSERT_EQ(MIDISETSPEED(80), ZX_OK);
    for (int16_t bad : {24, 201, 0, -100})
        EXPECT_EQ(MIDISETSPEED(bad), ZX_ERR_RANGE) << bad;
    EXPECT_EQ(state().pace.speed, 80);
    EXPECT_EQ(MIDISETSPEEDSTEP(5, 201), ZX_ERR_RANGE);
    EXPECT_EQ(MIDISETSPEEDSTEP(176, 100), ZX_ERR_RANGE);
    EXPECT_EQ(MIDISETCOUNTIN(-1, 4, 96), ZX_ERR_RANGE);
    EXPECT_EQ(MIDISETCOUNTIN(65, 4, 96), ZX_ERR_RANGE);
    EXPECT_EQ(MIDISETCOUNTIN(4, 4, 0), ZX_ERR_RANGE);
    EXPECT_EQ(MIDISETCLICKS(9, 128, 77, 100), ZX_ERR_RANGE);
    EXPECT_EQ(MIDISETCLICKS(9, 76, 77, 0), ZX_ERR_RANGE);
    EXPECT_EQ(state().clicks.accentKey, ZX_CLICK_ACCENT);
    const int32_t backwards[] = {0, 4, 96, 0, 3, 96};
    const int32_t zeroBeat[] = {0, 4, 0};
    EXPECT_EQ(MIDISETMETERS(1, zeroBeat), ZX_ERR_RANGE);
    EXPECT_EQ(MIDISETMETERS(2, backwards), ZX_ERR_RANGE);
    EXPECT_EQ(MIDISETMETERS(ZX_MAX_METERS + 1, backwards), ZX_ERR_RANGE);
    EXPECT_EQ(state().clicks.meterCount, 0);
    EXPECT_EQ(MIDISETLOOP(-1, -1), ZX_OK);
    EXPECT_EQ(state().loop.end, -1);
}

TEST_F(Practice, PlaybackFromAfterTheLoopPlaysOnAndALoopPastTheSongsEndHoldsItsSilence)
{
    load({note(1, 0, 1, 60), off(1, 96, 1, 60), note(1, 480, 1, 62), off(1, 576, 1, 62)});
    ASSERT_EQ(MIDISETLOOP(0, 192), ZX_OK);
    ASSERT_EQ(start(500000, 96, 300), ZX_OK);
    playToEnd();
    EXPECT_EQ(valuesOf(window.take(), MPN_END), (std::vector<LPARAM>{576}));
    EXPECT_TRUE(timesOf("91 3c 64").empty());

    // B beyond the last event: the passes go on through the silence to B and back.
    std::remove(capture.c_str());
    ASSERT_EQ(MIDISETLOOP(480, 960), ZX_OK);
    ASSERT_EQ(start(500000, 96, 480), ZX_OK);
    run(1 + 5000 + 100);
    EXPECT_TRUE(MIDIISPLAYING());
    auto onsets = timesOf("91 3e 64");
    ASSERT_EQ(onsets.size(), 3u);
    EXPECT_EQ(onsets[1] - onsets[0], 2500);
    EXPECT_EQ(onsets[2] - onsets[0], 5000);
    EXPECT_EQ(valuesOf(window.take(), MPN_END), std::vector<LPARAM>{});
}

} // namespace
