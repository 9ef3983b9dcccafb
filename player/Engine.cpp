// The playback engine: plays the track store on one MIDI output from one-shot timer
// events. Each pass plays what is due, works out when the next event or grid point is
// due and sets the next event; nothing of its own runs in between.
#include "Engine.h"
#include "MidiStatus.h"
#include "TrackStore.h"

#include <WindowRegistry.h>
#include <mmsystem.h>

#include <algorithm>
#include <mutex>

namespace midi = qorvina::midi;

namespace zentrax::detail {

PlayerState &player()
{
    static PlayerState p;
    return p;
}

namespace {

constexpr uint16_t kProgramChange = midi::ProgramChange;

/// Steps a pass takes at most to catch up when it is behind. A pass that cannot catch up
/// (a song too dense for the machine, a clock that jumped) goes on at the next timer event,
/// so the window and a stop always get the player's lock in between.
constexpr int kMaxStepsPerPass = 64;

/// A tempo as the passes time by: none faster than ZX_TEMPO_MIN, so that a tempo of 0 (or
/// less) still moves the song on in time instead of leaving every wait behind the clock.
int32_t saneTempo(int32_t tempo) { return std::max<int32_t>(tempo, ZX_TEMPO_MIN); }

bool isTempo(const TrackEvent &e)
{
    return e.channel == ZX_TEMPO_MARK && e.status == ZX_TEMPO_MARK;
}

int32_t tempoOf(const TrackEvent &e)
{
    return saneTempo(static_cast<int32_t>((static_cast<uint32_t>(e.data1) << 16) | e.data2));
}

uint32_t shortMessage(const TrackEvent &e)
{
    return static_cast<uint32_t>(e.status) | e.channel | (static_cast<uint32_t>(e.data1) << 8) |
           (static_cast<uint32_t>(e.data2) << 16);
}

void notify(ZX_HWND window, WPARAM code, int32_t value)
{
    PostMessage(window, WM_MIDIPLAYER, code, value);
}

int32_t slotTime(int slot, int index)
{
    return store().block && index < store().slotCount[slot] ? readRecord(slot, index).time : -1;
}

/// The unit of the waits: 1 / (division × 1000 × speed) ms, so that a step of the scaled
/// tempo map is an exact number of units whatever the speed.
int64_t waitUnit(const PlayerState &p)
{
    return static_cast<int64_t>(p.division) * 1000 * p.speed;
}

/// Half a millisecond: the passes fall on the millisecond nearest to the tempo map's time.
int64_t halfMillisecond(const PlayerState &p)
{
    return waitUnit(p) / 2;
}

/// The tempo in force: the song's tempo scaled by the speed, rounded.
int32_t tempoInForce(const PlayerState &p, int32_t tempo)
{
    return static_cast<int32_t>((static_cast<int64_t>(tempo) * 100 + p.speed / 2) / p.speed);
}

void postTempo(const PlayerState &p)
{
    notify(p.notifyWindow, MPN_TEMPO, tempoInForce(p, p.tempo));
}

/// Changes the speed, keeping the part of a millisecond already counted (it is in units
/// of the old speed).
void changeSpeed(PlayerState &p, int16_t percent)
{
    p.dueRemainder = p.dueRemainder * percent / p.speed;
    p.speed = percent;
}

bool loopSet(const PlayerState &p) { return p.loopEnd > p.loopStart && p.loopStart >= 0; }

/// The loop holds the playback from a position below its end: it turns back there.
bool inLoop(const PlayerState &p, int32_t position) { return loopSet(p) && position < p.loopEnd; }

// ---- Clicks: the count-in and the metronome ----

/// Sounds one click, ending the one before (percussion needs no length, but every
/// note-on gets its note-off).
void click(PlayerState &p, bool accent)
{
    if (p.outputSuspended)
        return;
    if (p.clickSounding >= 0)
        midiOutShortMsg(p.outHandle, midi::NoteOff | p.clickChannel | (static_cast<uint32_t>(p.clickSounding) << 8));
    const uint16_t key = accent ? p.accentKey : p.beatKey;
    midiOutShortMsg(p.outHandle, midi::NoteOn | p.clickChannel | (static_cast<uint32_t>(key) << 8) |
                                     (static_cast<uint32_t>(p.clickVelocity) << 16));
    p.clickSounding = static_cast<int16_t>(key);
}

void endClick(PlayerState &p)
{
    if (p.clickSounding >= 0 && !p.outputSuspended)
        midiOutShortMsg(p.outHandle, midi::NoteOff | p.clickChannel | (static_cast<uint32_t>(p.clickSounding) << 8));
    p.clickSounding = -1;
}

/// The first metronome beat at or after tick at: the time signature in force there (4/4
/// in quarter notes before the first), bars counted from where it begins; a time
/// signature that begins before the next beat of the one before begins a bar there.
void findBeat(PlayerState &p, int32_t at)
{
    PlayerState::Meter m{0, 4, std::max<int32_t>(1, p.division)};
    int64_t until = INT64_MAX;
    for (int i = 0; i < p.meterCount; ++i) {
        if (p.meters[i].time <= at) {
            m = p.meters[i];
        } else {
            until = p.meters[i].time;
            break;
        }
    }
    const int64_t from = std::max<int64_t>(0, static_cast<int64_t>(at) - m.time);
    const int64_t k = (from + m.beatTicks - 1) / m.beatTicks;
    int64_t t = m.time + k * m.beatTicks;
    bool accent = k % m.beatsPerBar == 0;
    if (t >= until) {
        t = until;
        accent = true;
    }
    p.nextClick = t > INT32_MAX ? -1 : static_cast<int32_t>(t);
    p.nextClickAccent = accent;
}

void stopSequence()
{
    PlayerState &p = player();
    p.heldIndex = -1;
    p.waitPassed = 0;
    p.pedalsLifted = 0;
    if (!p.playing)
        return;
    if (p.timerId != 0)
        timeKillEvent(p.timerId);
    p.timerId = 0;
    p.playing = 0;
    midiOutClose(p.outHandle);
    p.outHandle = 0;
    timeEndPeriod(p.periodMin);
}

/// The chase of a start: program changes before the position are sent and tempo events
/// before it set the tempo; every other earlier event is passed over.
void chase()
{
    PlayerState &p = player();
    const TrackStore &st = store();
    for (int j = 0; j < ZX_TRACK_SLOTS; ++j) {
        p.cursor[j] = 0;
        while (p.cursor[j] < st.slotCount[j]) {
            const TrackEvent e = readRecord(j, p.cursor[j]);
            if (e.time >= p.position)
                break;
            if (e.status == kProgramChange) {
                midiOutShortMsg(p.outHandle, shortMessage(e));
            } else if (isTempo(e)) {
                p.tempo = tempoOf(e);
                postTempo(p);
            }
            ++p.cursor[j];
        }
        p.nextTime[j] = slotTime(j, p.cursor[j]);
    }
}

bool sounds(const PlayerState &p, int slot, const TrackEvent &e)
{
    if (p.outputSuspended)
        return false;
    switch (p.playMode) {
    case PLAY_ALL: return true;
    case PLAY_SOLO: if (slot == p.monitoredTrack) return true; break;
    case PLAY_MUTE: if (slot != p.monitoredTrack) return true; break;
    default: break;
    }
    return e.status == kProgramChange; // programs sound whatever the mode
}

// ---- Waiting for the player ----

/// The first note-on of the monitored slot due at the position, or -1: a chord is waited
/// for once, at its first note.
int16_t noteToWaitFor(const PlayerState &p)
{
    const int j = p.monitoredTrack;
    const TrackStore &st = store();
    if (j < 0 || j >= ZX_TRACK_SLOTS || !st.block)
        return -1;
    for (int i = p.cursor[j]; i < st.slotCount[j]; ++i) {
        const TrackEvent e = readRecord(j, i);
        if (e.time > p.position)
            break;
        if (e.status == midi::NoteOn && e.data2 > 0)
            return static_cast<int16_t>(i);
    }
    return -1;
}

/// Holds the song at the position: nothing due at this tick is sent yet (in any slot), every
/// note still sounding ends and no timer event is set, so the position stands here until
/// MIDIRELEASEWAIT goes on from exactly this tick.
void hold(PlayerState &p, int16_t index)
{
    midiOutNotesOff(p.outHandle); // the device knows what sounds; it lifts the pedals too
    p.clickSounding = -1;
    p.pedalsLifted = 1;
    p.heldIndex = index;
    p.advance = 0;
    notify(p.notifyWindow, MPN_WAIT, index);
}

/// After a hold: the pedals that were down before the position go down again, from the
/// last value of each before every slot's cursor (the hold lifted them with the notes).
void pedalsBack(PlayerState &p)
{
    constexpr uint16_t kPedals[] = {midi::SustainPedal, midi::SostenutoPedal, midi::SoftPedal};
    const TrackStore &st = store();
    uint16_t value[16][3];
    int16_t slotOf[16][3];
    std::fill(&slotOf[0][0], &slotOf[0][0] + 16 * 3, int16_t{-1});
    std::fill(&value[0][0], &value[0][0] + 16 * 3, uint16_t{0});
    for (int j = 0; j < ZX_TRACK_SLOTS && st.block; ++j)
        for (int i = 0; i < p.cursor[j] && i < st.slotCount[j]; ++i) {
            const TrackEvent e = readRecord(j, i);
            if (e.status != midi::Controller || e.channel >= 16)
                continue;
            for (int k = 0; k < 3; ++k)
                if (e.data1 == kPedals[k]) {
                    value[e.channel][k] = static_cast<uint16_t>(e.data2 & 0x7F);
                    slotOf[e.channel][k] = static_cast<int16_t>(j);
                }
        }
    const TrackEvent anyController{0, 0, midi::Controller, 0, 0};
    for (uint32_t ch = 0; ch < 16; ++ch)
        for (int k = 0; k < 3; ++k)
            if (value[ch][k] >= 64 && sounds(p, slotOf[ch][k], anyController))
                midiOutShortMsg(p.outHandle, midi::Controller | ch | (uint32_t{kPedals[k]} << 8) |
                                                 (static_cast<uint32_t>(value[ch][k]) << 16));
}

/// Sets the timer event of a first pass, periodMin from now, with the timing anchored
/// afresh there (half a millisecond carried, so the passes fall on the nearest millisecond),
/// or sooner by earlierMs: the pass then counts as that late and what follows comes that
/// much sooner. A timer that cannot be set stops the sequence.
int16_t setFirstPass(PlayerState &p, uint32_t earlierMs = 0)
{
    p.nextDueTime = timeGetTime() + p.periodMin - earlierMs;
    p.dueRemainder = halfMillisecond(p);
    p.waitLeft = 0;
    p.timerId = timeSetEvent(p.periodMin, 5u * p.periodMin, MIDIINTTIMERHANDLER, 0, TIME_ONESHOT);
    if (p.timerId == 0) {
        stopSequence();
        return ZX_ERR_TIMER;
    }
    return ZX_OK;
}

/// Goes on after a hold: the next pass, periodMin from now, plays the held tick with its
/// timing anchored afresh there, as a start's first pass is, so nothing rushes to make up
/// for the wait; or anchored earlierMs before it (the player's note began then). passed:
/// that pass does not hold at this tick again.
int16_t resume(PlayerState &p, bool passed, uint32_t earlierMs = 0)
{
    p.heldIndex = -1;
    p.waitPassed = passed ? 1 : 0;
    return setFirstPass(p, earlierMs);
}

/// What a chase to the loop's start found: the last controller value per channel and
/// number, and pitch bend per channel (0x8000 = none seen), each with the slot it came
/// from, and the tempo in force at the start.
struct LoopChase {
    uint16_t controller[16][128];
    int16_t controllerSlot[16][128];
    uint32_t bend[16];
    int16_t bendSlot[16];
    int32_t tempo;
};

/// Moves every slot's cursor to the loop's start, sending the programs before it as it
/// goes and noting the last controller, pitch bend and tempo.
void chaseToLoopStart(PlayerState &p, LoopChase &c)
{
    const TrackStore &st = store();
    std::fill(&c.controller[0][0], &c.controller[0][0] + 16 * 128, uint16_t{0x8000});
    std::fill(c.bend, c.bend + 16, 0x8000u);
    c.tempo = p.baseTempo;
    for (int j = 0; j < ZX_TRACK_SLOTS; ++j) {
        p.cursor[j] = 0;
        const int16_t count = st.block ? st.slotCount[j] : 0;
        while (p.cursor[j] < count) {
            const TrackEvent e = readRecord(j, p.cursor[j]);
            if (e.time >= p.position)
                break;
            if (isTempo(e)) {
                c.tempo = tempoOf(e);
            } else if (e.status == kProgramChange) {
                if (sounds(p, j, e))
                    midiOutShortMsg(p.outHandle, shortMessage(e));
            } else if (e.status == midi::Controller && e.channel < 16 && e.data1 < 128) {
                c.controller[e.channel][e.data1] = static_cast<uint16_t>(e.data2 & 0x7F);
                c.controllerSlot[e.channel][e.data1] = static_cast<int16_t>(j);
            } else if (e.status == midi::PitchBend && e.channel < 16) {
                c.bend[e.channel] = shortMessage(e);
                c.bendSlot[e.channel] = static_cast<int16_t>(j);
            }
            ++p.cursor[j];
        }
        p.nextTime[j] = slotTime(j, p.cursor[j]);
    }
}

/// Sends the controllers and pitch bends the chase found, where their slot sounds.
void sendChased(PlayerState &p, const LoopChase &c)
{
    const TrackEvent anyController{0, 0, midi::Controller, 0, 0};
    for (uint32_t ch = 0; ch < 16; ++ch) {
        for (uint32_t n = 0; n < 128; ++n)
            if (c.controller[ch][n] != 0x8000 && sounds(p, c.controllerSlot[ch][n], anyController))
                midiOutShortMsg(p.outHandle, midi::Controller | ch | (n << 8) | (static_cast<uint32_t>(c.controller[ch][n]) << 16));
        if (c.bend[ch] != 0x8000u && sounds(p, c.bendSlot[ch], anyController))
            midiOutShortMsg(p.outHandle, c.bend[ch]);
    }
}

/// Each pass of the loop, the speed steps up towards its target when a step is set.
void stepUpSpeed(PlayerState &p)
{
    if (p.speedStep > 0 && p.speed < p.speedTarget) {
        changeSpeed(p, static_cast<int16_t>(std::min(p.speed + p.speedStep, static_cast<int>(p.speedTarget))));
        notify(p.notifyWindow, MPN_SPEED, p.speed);
        postTempo(p);
    }
}

/// The return from the loop's end to its start, at no time of its own: the notes still
/// sounding end, and programs, controllers, pitch bend and tempo are chased to the start
/// (the last value of each before it), so the start sounds as it does when played into.
void loopJoint()
{
    PlayerState &p = player();
    midiOutNotesOff(p.outHandle);
    p.clickSounding = -1;
    p.position = p.loopStart;
    LoopChase chased;
    chaseToLoopStart(p, chased);
    sendChased(p, chased);
    if (chased.tempo != p.tempo) {
        p.tempo = chased.tempo;
        postTempo(p);
    }
    if (p.metronome)
        findBeat(p, p.position);
    ++p.loopPass;
    stepUpSpeed(p);
}

/// The wait for ticks at tempo (the song's, scaled by the speed), in whole milliseconds
/// less the lateness of this pass; the rest of a millisecond is carried to the next wait.
int64_t waitFor(PlayerState &p, int64_t ticks, int32_t tempo)
{
    p.lateness = (timeGetTime() - p.nextDueTime + 60000u) % 60000u;
    // 64 bits: slow tempos with fine divisions pass 32.
    const int64_t unit = waitUnit(p);
    const int64_t exact = static_cast<int64_t>(tempo) * ticks * 100 + p.dueRemainder;
    const int64_t stepMs = exact / unit;
    p.dueRemainder = exact - stepMs * unit;
    const int64_t delay = stepMs - static_cast<int64_t>(p.lateness);
    // Modulo 2^32 as timeGetTime() itself: a wait split into steps lands on it all the same.
    p.nextDueTime = timeGetTime() + static_cast<uint32_t>(delay);
    return delay;
}

/// One click of the count-in; the song's position stays where the start put it.
void countInStep()
{
    PlayerState &p = player();
    click(p, p.countInDone % p.countInBar == 0);
    ++p.countInDone;
    --p.countInLeft;
    notify(p.notifyWindow, MPN_COUNTIN, p.countInDone);
}

/// Moves the position on by the advance, turning back at the loop's end, and tells the
/// window where it stands.
void movePosition(PlayerState &p)
{
    const bool looping = inLoop(p, p.position);
    p.position += p.advance;
    const bool joined = looping && p.position >= p.loopEnd;
    if (joined)
        loopJoint();
    else if (!p.metronome && p.clickSounding >= 0)
        endClick(p); // the count-in's last click ends where the song begins
    notify(p.notifyWindow, MPN_POSITION, p.position);
    if (joined)
        notify(p.notifyWindow, MPN_LOOP, p.loopPass);
}

/// In wait mode, holds the song at a note of the monitored slot due here (unless the
/// player was just let past this tick). True when it holds.
bool holdsForPlayer(PlayerState &p)
{
    if (p.waitPassed) {
        p.waitPassed = 0;
    } else if (p.waitMode) {
        const int16_t held = noteToWaitFor(p);
        if (held >= 0) {
            hold(p, held);
            return true;
        }
    }
    return false;
}

/// Plays what is due at the position in every slot, shortening the advance to the next
/// event of each. Returns how many slots have nothing left.
int playDueEvents(PlayerState &p)
{
    const TrackStore &st = store();
    int finished = 0;
    for (int j = 0; j < ZX_TRACK_SLOTS && p.playing; ++j) {
        // The store may have been freed, refilled or resized since the last pass
        // (the caller should stop first): only records that exist now are read.
        const int16_t count = st.block ? st.slotCount[j] : 0;
        if (p.cursor[j] >= count)
            p.nextTime[j] = -1;
        while (count > 0 && p.nextTime[j] >= 0 && p.nextTime[j] <= p.position) {
            const TrackEvent e = readRecord(j, p.cursor[j]);
            if (isTempo(e)) {
                p.tempo = tempoOf(e);
                postTempo(p);
            } else {
                if (sounds(p, j, e))
                    midiOutShortMsg(p.outHandle, shortMessage(e));
                if (j == p.monitoredTrack && (e.status == midi::NoteOn || e.status == midi::NoteOff))
                    notify(p.notifyWindow, MPN_NOTE, p.cursor[j]);
            }
            ++p.cursor[j];
            p.nextTime[j] = slotTime(j, p.cursor[j]);
        }
        if (p.nextTime[j] >= 0 && p.nextTime[j] - p.position < p.advance)
            p.advance = p.nextTime[j] - p.position;
        if (p.nextTime[j] < 0 || count == 0)
            ++finished;
    }
    return finished;
}

/// The song's part of a pass: moves the position, plays what is due and works out the
/// advance to the next event, grid point, metronome beat or loop end. False when the
/// song has ended, playback stopped or the song holds for the player.
bool songStep()
{
    PlayerState &p = player();
    movePosition(p);
    if (holdsForPlayer(p))
        return false;
    if (p.pedalsLifted) {
        p.pedalsLifted = 0;
        pedalsBack(p);
    }
    const int32_t gridStep = p.division / 4;
    p.advance = gridStep - (p.position % gridStep);

    if (p.metronome && p.nextClick >= 0 && p.nextClick <= p.position) {
        click(p, p.nextClickAccent);
        findBeat(p, p.position + 1);
    }

    const int finished = playDueEvents(p);
    const bool looped = inLoop(p, p.position);
    if (finished == ZX_TRACK_SLOTS && !looped) {
        stopSequence();
        notify(p.notifyWindow, MPN_END, p.position);
        return false;
    }
    if (!p.playing)
        return false;
    if (p.metronome && p.nextClick > p.position && p.nextClick - p.position < p.advance)
        p.advance = p.nextClick - p.position;
    if (looped && p.loopEnd - p.position < p.advance)
        p.advance = p.loopEnd - p.position;
    return true;
}

/// Sets the timer event of the next step of a wait of ms milliseconds: a wait longer than
/// the timer's largest period is waited in steps of that period, the rest kept in waitLeft.
/// A timer that cannot be set ends the playback.
void setNextEvent(PlayerState &p, int64_t ms)
{
    const int64_t step = std::clamp<int64_t>(ms, p.periodMin, std::max(p.periodMin, p.periodMax));
    p.waitLeft = std::max<int64_t>(0, ms - step);
    p.timerId = timeSetEvent(static_cast<uint32_t>(step), p.periodMin, MIDIINTTIMERHANDLER, 0, TIME_ONESHOT);
    if (p.timerId == 0) {
        midiOutClose(p.outHandle);
        p.outHandle = 0;
        p.playing = 0;
        p.waitLeft = 0;
        timeEndPeriod(p.periodMin);
    }
}

/// One timer pass (the caller holds the lock and has checked that it is playing).
void pass()
{
    PlayerState &p = player();
    int64_t delay = 0;
    for (int steps = 1;; ++steps) {
        if (p.countInLeft > 0) {
            countInStep();
            delay = waitFor(p, p.countInTicks, p.countInTempo);
        } else {
            if (!songStep())
                return;
            delay = waitFor(p, p.advance, p.tempo);
        }
        if (delay >= 0 || steps == kMaxStepsPerPass)
            break;
        // Behind: catch up at once instead of waiting for another event.
    }
    setNextEvent(p, delay);
}

int16_t startPlay(ZX_HWND window, int16_t trackCount, int32_t tempo, int16_t division,
                  int16_t deviceId, int32_t position, int16_t monitored)
{
    PlayerState &p = player();
    if (p.playing)
        return ZX_ERR_PLAYING;
    if (!store().block)
        return ZX_ERR_MEMORY;
    // A division below 4 gives no grid to time by, and a start without tracks would hold
    // the device with no timer event to ever release it: both are refused, nothing held.
    if (division < 4 || trackCount < 1)
        return ZX_ERR_RANGE;
    if (timeBeginPeriod(p.periodMin) != TIMERR_NOERROR)
        return ZX_ERR_TIMER;
    p.notifyWindow = window;
    if (midiOutOpen(&p.outHandle, deviceId, 0, 0, 0) != MMSYSERR_NOERROR) {
        p.outHandle = 0;
        timeEndPeriod(p.periodMin);
        return ZX_ERR_RANGE;
    }
    p.deviceId = deviceId;
    p.tempo = saneTempo(tempo);
    p.division = division;
    p.monitoredTrack = monitored;
    p.trackCount = trackCount;
    p.advance = 0;
    p.position = position;
    p.playing = 1;
    p.countInLeft = 0;
    p.countInDone = 0;
    p.clickSounding = -1;
    p.heldIndex = -1;
    p.waitPassed = 0;
    p.pedalsLifted = 0;
    chase();
    p.nextClick = -1;
    if (p.metronome)
        findBeat(p, p.position);
    return setFirstPass(p);
}

/// Closes and reopens the device around a change of what sounds, sending nothing meanwhile.
template <class Change>
void reopenAround(bool suspend, Change change)
{
    PlayerState &p = player();
    const uint16_t keptSuspended = p.outputSuspended;
    if (suspend) {
        p.outputSuspended = 1;
        if (p.playing) {
            midiOutClose(p.outHandle);
            p.outHandle = 0;
        }
    }
    change();
    if (suspend) {
        // A failed reopen is ignored: the passes go on, sending to no device.
        if (p.playing && midiOutOpen(&p.outHandle, p.deviceId, 0, 0, 0) != MMSYSERR_NOERROR)
            p.outHandle = 0;
        p.outputSuspended = keptSuspended;
    }
}

} // namespace

void dropHold()
{
    PlayerState &p = player();
    if (p.playing && p.heldIndex >= 0)
        resume(p, false);
}

} // namespace zentrax::detail

