// Waiting for the player: in wait mode the song holds at each note of the monitored slot
// until the program has heard it played (MIDIRELEASEWAIT), with no timer event pending.
#include "Engine.h"
#include "MidiStatus.h"
#include "TrackStore.h"

#include <algorithm>
#include <mutex>

namespace midi = qorvina::midi;

namespace zentrax::detail {

namespace {

/// The first note-on of the monitored slot due at the position, or -1: a chord is waited
/// for once, at its first note.
int16_t noteToWaitFor(const PlayerState &p)
{
    const int j = p.monitoredTrack;
    const TrackStore &st = store();
    if (j < 0 || j >= ZX_TRACK_SLOTS || !st.block)
        return -1;
    for (int i = p.timing.cursor[j]; i < st.slotCount[j]; ++i) {
        const TrackEvent e = readRecord(j, i);
        if (e.time > p.timing.position)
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
    p.clicks.clickSounding = -1;
    p.wait.pedalsLifted = 1;
    p.wait.heldIndex = index;
    p.timing.advance = 0;
    notify(p.notifyWindow, MPN_WAIT, index);
}

} // namespace

/// From the last value of each pedal before every slot's cursor (the hold lifted them with
/// the notes).
void pedalsBack(PlayerState &p)
{
    constexpr uint16_t kPedals[] = {midi::SustainPedal, midi::SostenutoPedal, midi::SoftPedal};
    const TrackStore &st = store();
    uint16_t value[16][3];
    int16_t slotOf[16][3];
    std::fill(&slotOf[0][0], &slotOf[0][0] + 16 * 3, int16_t{-1});
    std::fill(&value[0][0], &value[0][0] + 16 * 3, uint16_t{0});
    for (int j = 0; j < ZX_TRACK_SLOTS && st.block; ++j)
        for (int i = 0; i < p.timing.cursor[j] && i < st.slotCount[j]; ++i) {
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

/// The held tick's timing is anchored afresh, as a start's first pass is, so nothing rushes
/// to make up for the wait.
int16_t resume(PlayerState &p, bool passed, uint32_t earlierMs)
{
    p.wait.heldIndex = -1;
    p.wait.waitPassed = passed ? 1 : 0;
    return setFirstPass(p, earlierMs);
}

bool holdsForPlayer(PlayerState &p)
{
    if (p.wait.waitPassed) {
        p.wait.waitPassed = 0;
    } else if (p.wait.waitMode) {
        const int16_t held = noteToWaitFor(p);
        if (held >= 0) {
            hold(p, held);
            return true;
        }
    }
    return false;
}

void dropHold()
{
    PlayerState &p = player();
    if (p.playing && p.wait.heldIndex >= 0)
        resume(p, false);
}

} // namespace zentrax::detail

using namespace zentrax::detail;

extern "C" {

int16_t MIDISETWAIT(int16_t on)
{
    std::lock_guard lock(playerMutex());
    PlayerState &p = player();
    p.wait.waitMode = on ? 1 : 0;
    if (!p.wait.waitMode && p.playing && p.wait.heldIndex >= 0)
        return resume(p, true);
    return ZX_OK;
}

int16_t MIDIRELEASEWAIT(int16_t index)
{
    std::lock_guard lock(playerMutex());
    PlayerState &p = player();
    if (!p.playing || p.wait.heldIndex < 0 || (index >= 0 && index != p.wait.heldIndex))
        return ZX_ERR_RANGE;
    return resume(p, true);
}

int16_t MIDIRELEASEWAITSINCE(int16_t index, int32_t heardMsAgo)
{
    std::lock_guard lock(playerMutex());
    PlayerState &p = player();
    if (!p.playing || p.wait.heldIndex < 0 || (index >= 0 && index != p.wait.heldIndex))
        return ZX_ERR_RANGE;
    return resume(p, true, static_cast<uint32_t>(std::clamp<int32_t>(heardMsAgo, 0, ZX_MAX_HEARD_AGO)));
}

} // extern "C"
