// The loop: where it turns back and the return to its start, which chases what the start
// would have heard so that it sounds as it does when played into.
#include "Engine.h"
#include "MidiStatus.h"
#include "TrackStore.h"

#include <algorithm>
#include <mutex>

namespace midi = qorvina::midi;

namespace zentrax::detail {

namespace {

bool loopSet(const PlayerState &p) { return p.loop.end > p.loop.start && p.loop.start >= 0; }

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

/// Notes one event passed over on the way to the loop's start; programs are sent at once.
void chaseEvent(PlayerState &p, LoopChase &c, int slot, const TrackEvent &e)
{
    if (isTempo(e)) {
        c.tempo = tempoOf(e);
    } else if (e.status == midi::ProgramChange) {
        if (sounds(p, slot, e))
            midiOutShortMsg(p.outHandle, shortMessage(e));
    } else if (e.status == midi::Controller && e.channel < 16 && e.data1 < 128) {
        c.controller[e.channel][e.data1] = static_cast<uint16_t>(e.data2 & 0x7F);
        c.controllerSlot[e.channel][e.data1] = static_cast<int16_t>(slot);
    } else if (e.status == midi::PitchBend && e.channel < 16) {
        c.bend[e.channel] = shortMessage(e);
        c.bendSlot[e.channel] = static_cast<int16_t>(slot);
    }
}

/// Moves every slot's cursor to the loop's start, sending the programs before it as it
/// goes and noting the last controller, pitch bend and tempo.
void chaseToLoopStart(PlayerState &p, LoopChase &c)
{
    Timing &t = p.timing;
    const TrackStore &st = store();
    std::fill(&c.controller[0][0], &c.controller[0][0] + 16 * 128, uint16_t{0x8000});
    std::fill(c.bend, c.bend + 16, 0x8000u);
    c.tempo = p.pace.baseTempo;
    for (int j = 0; j < ZX_TRACK_SLOTS; ++j) {
        t.cursor[j] = 0;
        const int16_t count = st.block ? st.slotCount[j] : 0;
        while (t.cursor[j] < count) {
            const TrackEvent e = readRecord(j, t.cursor[j]);
            if (e.time >= t.position)
                break;
            chaseEvent(p, c, j, e);
            ++t.cursor[j];
        }
        t.nextTime[j] = slotTime(j, t.cursor[j]);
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

} // namespace

bool inLoop(const PlayerState &p, int32_t position) { return loopSet(p) && position < p.loop.end; }

/// The notes still sounding end, and programs, controllers, pitch bend and tempo are chased
/// to the start (the last value of each before it), so the start sounds as it does when
/// played into.
void loopJoint()
{
    PlayerState &p = player();
    midiOutNotesOff(p.outHandle);
    p.clicks.clickSounding = -1;
    p.timing.position = p.loop.start;
    LoopChase chased;
    chaseToLoopStart(p, chased);
    sendChased(p, chased);
    if (chased.tempo != p.pace.tempo) {
        p.pace.tempo = chased.tempo;
        postTempo(p);
    }
    if (p.clicks.metronome)
        findBeat(p, p.timing.position);
    ++p.loop.pass;
    stepUpSpeed(p);
}

} // namespace zentrax::detail

using namespace zentrax::detail;

extern "C" {

int16_t MIDISETLOOP(int32_t start, int32_t end)
{
    std::lock_guard lock(playerMutex());
    Loop &loop = player().loop;
    if (start == -1 && end == -1) {
        loop.start = loop.end = -1;
        return ZX_OK;
    }
    if (start < 0 || end <= start)
        return ZX_ERR_RANGE;
    loop.start = start;
    loop.end = end;
    loop.pass = 1;
    return ZX_OK;
}

} // extern "C"