using namespace zentrax::detail;

extern "C" {

int16_t MIDIPLAYERINIT(void)
{
    std::lock_guard lock(playerMutex());
    PlayerState &p = player();
    p.monitoredTrack = -1;
    // A second initialisation while playing would leave the device open and the period
    // begun with nothing to end them, and a store still held would be lost: end both.
    stopSequence();
    releaseStore();
    p.playing = 0;
    TIMECAPS caps;
    if (timeGetDevCaps(&caps, sizeof caps) != TIMERR_NOERROR)
        return ZX_ERR_TIMER;
    p.periodMin = caps.wPeriodMin;
    p.periodMax = caps.wPeriodMax;
    return ZX_OK;
}

int16_t MIDIPLAYEREND(void)
{
    std::lock_guard lock(playerMutex());
    stopSequence();
    releaseStore();
    return ZX_OK;
}

int16_t MIDIMONCHAN(int16_t slot)
{
    std::lock_guard lock(playerMutex());
    PlayerState &p = player();
    const int16_t was = p.monitoredTrack;
    reopenAround(p.playMode != PLAY_ALL, [&] { p.monitoredTrack = slot; });
    // A hold at a note of the slot no longer monitored is dropped; the pass that goes on
    // holds at the new slot's note of this tick, if it has one.
    if (slot != was && p.playing && p.heldIndex >= 0)
        resume(p, false);
    return ZX_OK;
}

int16_t MIDISETSOLOFLAG(int16_t mode)
{
    std::lock_guard lock(playerMutex());
    PlayerState &p = player();
    reopenAround(true, [&] { p.playMode = static_cast<uint16_t>(mode); });
    return ZX_OK;
}

int16_t MIDIISPLAYING(void)
{
    std::lock_guard lock(playerMutex());
    return static_cast<int16_t>(player().playing);
}

int16_t MIDISTARTPLAY(ZX_HWND window, int16_t trackCount, int32_t tempo, int16_t division,
                      int16_t /*deviceHandle*/, int16_t deviceId, int32_t position, int16_t monitored)
{
    std::lock_guard lock(playerMutex());
    PlayerState &p = player();
    const int16_t result = startPlay(window, trackCount, tempo, division, deviceId, position, monitored);
    if (result != ZX_OK)
        return result;
    p.baseTempo = saneTempo(tempo); // as given: the chase may have moved p.tempo on
    p.loopPass = 1;
    if (p.countInBeats > 0) {
        // The count-in goes at the tempo the song has where it starts, including a tempo
        // event at that very tick (the first pass would play it).
        p.countInTempo = p.tempo;
        const TrackStore &st = store();
        for (int i = p.cursor[0]; i < st.slotCount[0]; ++i) {
            const TrackEvent e = readRecord(0, i);
            if (e.time != p.position)
                break;
            if (isTempo(e))
                p.countInTempo = tempoOf(e);
        }
        p.countInLeft = p.countInBeats;
    }
    return ZX_OK;
}

int32_t MIDISTOPPLAY(int16_t /*window*/)
{
    std::lock_guard lock(playerMutex());
    stopSequence();
    return player().position;
}

int32_t MIDISEEKPLAY(ZX_HWND window, int32_t position)
{
    std::lock_guard lock(playerMutex());
    PlayerState &p = player();
    const bool wasPlaying = p.playing;
    stopSequence();
    p.position = position;
    notify(window, MPN_POSITION, p.position);
    if (wasPlaying)
        startPlay(window, p.trackCount, p.tempo, p.division, p.deviceId, p.position, p.monitoredTrack);
    return p.position;
}

int16_t MIDISETTEMPO(int32_t tempo)
{
    std::lock_guard lock(playerMutex());
    player().tempo = saneTempo(tempo);
    player().baseTempo = player().tempo;
    return ZX_OK;
}

int16_t MIDISETLOOP(int32_t start, int32_t end)
{
    std::lock_guard lock(playerMutex());
    PlayerState &p = player();
    if (start == -1 && end == -1) {
        p.loopStart = p.loopEnd = -1;
        return ZX_OK;
    }
    if (start < 0 || end <= start)
        return ZX_ERR_RANGE;
    p.loopStart = start;
    p.loopEnd = end;
    p.loopPass = 1;
    return ZX_OK;
}

int16_t MIDISETSPEED(int16_t percent)
{
    std::lock_guard lock(playerMutex());
    PlayerState &p = player();
    if (percent < ZX_SPEED_MIN || percent > ZX_SPEED_MAX)
        return ZX_ERR_RANGE;
    if (percent != p.speed) {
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
    p.speedStep = step;
    p.speedTarget = target;
    return ZX_OK;
}

int16_t MIDISETCOUNTIN(int16_t beats, int16_t beatsPerBar, int32_t beatTicks)
{
    std::lock_guard lock(playerMutex());
    PlayerState &p = player();
    if (beats < 0 || beats > ZX_MAX_COUNTIN || beatsPerBar < 1 || beatTicks < 1)
        return ZX_ERR_RANGE;
    p.countInBeats = beats;
    p.countInBar = beatsPerBar;
    p.countInTicks = beatTicks;
    return ZX_OK;
}

int16_t MIDISETCLICKS(int16_t channel, int16_t accentKey, int16_t beatKey, int16_t velocity)
{
    std::lock_guard lock(playerMutex());
    PlayerState &p = player();
    if (channel < 0 || channel > 15 || accentKey < 0 || accentKey > 127 || beatKey < 0 || beatKey > 127 ||
        velocity < 1 || velocity > 127)
        return ZX_ERR_RANGE;
    endClick(p);
    p.clickChannel = static_cast<uint16_t>(channel);
    p.accentKey = static_cast<uint16_t>(accentKey);
    p.beatKey = static_cast<uint16_t>(beatKey);
    p.clickVelocity = static_cast<uint16_t>(velocity);
    return ZX_OK;
}

int16_t MIDISETMETERS(int16_t count, const int32_t *meters)
{
    std::lock_guard lock(playerMutex());
    PlayerState &p = player();
    if (count < 0 || count > ZX_MAX_METERS || (count > 0 && !meters))
        return ZX_ERR_RANGE;
    for (int i = 0; i < count; ++i) {
        const int32_t time = meters[3 * i], beats = meters[3 * i + 1], ticks = meters[3 * i + 2];
        if (time < 0 || beats < 1 || ticks < 1 || (i > 0 && time <= meters[3 * (i - 1)]))
            return ZX_ERR_RANGE;
    }
    for (int i = 0; i < count; ++i)
        p.meters[i] = {meters[3 * i], meters[3 * i + 1], meters[3 * i + 2]};
    p.meterCount = count;
    if (p.playing && p.metronome)
        findBeat(p, p.position + 1);
    return ZX_OK;
}

int16_t MIDISETMETRONOME(int16_t on)
{
    std::lock_guard lock(playerMutex());
    PlayerState &p = player();
    const uint16_t was = p.metronome;
    p.metronome = on ? 1 : 0;
    if (p.playing && p.metronome && !was)
        findBeat(p, p.position + 1);
    return ZX_OK;
}

int16_t MIDISETWAIT(int16_t on)
{
    std::lock_guard lock(playerMutex());
    PlayerState &p = player();
    p.waitMode = on ? 1 : 0;
    if (!p.waitMode && p.playing && p.heldIndex >= 0)
        return resume(p, true);
    return ZX_OK;
}

int16_t MIDIRELEASEWAIT(int16_t index)
{
    std::lock_guard lock(playerMutex());
    PlayerState &p = player();
    if (!p.playing || p.heldIndex < 0 || (index >= 0 && index != p.heldIndex))
        return ZX_ERR_RANGE;
    return resume(p, true);
}

int16_t MIDIRELEASEWAITSINCE(int16_t index, int32_t heardMsAgo)
{
    std::lock_guard lock(playerMutex());
    PlayerState &p = player();
    if (!p.playing || p.heldIndex < 0 || (index >= 0 && index != p.heldIndex))
        return ZX_ERR_RANGE;
    return resume(p, true, static_cast<uint32_t>(std::clamp<int32_t>(heardMsAgo, 0, ZX_MAX_HEARD_AGO)));
}

void MIDIINTTIMERHANDLER(uint16_t timerId, uint16_t, uint32_t, uint32_t, uint32_t)
{
    std::lock_guard lock(playerMutex());
    PlayerState &p = player();
    // An event killed while this callback waited for the lock is no longer the pending one.
    if (timerId != p.timerId)
        return;
    p.timerId = 0;
    if (!p.playing)
        return;
    if (p.waitLeft > 0)
        setNextEvent(p, p.waitLeft); // a step of a long wait: nothing is due yet
    else
        pass();
}

} // extern "C"
