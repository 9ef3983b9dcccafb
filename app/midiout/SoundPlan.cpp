#include "SoundPlan.h"

#include "MidiStatus.h"

#include <algorithm>
#include <climits>

namespace qorvina::midiout {
namespace {

constexpr int kChannels = 16;
constexpr int kDrumChannel = 9;
constexpr uint8_t kBankSelect = 0;

/// Where a channel's first program change stands: its tick, slot and index in the slot.
struct First {
    int32_t time = INT32_MAX;
    int slot = -1;
    size_t index = 0;
};

void addPreset(MMSYNTHPLAN &plan, const MMSYNTHPRESET &p)
{
    for (uint16_t i = 0; i < plan.count; ++i)
        if (plan.presets[i].drum == p.drum && plan.presets[i].bank == p.bank && plan.presets[i].program == p.program)
            return;
    if (plan.count < MM_SYNTH_HELD_PRESETS)
        plan.presets[plan.count++] = p;
}

bool isNoteOn(const TrackEvent &e) { return e.status == midi::NoteOn && e.data2 > 0; }

/// Whether a note at (time, slot, index) may sound before the program change at first.
bool before(const First &first, int32_t time, int slot, size_t index)
{
    if (time != first.time)
        return time < first.time;
    return slot != first.slot || index < first.index;
}

} // namespace

MMSYNTHPLAN soundPlan(const std::vector<std::vector<TrackEvent>> &slots, int clickChannel)
{
    MMSYNTHPLAN plan{};
    First first[kChannels];
    for (size_t s = 0; s < slots.size(); ++s) {
        int bank[kChannels] = {};
        for (size_t i = 0; i < slots[s].size(); ++i) {
            const TrackEvent &e = slots[s][i];
            if (e.channel >= kChannels)
                continue;
            if (e.status == midi::Controller && e.data1 == kBankSelect) {
                bank[e.channel] = e.data2 & 0x7F;
            } else if (e.status == midi::ProgramChange) {
                addPreset(plan, {static_cast<unsigned char>(e.channel == kDrumChannel),
                                 static_cast<unsigned char>(bank[e.channel]), static_cast<unsigned char>(e.data1 & 0x7F)});
                First &f = first[e.channel];
                if (e.time < f.time)
                    f = {e.time, static_cast<int>(s), i};
            }
        }
    }
    for (size_t s = 0; s < slots.size(); ++s)
        for (size_t i = 0; i < slots[s].size(); ++i) {
            const TrackEvent &e = slots[s][i];
            if (e.channel < kChannels && isNoteOn(e) && before(first[e.channel], e.time, static_cast<int>(s), i))
                plan.defaultChannels |= static_cast<uint16_t>(1u << e.channel);
        }
    if (clickChannel >= 0 && clickChannel < kChannels)
        plan.defaultChannels |= static_cast<uint16_t>(1u << clickChannel);
    return plan;
}

MMSYNTHPLAN storedSongSoundPlan(int clickChannel)
{
    std::vector<std::vector<TrackEvent>> slots(ZX_TRACK_SLOTS);
    for (int16_t slot = 0; slot < ZX_TRACK_SLOTS; ++slot) {
        const int16_t n = MIDIGETTRACKLENGTH(slot);
        if (n <= 0)
            continue;
        slots[slot].resize(static_cast<size_t>(n));
        slots[slot].resize(static_cast<size_t>(std::max<int32_t>(0, MIDIGETTRACKEVENTS(slot, 0, n, slots[slot].data()))));
    }
    return soundPlan(slots, clickChannel);
}

bool operator==(const MMSYNTHPLAN &a, const MMSYNTHPLAN &b)
{
    if (a.defaultChannels != b.defaultChannels || a.count != b.count)
        return false;
    for (uint16_t i = 0; i < a.count; ++i)
        if (a.presets[i].drum != b.presets[i].drum || a.presets[i].bank != b.presets[i].bank ||
            a.presets[i].program != b.presets[i].program)
            return false;
    return true;
}

} // namespace qorvina::midiout
