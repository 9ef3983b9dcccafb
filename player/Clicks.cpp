// Clicks: the count-in before each start and the metronome on the song's beats, both sounded
// as percussion notes on the click channel.
#include "Engine.h"
#include "MidiStatus.h"
#include "TrackStore.h"

#include <algorithm>
#include <mutex>

namespace midi = qorvina::midi;

namespace zentrax::detail {

/// Percussion needs no length, but every note-on gets its note-off.
void click(PlayerState &p, bool accent)
{
    Clicks &c = p.clicks;
    if (p.outputSuspended)
        return;
    if (c.clickSounding >= 0)
        midiOutShortMsg(p.outHandle, midi::NoteOff | c.clickChannel | (static_cast<uint32_t>(c.clickSounding) << 8));
    const uint16_t key = accent ? c.accentKey : c.beatKey;
    midiOutShortMsg(p.outHandle, midi::NoteOn | c.clickChannel | (static_cast<uint32_t>(key) << 8) |
                                     (static_cast<uint32_t>(c.clickVelocity) << 16));
    c.clickSounding = static_cast<int16_t>(key);
}

void endClick(PlayerState &p)
{
    Clicks &c = p.clicks;
    if (c.clickSounding >= 0 && !p.outputSuspended)
        midiOutShortMsg(p.outHandle, midi::NoteOff | c.clickChannel | (static_cast<uint32_t>(c.clickSounding) << 8));
    c.clickSounding = -1;
}

/// The time signature in force at tick at (4/4 in quarter notes before the first), bars
/// counted from where it begins; a time signature that begins before the next beat of the
/// one before begins a bar there.
void findBeat(PlayerState &p, int32_t at)
{
    Clicks &c = p.clicks;
    Clicks::Meter m{0, 4, std::max<int32_t>(1, p.division)};
    int64_t until = INT64_MAX;
    for (int i = 0; i < c.meterCount; ++i) {
        if (c.meters[i].time <= at) {
            m = c.meters[i];
        } else {
            until = c.meters[i].time;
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
    c.nextClick = t > INT32_MAX ? -1 : static_cast<int32_t>(t);
    c.nextClickAccent = accent;
}

void countInStep()
{
    PlayerState &p = player();
    Clicks &c = p.clicks;
    click(p, c.countInDone % c.countInBar == 0);
    ++c.countInDone;
    --c.countInLeft;
    notify(p.notifyWindow, MPN_COUNTIN, c.countInDone);
}

/// The count-in goes at the tempo the song has where it starts, including a tempo event at
/// that very tick (the first pass would play it).
void armCountIn(PlayerState &p)
{
    Clicks &c = p.clicks;
    if (c.countInBeats <= 0)
        return;
    c.countInTempo = p.pace.tempo;
    const TrackStore &st = store();
    for (int i = p.timing.cursor[0]; i < st.slotCount[0]; ++i) {
        const TrackEvent e = readRecord(0, i);
        if (e.time != p.timing.position)
            break;
        if (isTempo(e))
            c.countInTempo = tempoOf(e);
    }
    c.countInLeft = c.countInBeats;
}

} // namespace zentrax::detail

using namespace zentrax::detail;

extern "C" {

int16_t MIDISETCOUNTIN(int16_t beats, int16_t beatsPerBar, int32_t beatTicks)
{
    std::lock_guard lock(playerMutex());
    Clicks &c = player().clicks;
    if (beats < 0 || beats > ZX_MAX_COUNTIN || beatsPerBar < 1 || beatTicks < 1)
        return ZX_ERR_RANGE;
    c.countInBeats = beats;
    c.countInBar = beatsPerBar;
    c.countInTicks = beatTicks;
    return ZX_OK;
}

int16_t MIDISETCLICKS(int16_t channel, int16_t accentKey, int16_t beatKey, int16_t velocity)
{
    std::lock_guard lock(playerMutex());
    PlayerState &p = player();
    Clicks &c = p.clicks;
    if (channel < 0 || channel > 15 || accentKey < 0 || accentKey > 127 || beatKey < 0 || beatKey > 127 ||
        velocity < 1 || velocity > 127)
        return ZX_ERR_RANGE;
    endClick(p);
    c.clickChannel = static_cast<uint16_t>(channel);
    c.accentKey = static_cast<uint16_t>(accentKey);
    c.beatKey = static_cast<uint16_t>(beatKey);
    c.clickVelocity = static_cast<uint16_t>(velocity);
    return ZX_OK;
}

int16_t MIDISETMETERS(int16_t count, const int32_t *meters)
{
    std::lock_guard lock(playerMutex());
    PlayerState &p = player();
    Clicks &c = p.clicks;
    if (count < 0 || count > ZX_MAX_METERS || (count > 0 && !meters))
        return ZX_ERR_RANGE;
    for (int i = 0; i < count; ++i) {
        const int32_t time = meters[3 * i], beats = meters[3 * i + 1], ticks = meters[3 * i + 2];
        if (time < 0 || beats < 1 || ticks < 1 || (i > 0 && time <= meters[3 * (i - 1)]))
            return ZX_ERR_RANGE;
    }
    for (int i = 0; i < count; ++i)
        c.meters[i] = {meters[3 * i], meters[3 * i + 1], meters[3 * i + 2]};
    c.meterCount = count;
    if (p.playing && c.metronome)
        findBeat(p, p.timing.position + 1);
    return ZX_OK;
}

int16_t MIDISETMETRONOME(int16_t on)
{
    std::lock_guard lock(playerMutex());
    PlayerState &p = player();
    const uint16_t was = p.clicks.metronome;
    p.clicks.metronome = on ? 1 : 0;
    if (p.playing && p.clicks.metronome && !was)
        findBeat(p, p.timing.position + 1);
    return ZX_OK;
}

} // extern "C"
