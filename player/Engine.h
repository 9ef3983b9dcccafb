// Internal view of the playback engine, for the engine's parts and its tests: the one player
// state, in one part for each thing the player does, and the functions the parts call in one
// another. Each part lives in a file of its own:
//   Engine.cpp  the start, the stop, the seek, the chase and what sounds (play mode, device)
//   Pass.cpp    the timer pass: its steps in their order
//   Timing.cpp  position and timing: the waits and the timer events
//   Tempo.cpp   tempo and speed
//   Loop.cpp    the loop and its return to the start
//   Clicks.cpp  the count-in and the metronome
//   Wait.cpp    waiting for the player: the hold and its release
#pragma once

#include "zentrax.h"

#include <WindowRegistry.h>
#include <mmsystem.h>

#include <cstdint>

namespace zentrax::detail {

/// Position and timing: where the song stands, what each slot plays next and when the next
/// pass is due. Waits are worked out in 64 bits and narrowed only for the timer call, whose
/// delay is at most the timer's largest period; nextDueTime counts as timeGetTime() does,
/// modulo 2^32.
struct Timing {
    int32_t position = 0;            ///< ticks
    int32_t advance = 0;             ///< ticks the position moves at the next pass
    uint16_t cursor[ZX_TRACK_SLOTS] = {};
    int32_t nextTime[ZX_TRACK_SLOTS] = {};  ///< tick of the event at cursor, -1 exhausted
    uint32_t nextDueTime = 0;        ///< timeGetTime() milliseconds at which the next pass is due
    /// The part of a millisecond that the steps so far have not waited, in units of
    /// 1 / (division × 1000 × speed) ms: carried into the next step so that the passes follow
    /// the tempo map exactly instead of losing the fraction of every step.
    int64_t dueRemainder = 0;
    uint32_t lateness = 0;           ///< of the last wait worked out, in milliseconds
    /// Milliseconds of a wait longer than the timer's largest period still to come after the
    /// pending event: the passes in between only set the next step.
    int64_t waitLeft = 0;
    uint16_t timerId = 0;            ///< the pending one-shot event; 0 none
    uint16_t periodMax = 0;
    uint16_t periodMin = 0;          ///< timer period, first delay and shortest delay (ms)
};

/// Tempo and speed: the song's tempo in force and the practice speed that scales it.
struct Pace {
    int32_t tempo = 500000;          ///< microseconds per quarter note
    /// The tempo the last MIDISTARTPLAY (or MIDISETTEMPO) gave: in force where no tempo
    /// event of the song comes before a loop's start.
    int32_t baseTempo = 500000;
    int16_t speed = 100;             ///< percent of the song's tempo map (25..200)
    int16_t speedStep = 0;           ///< percent added at each return to the loop's start; 0 none
    int16_t speedTarget = 100;       ///< the speed that the steps do not pass
};

/// The loop: -1 and -1 when none is set.
struct Loop {
    int32_t start = -1;              ///< ticks
    int32_t end = -1;                ///< ticks, after start; nothing at or after it sounds
    int32_t pass = 1;                ///< passes through the loop, counting the first
};

/// Clicks: the count-in before each start and the metronome on the song's beats.
struct Clicks {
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
};

/// Waiting for the player: the song holds at each note-on of the monitored slot.
struct Wait {
    uint16_t waitMode = 0;           ///< 1: a pass holds at each note-on of the monitored slot
    /// The note-on of the monitored slot (its index there) the song holds at: no timer event
    /// is pending and the position stands at its tick until MIDIRELEASEWAIT; -1 not holding.
    int16_t heldIndex = -1;
    uint16_t waitPassed = 0;         ///< 1: the next pass plays the released tick without holding
    uint16_t pedalsLifted = 0;       ///< 1: the hold lifted the pedals; the pass that goes on puts them back
};

/// The one player state of the process, guarded by playerMutex(): what the start set up
/// (the song's division, the device, the window, what sounds) and the parts.
struct PlayerState {
    int16_t division = 200;          ///< ticks per quarter note
    int16_t monitoredTrack = -1;     ///< slot whose notes are reported, solo/mute target; -1 none
    uint16_t playing = 0;
    uint16_t outputSuspended = 0;    ///< while 1 a pass sends nothing
    ZX_HWND notifyWindow = 0;
    HMIDIOUT outHandle = 0;
    int16_t deviceId = 0;            ///< -1 is the MIDI mapper
    int16_t trackCount = 0;
    uint16_t playMode = PLAY_ALL;

