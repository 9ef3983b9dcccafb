// Follow Me's accompanist on its own time line: a song of one note a beat played with a
// player who is slower, faster, beyond the bounds, or stops and goes on.
#include "TempoFollower.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using namespace qorvina::listen;

constexpr double kBeat = 500.0;

/// The song: 60 notes, one a beat, keys going round 60 62 64 65.
std::vector<JudgeNote> song()
{
    std::vector<JudgeNote> out;
    for (int i = 0; i < 60; ++i)
        out.push_back({kBeat * i, kBeat * i + 400, 60 + (i % 4 == 3 ? 5 : 2 * (i % 4))});
    return out;
}

/// Plays the song in steps of 10 ms with the player beginning note i at playerAt(i) (negative:
/// never), the song's position following the follower's speed. What the follower did.
struct Played {
    std::vector<double> speeds;    ///< each beat of real time
    double mostStepPerBeat = 0.0;  ///< the largest change from one song beat to the next
    double songMsAtEnd = 0.0;
    bool stopped = false;
};
Played play(const std::function<double(int)> &playerAt, double untilMs)
{
    const std::vector<JudgeNote> notes = song();
    TempoFollower f(notes, kBeat, 100.0);
    Played r;
    double songMs = 0.0, lastBeatSpeed = 100.0, nextBeatSong = kBeat;
    int next = 0;
    for (double t = 0; t < untilMs; t += 10) {
        while (next < static_cast<int>(notes.size()) && playerAt(next) >= 0 && playerAt(next) <= t) {
            f.heard(playerAt(next), songMs, notes[static_cast<std::size_t>(next)].key);
            ++next;
        }
        const double speed = f.update(t, songMs);
        songMs += 10 * speed / 100.0;
        if (songMs >= nextBeatSong) {
            r.mostStepPerBeat = std::max(r.mostStepPerBeat, std::fabs(speed - lastBeatSpeed));
            lastBeatSpeed = speed;
            nextBeatSong += kBeat;
        }
        if (std::fmod(t, kBeat) == 0)
            r.speeds.push_back(speed);
        r.stopped = f.playerStopped(t);
    }
    r.songMsAtEnd = songMs;
    return r;
}

TEST(TempoFollower, TheSongTakesUpThePlayersTempoSmoothly)
{
    struct Case {
        const char *name;
        double playerPercent;
        double wantSpeed;
    } cases[] = {
        {"10 % slow", 90, 90},
        {"15 % fast", 115, 115},
        {"three times too fast: the song's most", 300, 200},
        {"far too slow: the song's least", 15, 25},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const double beat = kBeat * 100.0 / c.playerPercent;
        const Played r = play([&](int i) { return beat * i; }, 59 * beat);
        EXPECT_NEAR(r.speeds.back(), c.wantSpeed, 3.0);
        EXPECT_LE(r.mostStepPerBeat, 4.5) << "no jumps: a few percent a beat";
        EXPECT_FALSE(r.stopped);
    }
    // 10 % slow: the song ends up with the player, not ahead of them.
    const double beat = kBeat / 0.9;
    const Played r = play([&](int i) { return beat * i; }, 30 * beat);
    EXPECT_NEAR(r.songMsAtEnd, 30 * kBeat, kBeat / 2);
}

TEST(TempoFollower, APlayerWhoStopsIsWaitedForAndFollowedAgain)
{
    const std::vector<JudgeNote> notes = song();
    TempoFollower f(notes, kBeat, 100.0);
    // Ten notes at 90 %, then nothing for 3 s.
    const double beat = kBeat / 0.9;
    double songMs = 0.0;
    for (int i = 0; i < 10; ++i) {
        f.heard(beat * i, songMs, notes[static_cast<std::size_t>(i)].key);
        for (int step = 0; step < 10; ++step)
            songMs += beat / 10 * f.update(beat * i + step * beat / 10, songMs) / 100.0;
    }
    const double lastAt = beat * 9;
    EXPECT_FALSE(f.playerStopped(lastAt + 1.5 * beat));
    EXPECT_TRUE(f.playerStopped(lastAt + 2.5 * beat));
    // The song held at note 10 (5000 ms); the player goes on from there 3 s later at the same tempo.
    f.restart(lastAt + 3000, 5000);
    f.heard(lastAt + 3000, 5000, notes[10].key);
    EXPECT_FALSE(f.playerStopped(lastAt + 3000 + beat));
    f.heard(lastAt + 3000 + beat, 5000 + kBeat, notes[11].key);
    ASSERT_TRUE(f.playerPercent());
    EXPECT_NEAR(*f.playerPercent(), 90, 2.0) << "the pause is no part of their tempo";
    // A wrong note or one far from where the song is changes nothing.
    f.heard(lastAt + 3000 + 1.5 * beat, 5000 + 1.5 * kBeat, 71);
    f.heard(lastAt + 3000 + 1.6 * beat, 5000 + 1.6 * kBeat, notes[30].key == notes[12].key ? 99 : notes[30].key);
    EXPECT_NEAR(*f.playerPercent(), 90, 2.0);
}

} // namespace
