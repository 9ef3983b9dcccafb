// Position and timing: how long each step of the song waits, carried to the microsecond
// through the steps, and the timer events that wait it.
#include "Engine.h"

#include <mmsystem.h>

#include <algorithm>

namespace zentrax::detail {

namespace {

/// The unit of the waits: 1 / (division × 1000 × speed) ms, so that a step of the scaled
/// tempo map is an exact number of units whatever the speed.
int64_t waitUnit(const PlayerState &p)
{
    return static_cast<int64_t>(p.division) * 1000 * p.pace.speed;
}

/// Half a millisecond: the passes fall on the millisecond nearest to the tempo map's time.
int64_t halfMillisecond(const PlayerState &p)
{
    return waitUnit(p) / 2;
}

} // namespace

/// Anchored afresh periodMin from now, with half a millisecond carried, so the passes fall on
/// the nearest millisecond; or sooner by earlierMs: the pass then counts as that late and what
/// follows comes that much sooner.
int16_t setFirstPass(PlayerState &p, uint32_t earlierMs)
{
    Timing &t = p.timing;
    t.nextDueTime = timeGetTime() + t.periodMin - earlierMs;
    t.dueRemainder = halfMillisecond(p);
    t.waitLeft = 0;
    t.timerId = timeSetEvent(t.periodMin, 5u * t.periodMin, MIDIINTTIMERHANDLER, 0, TIME_ONESHOT);
    if (t.timerId == 0) {
        stopSequence();
        return ZX_ERR_TIMER;
    }
    return ZX_OK;
}

/// The rest of a millisecond is carried to the next wait.
int64_t waitFor(PlayerState &p, int64_t ticks, int32_t tempo)
{
    Timing &t = p.timing;
    t.lateness = (timeGetTime() - t.nextDueTime + 60000u) % 60000u;
    // 64 bits: slow tempos with fine divisions pass 32. Only a count-in beat of billions of
    // ticks at a start's tempo beyond a file's passes 64: a wait beyond any clock.
    const int64_t unit = waitUnit(p);
    int64_t exact = 0;
    if (__builtin_mul_overflow(static_cast<int64_t>(tempo) * 100, ticks, &exact) ||
        __builtin_add_overflow(exact, t.dueRemainder, &exact))
        exact = INT64_MAX;
    const int64_t stepMs = exact / unit;
    t.dueRemainder = exact - stepMs * unit;
    const int64_t delay = stepMs - static_cast<int64_t>(t.lateness);
    // Modulo 2^32 as timeGetTime() itself: a wait split into steps lands on it all the same.
    t.nextDueTime = timeGetTime() + static_cast<uint32_t>(delay);
    return delay;
}

/// A wait longer than the timer's largest period is waited in steps of that period, the rest
/// kept in waitLeft. A timer that cannot be set ends the playback.
void setNextEvent(PlayerState &p, int64_t ms)
{
    Timing &t = p.timing;
    const int64_t step = std::clamp<int64_t>(ms, t.periodMin, std::max(t.periodMin, t.periodMax));
    t.waitLeft = std::max<int64_t>(0, ms - step);
    t.timerId = timeSetEvent(static_cast<uint32_t>(step), t.periodMin, MIDIINTTIMERHANDLER, 0, TIME_ONESHOT);
    if (t.timerId == 0) {
        midiOutClose(p.outHandle);
        p.outHandle = 0;
        p.playing = 0;
        t.waitLeft = 0;
        timeEndPeriod(t.periodMin);
    }
}

} // namespace zentrax::detail
