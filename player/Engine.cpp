// The playback engine: plays the track store on one MIDI output from one-shot timer
// events. Each pass plays what is due, works out when the next event or grid point is
// due and sets the next event; nothing of its own runs in between.
#include "Engine.h"
#include "TrackStore.h"

#include <WindowRegistry.h>
#include <mmsystem.h>

#include <algorithm>
#include <mutex>

namespace zentrax::detail {

PlayerState &player()
{
    static PlayerState p;
    return p;
}

namespace {

constexpr uint16_t kProgramChange = 0xC0;

bool isTempo(const TrackEvent &e)
{
    return e.channel == ZX_TEMPO_MARK && e.status == ZX_TEMPO_MARK;
}

int32_t tempoOf(const TrackEvent &e)
{
    return static_cast<int32_t>((static_cast<uint32_t>(e.data1) << 16) | e.data2);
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

/// Half a millisecond: the passes fall on the millisecond nearest to the tempo map's time.
int64_t halfMillisecond(const PlayerState &p)
{
    return static_cast<int64_t>(p.division) * 1000 / 2;
}

void stopSequence()
{
    PlayerState &p = player();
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
                notify(p.notifyWindow, MPN_TEMPO, p.tempo);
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

/// One timer pass (the caller holds the lock and has checked that it is playing).
void pass()
{
    PlayerState &p = player();
    const TrackStore &st = store();
    int32_t delay = 0;
    for (;;) {
        p.position += p.advance;
        notify(p.notifyWindow, MPN_POSITION, p.position);
        const int32_t gridStep = p.division / 4;
        p.advance = gridStep - (p.position % gridStep);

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
                    notify(p.notifyWindow, MPN_TEMPO, p.tempo);
                } else {
                    if (sounds(p, j, e))
                        midiOutShortMsg(p.outHandle, shortMessage(e));
                    if (j == p.monitoredTrack && (e.status == 0x90 || e.status == 0x80))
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
        if (finished == ZX_TRACK_SLOTS) {
            stopSequence();
            notify(p.notifyWindow, MPN_END, p.position);
            return;
        }
        if (!p.playing)
            return;

        p.lateness = (timeGetTime() - p.nextDueTime + 60000u) % 60000u;
        // The step in whole milliseconds, the rest carried to the next step. 64 bits:
        // slow tempos with fine divisions pass 32.
        const int64_t unit = static_cast<int64_t>(p.division) * 1000;
        const int64_t exact = static_cast<int64_t>(p.tempo) * p.advance + p.dueRemainder;
        const int64_t stepMs = exact / unit;
        p.dueRemainder = exact - stepMs * unit;
        delay = static_cast<int32_t>(stepMs - static_cast<int64_t>(p.lateness));
        p.nextDueTime = timeGetTime() + static_cast<uint32_t>(delay);
        if (delay >= 0)
            break;
        // Behind: catch up at once instead of waiting for another event.
    }

    const uint16_t wait = std::max(static_cast<uint16_t>(delay), p.periodMin);
    p.timerId = timeSetEvent(wait, p.periodMin, MIDIINTTIMERHANDLER, 0, TIME_ONESHOT);
    if (p.timerId == 0) {
        midiOutClose(p.outHandle);
        p.outHandle = 0;
        p.playing = 0;
        timeEndPeriod(p.periodMin);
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
    if (timeBeginPeriod(p.periodMin) != TIMERR_NOERROR)
        return ZX_ERR_TIMER;
    p.notifyWindow = window;
    if (midiOutOpen(&p.outHandle, deviceId, 0, 0, 0) != MMSYSERR_NOERROR) {
        p.outHandle = 0;
        timeEndPeriod(p.periodMin);
        return ZX_ERR_RANGE;
    }
    p.deviceId = deviceId;
    p.tempo = tempo;
    p.division = division;
    p.monitoredTrack = monitored;
    p.trackCount = trackCount;
    p.advance = 0;
    p.position = position;
    p.playing = 1;
    chase();
    p.nextDueTime = timeGetTime() + p.periodMin;
    p.dueRemainder = halfMillisecond(p);
    p.timerId = timeSetEvent(p.periodMin, 5u * p.periodMin, MIDIINTTIMERHANDLER, 0, TIME_ONESHOT);
    if (p.timerId == 0) {
        stopSequence();
        return ZX_ERR_TIMER;
    }
    return ZX_OK;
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
    freeStore();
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
    freeStore();
    return ZX_OK;
}

int16_t MIDIMONCHAN(int16_t slot)
{
    std::lock_guard lock(playerMutex());
    PlayerState &p = player();
    reopenAround(p.playMode != PLAY_ALL, [&] { p.monitoredTrack = slot; });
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
    return startPlay(window, trackCount, tempo, division, deviceId, position, monitored);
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
    player().tempo = tempo;
    return ZX_OK;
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
    pass();
}

} // extern "C"