    Timing timing;
    Pace pace;
    Loop loop;
    Clicks clicks;
    Wait wait;
};

PlayerState &player();

inline void notify(ZX_HWND window, WPARAM code, int32_t value)
{
    PostMessage(window, WM_MIDIPLAYER, code, value);
}

inline uint32_t shortMessage(const TrackEvent &e)
{
    return static_cast<uint32_t>(e.status) | e.channel | (static_cast<uint32_t>(e.data1) << 8) |
           (static_cast<uint32_t>(e.data2) << 16);
}

// ---- The start and what sounds (Engine.cpp) ----

/// Ends the playback: the pending event, the device and the timer period; a hold is forgotten.
void stopSequence();
/// The tick of record index of slot, or -1 past its end (or with no store).
int32_t slotTime(int slot, int index);
/// Whether event e of slot sounds under the play mode (programs always do).
bool sounds(const PlayerState &p, int slot, const TrackEvent &e);

// ---- Position and timing (Timing.cpp) ----

/// Sets the timer event of a first pass, periodMin from now, with the timing anchored afresh
/// there, or earlierMs before that. A timer that cannot be set stops the sequence: ZX_ERR_TIMER.
int16_t setFirstPass(PlayerState &p, uint32_t earlierMs = 0);
/// The wait for ticks at tempo (scaled by the speed) in whole milliseconds less the lateness
/// of this pass; negative when the pass is behind.
int64_t waitFor(PlayerState &p, int64_t ticks, int32_t tempo);
/// Sets the timer event of the next step of a wait of ms milliseconds.
void setNextEvent(PlayerState &p, int64_t ms);

// ---- Tempo and speed (Tempo.cpp) ----

/// A tempo as the passes time by: none faster than ZX_TEMPO_MIN.
int32_t saneTempo(int32_t tempo);
bool isTempo(const TrackEvent &e);
/// The tempo of a tempo record, as the passes time by.
int32_t tempoOf(const TrackEvent &e);
/// Posts MPN_TEMPO with the tempo in force (the song's, scaled by the speed).
void postTempo(const PlayerState &p);
/// Changes the speed, keeping the part of a millisecond already counted.
void changeSpeed(PlayerState &p, int16_t percent);
/// At a return to the loop's start, the speed steps up towards its target when a step is set.
void stepUpSpeed(PlayerState &p);

// ---- The loop (Loop.cpp) ----

/// The loop holds the playback from a position below its end: it turns back there.
bool inLoop(const PlayerState &p, int32_t position);
/// The return from the loop's end to its start, at no time of its own.
void loopJoint();

// ---- Clicks (Clicks.cpp) ----

/// Sounds one click, ending the one before.
void click(PlayerState &p, bool accent);
/// Ends the click still sounding.
void endClick(PlayerState &p);
/// Sets the next metronome beat: the first at or after tick at.
void findBeat(PlayerState &p, int32_t at);
/// One click of the count-in; the song's position stays where the start put it.
void countInStep();
/// Arms the count-in of a start that has just chased to its position, when one is set.
void armCountIn(PlayerState &p);

// ---- Waiting for the player (Wait.cpp) ----

/// Goes on after a hold: the next pass, periodMin from now, plays the held tick, with its
/// timing anchored there or earlierMs before it (the player's note began then). passed: that
/// pass does not hold at this tick again.
int16_t resume(PlayerState &p, bool passed, uint32_t earlierMs = 0);
/// In wait mode, holds the song at a note of the monitored slot due here (unless the player
/// was just let past this tick). True when it holds.
bool holdsForPlayer(PlayerState &p);
/// After a hold: the pedals that were down before the position go down again.
void pedalsBack(PlayerState &p);

} // namespace zentrax::detail
