// The judge on made-up heard-pitch streams: a note played in time, early, late, on the
// wrong hole, bent a quarter tone flat, chords, silence; the score and the tempo map.
#include "HarpModel.h"
#include "Judge.h"

#include <gtest/gtest.h>

namespace {

using namespace qorvina::listen;

/// A stream of heard pitches every 10 ms from 0 to totalMs: the pitch of the first segment
/// covering each time, unvoiced elsewhere.
struct Segment {
    double fromMs, toMs, midi;
};
std::vector<TimedPitch> stream(const std::vector<Segment> &segments, double totalMs = 2000)
{
    std::vector<TimedPitch> out;
    for (double t = 0; t < totalMs; t += 10) {
        TimedPitch p;
        p.ms = t;
        for (const Segment &s : segments)
            if (t >= s.fromMs && t < s.toMs) {
                p.pitch.voiced = true;
                p.pitch.midi = s.midi;
                p.pitch.confidence = 1;
                break;
            }
        out.push_back(p);
    }
    return out;
}

TEST(Judge, OneNoteAgainstWhatWasHeard)
{
    // The song wants key 62 (4 draw on a C harp) from 500 to 900 ms.
    const std::vector<JudgeNote> notes{{500, 900, 62}};
    struct Case {
        const char *name;
        std::vector<Segment> heard;
        Verdict verdict;
        int heardKey;
        double heardCents;
    } cases[] = {
        {"in time", {{500, 900, 62.0}}, Verdict::Right, 0, 0},
        {"60 ms early, released early", {{440, 840, 62.0}}, Verdict::Right, 0, 0},
        {"70 ms late", {{570, 970, 62.1}}, Verdict::Right, 0, 0},
        {"only in the tolerance before it", {{300, 450, 62.0}}, Verdict::Missed, 0, 0},
        {"held on from long before", {{0, 900, 62.0}}, Verdict::Right, 0, 0},
        {"an echo reaching into it", {{0, 520, 62.0}}, Verdict::Missed, 0, 0},
        {"wrong hole: 4 blow", {{500, 900, 60.0}}, Verdict::Wrong, 60, 0},
        {"bend a quarter tone flat", {{500, 900, 61.5}}, Verdict::Wrong, 62, -50},
        {"30 cents flat is still right", {{500, 900, 61.7}}, Verdict::Right, 0, 0},
        {"a semitone sharp", {{500, 900, 63.0}}, Verdict::Wrong, 63, 0},
        {"an octave up", {{500, 900, 74.0}}, Verdict::Wrong, 74, 0},
        {"a blip of the right pitch in a wrong note", {{500, 520, 62.0}, {520, 900, 64.0}},
         Verdict::Wrong, 64, 0},
        {"nothing", {}, Verdict::Missed, 0, 0},
        {"the song's note far away", {{1500, 1900, 62.0}}, Verdict::Missed, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const NoteJudgement j = judgeNote(notes, 0, stream(c.heard), JudgeSettings{});
        EXPECT_EQ(j.verdict, c.verdict) << verdictWord(j.verdict);
        if (c.verdict == Verdict::Wrong) {
            EXPECT_EQ(j.heardKey, c.heardKey);
            EXPECT_NEAR(j.heardCents, c.heardCents, 1.0);
        }
    }
}

TEST(Judge, EarlyAndLateNotesGetTheirOffsets)
{
    const std::vector<JudgeNote> notes{{500, 900, 62}, {1000, 1400, 64}, {1400, 1800, 64}};
    struct Case {
        const char *name;
        std::vector<Segment> heard;
        double first, second;
    } cases[] = {
        {"in time", {{500, 900, 62.0}, {1000, 1390, 64.0}}, 0, 0},
        {"40 ms early, 60 ms late", {{460, 860, 62.0}, {1060, 1390, 64.0}}, -40, 60},
        {"a slide through a wrong pitch first", {{500, 530, 61.0}, {530, 900, 62.0}, {1000, 1390, 64.0}}, 30, 0},
        {"held on from before the window", {{0, 900, 62.0}, {1000, 1390, 64.0}}, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto judged = judgeNotes(notes, stream(c.heard), JudgeSettings{});
        ASSERT_EQ(judged[0].verdict, Verdict::Right);
        ASSERT_EQ(judged[1].verdict, Verdict::Right);
        EXPECT_NEAR(judged[0].offsetMs, c.first, 10.0);
        EXPECT_NEAR(judged[1].offsetMs, c.second, 10.0);
    }
    // The median and the share within 50 ms of the right notes only.
    std::vector<NoteJudgement> judged(5);
    const double offsets[] = {-40, 60, 10, 0, 200};
    for (std::size_t i = 0; i < 4; ++i) {
        judged[i].verdict = Verdict::Right;
        judged[i].offsetMs = offsets[i];
    }
    judged[4].verdict = Verdict::Wrong;
    judged[4].offsetMs = offsets[4];
    const Timing t = timingOf(judged);
    EXPECT_EQ(t.counted, 4);
    EXPECT_DOUBLE_EQ(t.medianMs, 5.0);
    EXPECT_EQ(t.text(), "median +5 ms, 75 % within 50 ms");
    EXPECT_EQ(timingOf({}).text(), "");
    EXPECT_EQ(offsetText(-39.6), "-40ms");
    EXPECT_EQ(offsetText(0.2), "+0ms");
}

TEST(Judge, TolerancesComeFromTheSettings)
{
    const std::vector<JudgeNote> notes{{500, 900, 62}};
    const auto late = stream({{620, 1000, 62.0}});          // 120 ms late and running over
    const auto flat = stream({{500, 900, 61.55}});          // 45 cents flat
    EXPECT_EQ(judgeNote(notes, 0, late, {}).verdict, Verdict::Right);   // inside the note
    JudgeSettings wide;
    wide.toleranceCents = 50;
    EXPECT_EQ(judgeNote(notes, 0, flat, {}).verdict, Verdict::Wrong);
    EXPECT_EQ(judgeNote(notes, 0, flat, wide).verdict, Verdict::Right);
    // A short note played early: only a wide time tolerance reaches it.
    const std::vector<JudgeNote> shortNote{{500, 560, 62}};
    const auto early = stream({{330, 430, 62.0}});
    JudgeSettings tight;
    tight.toleranceMs = 40;
    JudgeSettings loose;
    loose.toleranceMs = 200;
    EXPECT_NE(judgeNote(shortNote, 0, early, tight).verdict, Verdict::Right);
    EXPECT_EQ(judgeNote(shortNote, 0, early, loose).verdict, Verdict::Right);
}

TEST(Judge, ChordsAndRunsOfNotes)
{
    // A chord 1-2-3 blow (60, 64, 67) then 4 draw (62), 4 draw again, then 5 blow (64).
    const std::vector<JudgeNote> notes{{0, 400, 60},   {0, 400, 64},    {0, 400, 67},
                                       {400, 800, 62}, {800, 1200, 62}, {1200, 1600, 64}};
    // The detector hears one pitch of the chord; the repeated 4 draw is one long breath.
    const auto heard = stream({{0, 380, 64.0}, {400, 1190, 62.0}, {1300, 1600, 65.0}});
    const auto judged = judgeNotes(notes, heard, JudgeSettings{});
    const Verdict want[] = {Verdict::Right, Verdict::Right, Verdict::Right,
                            Verdict::Right, Verdict::Right, Verdict::Wrong};
    for (std::size_t i = 0; i < notes.size(); ++i)
        EXPECT_EQ(judged[i].verdict, want[i]) << "note " << i;
    EXPECT_EQ(judged[5].heardKey, 65);
    const Score score = scoreOf(judged);
    EXPECT_EQ(score.right, 5);
    EXPECT_EQ(score.total, 6);
    EXPECT_EQ(score.text(), "5 of 6 notes, 83 %");
    EXPECT_EQ((Score{38, 42}).text(), "38 of 42 notes, 90 %");
    EXPECT_EQ((Score{0, 0}).text(), "0 of 0 notes, 0 %");
}

TEST(Judge, TheInputsDelayIsTakenOff)
{
    // Three notes heard 300 ms after they were played.
    const std::vector<JudgeNote> notes{{0, 200, 60}, {250, 450, 62}, {500, 700, 64}};
    const auto heard = stream({{300, 500, 60.0}, {550, 750, 62.0}, {800, 1000, 64.0}});
    JudgeSettings delayed;
    delayed.latencyMs = 300;
    EXPECT_EQ(scoreOf(judgeNotes(notes, heard, {})).right, 0);
    EXPECT_EQ(scoreOf(judgeNotes(notes, heard, delayed)).right, 3);
    EXPECT_DOUBLE_EQ(withoutDelay(heard, 300)[30].ms, 0.0);
}

TEST(Judge, TempoMapTurnsTicksIntoMilliseconds)
{
    // 480 ticks a beat: 120 BPM, then 60 BPM from tick 960.
    const TempoMap map({{960, 1000000}, {0, 500000}}, 480);
    EXPECT_DOUBLE_EQ(map.msAt(0), 0);
    EXPECT_DOUBLE_EQ(map.msAt(480), 500);
    EXPECT_DOUBLE_EQ(map.msAt(960), 1000);
    EXPECT_DOUBLE_EQ(map.msAt(1440), 2000);
    const TempoMap none({}, 96);
    EXPECT_DOUBLE_EQ(none.msAt(96), 500);
}

TEST(Judge, HeardPitchNamedOnTheChosenHarp)
{
    using namespace qorvina::harp;
    harpKey = 5;
    harpOctave = 5;
    harpTuning = Richter;
    buildTabTable();
    EXPECT_EQ(heardOnHarp(74), "4 Draw");
    EXPECT_EQ(heardOnHarp(73), "4' 1Bend");
    EXPECT_EQ(heardOnHarp(72), "+4 Blow");
    EXPECT_EQ(heardOnHarp(40), "E-2");

    // The right share by technique: +4 twice, 4, 4' and 4o; a note off the harp counts nowhere.
    const std::vector<JudgeNote> notes{{0, 1, 72}, {1, 2, 72}, {2, 3, 74}, {3, 4, 73}, {4, 5, 75}, {5, 6, 40}};
    std::vector<NoteJudgement> judged(notes.size());
    for (std::size_t i : {0, 2, 4, 5})
        judged[i].verdict = Verdict::Right;
    judged[1].verdict = Verdict::Wrong;
    EXPECT_EQ(techniqueShares(notes, judged), "blow 1 of 2, draw 1 of 1, bends 0 of 1, overblows 1 of 1");
    const std::vector<bool> done{true, true, false, false, false, false};
    EXPECT_EQ(techniqueShares(notes, judged, &done), "blow 1 of 2");
}

} // namespace
