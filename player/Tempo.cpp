// Tempo and speed: the tempo in force, the practice speed that scales it and the steps of the
// speed trainer, and what the window hears of them.
#include "Engine.h"
#include "TrackStore.h"

#include <algorithm>
#include <mutex>

namespace zentrax::detail {

namespace {

/// The slowest tempo a file can hold (three bytes of microseconds, 16.8 s a quarter).
constexpr int32_t kTempoMax = 0xFFFFFF;

/// The tempo in force: the song's tempo scaled by the speed, rounded; one too slow for the
/// posted value (a start's tempo beyond a file's, slowed down) is posted as the slowest that fits.
int32_t tempoInForce(const PlayerState &p, int32_t tempo)
{
    const int64_t scaled = (static_cast<int64_t>(tempo) * 100 + p.pace.speed / 2) / p.pace.speed;
    return static_cast<int32_t>(std::min<int64_t>(scaled, INT32_MAX));
}

} // namespace

/// A tempo of 0 (or less) still moves the song on in time instead of leaving every wait
/// behind the clock.
int32_t saneTempo(int32_t tempo) { return std::max<int32_t>(tempo, ZX_TEMPO_MIN); }

bool isTempo(const TrackEvent &e)
{
    return e.channel == ZX_TEMPO_MARK && e.status == ZX_TEMPO_MARK;
}

int32_t tempoOf(const TrackEvent &e)
{
    return saneTempo(static_cast<int32_t>((static_cast<uint32_t>(e.data1) << 16) | e.data2));
}

void postTempo(const PlayerState &p)
{
    notify(p.notifyWindow, MPN_TEMPO, tempoInForce(p, p.pace.tempo));
}

/// The part of a millisecond already counted is in units of the old speed.
void changeSpeed(PlayerState &p, int16_t percent)
{
    p.timing.dueRemainder = p.timing.dueRemainder * percent / p.pace.speed;
    p.pace.speed = percent;
}

void stepUpSpeed(PlayerState &p)
{
    Pace &pace = p.pace;
    if (pace.speedStep > 0 && pace.speed < pace.speedTarget) {
        changeSpeed(p, static_cast<int16_t>(std::min(pace.speed + pace.speedStep, static_cast<int>(pace.speedTarget))));
        notify(p.notifyWindow, MPN_SPEED, pace.speed);
        postTempo(p);
    }
}

} // namespace zentrax::detail

using namespace zentrax::detail;

extern "C" {

int16_t MIDISETTEMPO(int32_t tempo)
{
    std::lock_guard lock(playerMutex());
    // No file holds a slower tempo, and beyond it the tempo scaled to the lowest speed would
    // not fit the posted value.
    player().pace.tempo = std::clamp<int32_t>(tempo, ZX_TEMPO_MIN, kTempoMax);
    player().pace.baseTempo = player().pace.tempo;
    return ZX_OK;
}

int16_t MIDISETSPEED(int16_t percent)
{
    std::lock_guard lock(playerMutex());
    PlayerState &p = player();
    if (percent < ZX_SPEED_MIN || percent > ZX_SPEED_MAX)
        return ZX_ERR_RANGE;
    if (percent != p.pace.speed) {
        changeSpeed(p, percent);
        postTempo(p);
    }
    return ZX_OK;
}

int16_t MIDISETSPEEDSTEP(int16_t step, int16_t target)
{
    std::lock_guard lock(playerMutex());
    PlayerState &p = player();
    if (step < 0 || step > ZX_SPEED_MAX - ZX_SPEED_MIN || target < ZX_SPEED_MIN || target > ZX_SPEED_MAX)
        return ZX_ERR_RANGE;
    p.pace.speedStep = step;
    p.pace.speedTarget = target;
    return ZX_OK;
}

} // extern "C"
