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
    /// Milliseconds of a wait longer than the timer's largest period still to come after the
    /// pending event: the passes in between only set the next step.
    int64_t waitLeft = 0;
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

    // ---- Practice: loop, speed, count-in and metronome ----
    int16_t speed = 100;             ///< percent of the song's tempo map (25..200)
    int16_t speedStep = 0;           ///< percent added at each return to the loop's start; 0 none
    int16_t speedTarget = 100;       ///< the speed that the steps do not pass
    /// The tempo the last MIDISTARTPLAY (or MIDISETTEMPO) gave: in force where no tempo
    /// event of the song comes before a loop's start.
    int32_t baseTempo = 500000;
    int32_t loopStart = -1;          ///< ticks; -1 with loopEnd -1: no loop
    int32_t loopEnd = -1;            ///< ticks, after loopStart; nothing at or after it sounds
    int32_t loopPass = 1;            ///< passes through the loop, counting the first
    int16_t countInBeats = 0;        ///< clicks before each start; 0 none
    int16_t countInBar = 4;          ///< beats per bar of the count-in (the first is accented)
    int32_t countInTicks = 0;        ///< length of a count-in beat in ticks
    int16_t countInLeft = 0;         ///< clicks of this start still to come
    int16_t countInDone = 0;         ///< clicks of this start already played
    int32_t countInTempo = 500000;   ///< the song's tempo at the start position
    uint16_t metronome = 0;          ///< 1: a click on every beat while the song plays
    int32_t nextClick = -1;          ///< tick of the next metronome beat; -1 none
    uint16_t nextClickAccent = 0;    ///< the next beat begins a bar
    uint16_t clickChannel = 9;
    uint16_t accentKey = 76;         ///< high wood block: first beat of a bar
    uint16_t beatKey = 77;           ///< low wood block: the other beats
    uint16_t clickVelocity = 100;
    int16_t clickSounding = -1;      ///< key of the click note still on; -1 none
    struct Meter {
        int32_t time;                ///< tick at which this time signature begins
        int32_t beatsPerBar;
        int32_t beatTicks;
    };
    static constexpr int kMaxMeters = ZX_MAX_METERS;
    Meter meters[kMaxMeters] = {};   ///< the song's time signatures, in time order
    int16_t meterCount = 0;          ///< none: 4/4 in quarter notes throughout

    // ---- Practice: wait for the player ----
    uint16_t waitMode = 0;           ///< 1: a pass holds at each note-on of the monitored slot
    /// The note-on of the monitored slot (its index there) the song holds at: no timer event
    /// is pending and the position stands at its tick until MIDIRELEASEWAIT; -1 not holding.
    int16_t heldIndex = -1;
    uint16_t waitPassed = 0;         ///< 1: the next pass plays the released tick without holding
    uint16_t pedalsLifted = 0;       ///< 1: the hold lifted the pedals; the pass that goes on puts them back
};

PlayerState &player();

} // namespace zentrax::detail
