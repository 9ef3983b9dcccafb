// The playback engine: plays the track store on one MIDI output from one-shot timer
// events. Each pass plays what is due, works out when the next event or grid point is
// due and sets the next event; nothing of its own runs in between. This file holds the
// start, the stop and the seek, and what sounds; the pass and the other parts of the
// player have files of their own (Engine.h lists them).
#include "Engine.h"
#include "MidiStatus.h"
#include "TrackStore.h"

#include <mmsystem.h>

#include <mutex>

namespace midi = qorvina::midi;

namespace zentrax::detail {

PlayerState &player()
{
    static PlayerState p;
    return p;
}

void stopSequence()
{
    PlayerState &p = player();
    p.wait.heldIndex = -1;
    p.wait.waitPassed = 0;
    p.wait.pedalsLifted = 0;
    if (!p.playing)
        return;
    if (p.timing.timerId != 0)
        timeKillEvent(p.timing.timerId);
    p.timing.timerId = 0;
    p.playing = 0;
    midiOutClose(p.outHandle);
    p.outHandle = 0;
    timeEndPeriod(p.timing.periodMin);
}

int32_t slotTime(int slot, int index)
{
    return store().block && index < store().slotCount[slot] ? readRecord(slot, index).time : -1;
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
    return e.status == midi::ProgramChange; // programs sound whatever the mode
}

namespace {

/// The chase of a start: program changes before the position are sent and tempo events
/// before it set the tempo; every other earlier event is passed over.
void chase()
{
    PlayerState &p = player();
    Timing &t = p.timing;
    const TrackStore &st = store();
    for (int j = 0; j < ZX_TRACK_SLOTS; ++j) {
        t.cursor[j] = 0;
        while (t.cursor[j] < st.slotCount[j]) {
            const TrackEvent e = readRecord(j, t.cursor[j]);
            if (e.time >= t.position)
                break;
            if (e.status == midi::ProgramChange) {
                midiOutShortMsg(p.outHandle, shortMessage(e));
            } else if (isTempo(e)) {
                p.pace.tempo = tempoOf(e);
                postTempo(p);
            }
            ++t.cursor[j];
        }
        t.nextTime[j] = slotTime(j, t.cursor[j]);
    }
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
    if (timeBeginPeriod(p.timing.periodMin) != TIMERR_NOERROR)
        return ZX_ERR_TIMER;
    p.notifyWindow = window;
    if (midiOutOpen(&p.outHandle, deviceId, 0, 0, 0) != MMSYSERR_NOERROR) {
        p.outHandle = 0;
        timeEndPeriod(p.timing.periodMin);
        return ZX_ERR_RANGE;
    }
    p.deviceId = deviceId;
    p.pace.tempo = saneTempo(tempo);
    p.division = division;
    p.monitoredTrack = monitored;
    p.trackCount = trackCount;
    p.timing.advance = 0;
    p.timing.position = position;
    p.playing = 1;
    p.clicks.countInLeft = 0;
    p.clicks.countInDone = 0;
    p.clicks.clickSounding = -1;
    p.wait.heldIndex = -1;
    p.wait.waitPassed = 0;
    p.wait.pedalsLifted = 0;
    chase();
    p.clicks.nextClick = -1;
    if (p.clicks.metronome)
        findBeat(p, p.timing.position);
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
    p.timing.periodMin = caps.wPeriodMin;
    p.timing.periodMax = caps.wPeriodMax;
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
    if (slot != was && p.playing && p.wait.heldIndex >= 0)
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
    p.pace.baseTempo = saneTempo(tempo); // as given: the chase may have moved the tempo on
    p.loop.pass = 1;
    armCountIn(p);
    return ZX_OK;
}

int32_t MIDISTOPPLAY(int16_t /*window*/)
{
    std::lock_guard lock(playerMutex());
    stopSequence();
    return player().timing.position;
}

int32_t MIDISEEKPLAY(ZX_HWND window, int32_t position)
{
    std::lock_guard lock(playerMutex());
    PlayerState &p = player();
    const bool wasPlaying = p.playing;
    stopSequence();
    p.timing.position = position;
    notify(window, MPN_POSITION, p.timing.position);
    if (wasPlaying)
        startPlay(window, p.trackCount, p.pace.tempo, p.division, p.deviceId, p.timing.position, p.monitoredTrack);
    return p.timing.position;
}

} // extern "C"
