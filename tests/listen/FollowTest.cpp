// Following a player's own tempo on made-up pitch streams: the notes heard in a stream, the
// alignment through a left-out note, a wrong hole and an extra note, and the tempo's bounds.
#include "Follow.h"

#include <gtest/gtest.h>

namespace {

using namespace qorvina::listen;

struct Segment {
    double fromMs, toMs, midi;
};
/// Heard pitches every 10 ms up to totalMs: the first segment covering each time, else unvoiced.
std::vector<TimedPitch> stream(const std::vector<Segment> &segments, double totalMs)
{
    std::vector<TimedPitch> out;
    for (double t = 0; t < totalMs; t += 10) {
        TimedPitch p;
        p.ms = t;
        for (const Segment &s : segments)
            if (t >= s.fromMs && t < s.toMs) {
                p.pitch.voiced = true;
                p.pitch.midi = s.midi;
                break;
            }
        out.push_back(p);
    }
    return out;
}

TEST(Follow, NotesHeardInAStream)
{
    const auto heard = stream({{100, 400, 60.0},
                               {400, 420, 61.0},    // a slide of 20 ms: no note
                               {420, 800, 62.0},
                               {800, 830, 62.6},    // the pitch wavering into the next key for 30 ms
                               {830, 1000, 62.0},
                               {1100, 1400, 62.0}}, // the same key again after a rest
                             1500);
    const std::vector<HeardNote> notes = heardNotes(heard, JudgeSettings{});
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[0].key, 60);
    EXPECT_NEAR(notes[0].startMs, 100, 10);
    EXPECT_EQ(notes[1].key, 62);
    EXPECT_NEAR(notes[1].startMs, 420, 10);
    EXPECT_NEAR(notes[1].endMs, 990, 10);
    EXPECT_EQ(notes[2].key, 62);
    EXPECT_NEAR(notes[2].startMs, 1100, 10);
}

/// Song notes of 400 ms every 500 ms.
std::vector<JudgeNote> song(const std::vector<int> &keys)
{
    std::vector<JudgeNote> out;
    for (std::size_t i = 0; i < keys.size(); ++i)
        out.push_back({500.0 * i, 500.0 * i + 400, keys[i]});
    return out;
}

TEST(Follow, APhraseThatComesBackIsMatchedWhereItWasPlayed)
{
    // The same four notes twice, played at half the song's tempo after a second of silence,
    // the second note of the first phrase left out: the first phrase's third note is not
    // taken for the second phrase's.
    const std::vector<int> keys{60, 62, 64, 65, 60, 62, 64, 65};
    std::vector<Segment> played;
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (i != 1)
            played.push_back({1000 + 1000.0 * i, 1000 + 1000.0 * i + 800, static_cast<double>(keys[i])});
    const FollowedTake f = followAndJudge(song(keys), stream(played, 9500), JudgeSettings{});
    ASSERT_EQ(f.judged.size(), keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(f.judged[i].verdict, i == 1 ? Verdict::Missed : Verdict::Right) << "note " << i;
    EXPECT_TRUE(f.extra.empty());
    EXPECT_NEAR(f.map.takeMs(2000), 5000, 30);
}

TEST(Follow, TheTempoStaysWithinItsBounds)
{
    // Played three times as fast as the song (beyond 200 %), then a stop of 10 s.
    const std::vector<int> keys{60, 62, 64, 65, 67, 69};
    std::vector<Segment> played;
    for (std::size_t i = 0; i < 4; ++i)
        played.push_back({500.0 * i / 3, 500.0 * i / 3 + 120, static_cast<double>(keys[i])});
    played.push_back({12000, 12300, 67});
    played.push_back({12500, 12800, 69});
    const FollowedTake f = followAndJudge(song(keys), stream(played, 13500), JudgeSettings{});
    double last = f.map.takeMs(0);
    for (double songMs = 100; songMs <= 3000; songMs += 100) {
        const double at = f.map.takeMs(songMs);
        EXPECT_GE(at - last, kFollowFastest * 100 - 1e-6) << songMs;
        EXPECT_LE(at - last, kFollowSlowest * 100 + 1e-6) << songMs;
        last = at;
    }
}

TEST(Follow, AMapThroughItsPoints)
{
    const TakeMap none;
    EXPECT_DOUBLE_EQ(none.takeMs(1234), 1234);
    const TakeMap one({{1000, 1500}});
    EXPECT_DOUBLE_EQ(one.takeMs(2000), 2500);
    const TakeMap two({{1000, 1500}, {2000, 3500}});
    EXPECT_DOUBLE_EQ(two.takeMs(1500), 2500);
    EXPECT_DOUBLE_EQ(two.takeMs(3000), 5500);   // straight on beyond the last
    EXPECT_DOUBLE_EQ(two.takeMs(0), -500);
}

} // namespace
