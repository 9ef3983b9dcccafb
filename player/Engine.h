// Internal view of the playback engine's state, for the engine and its tests.
#pragma once

#include "zentrax.h"

#include <mmsystem.h>

#include <cstdint>

namespace zentrax::detail {

/// The one player state of the process, guarded by playerMutex().
struct PlayerState {
    int32_t tempo = 500000;          ///< microseconds per quarter note
    int16_t division = 200;          ///< ticks per quarter note
    int16_t monitoredTrack = -1;     ///< slot whose notes are reported, solo/mute target; -1 none
    uint16_t playing = 0;
    uint16_t outputSuspended = 0;    ///< while 1 a pass sends nothing
    int32_t advance = 0;             ///< ticks the position moves at the next pass
    uint32_t nextDueTime = 0;        ///< timeGetTime() milliseconds at which the next pass is due
    /// The part of a millisecond that the steps so far have not waited, in units of
    /// 1 / (division × 1000) ms: carried into the next step so that the passes follow the
    /// tempo map exactly instead of losing the fraction of every step.
    int64_t dueRemainder = 0;
    uint32_t lateness = 0;           ///< of the last wait worked out, in milliseconds
    ZX_HWND notifyWindow = 0;
    uint16_t timerId = 0;            ///< the pending one-shot event; 0 none
    HMIDIOUT outHandle = 0;
    int16_t deviceId = 0;            ///< -1 is the MIDI mapper
    int32_t position = 0;            ///< ticks
    uint16_t cursor[ZX_TRACK_SLOTS] = {};
    int32_t nextTime[ZX_TRACK_SLOTS] = {};  ///< tick of the event at cursor, -1 exhausted
    int16_t trackCount = 0;
    uint16_t playMode = PLAY_ALL;
    uint16_t periodMax = 0;
    uint16_t periodMin = 0;          ///< timer period, first delay and shortest delay (ms)
};

PlayerState &player();

} // namespace zentrax::detail
