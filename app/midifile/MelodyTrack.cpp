#include "MelodyTrack.h"

#include "zentrax.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

namespace qorvina::midifile {

bool preferMelodyTrack = false;

namespace {

constexpr int kPercussionChannel = 9;
constexpr uint16_t kNoteOn = 0x90;
constexpr uint16_t kProgramChange = 0xC0;

// General MIDI programs (0-based) of drums and other unpitched percussion: Agogo, Woodblock,
// Taiko Drum, Melodic Tom, Synth Drum, Reverse Cymbal. Tinkle Bell and Steel Drums play tunes.
bool drumProgram(int program)
{
    return program == 113 || (program >= 115 && program <= 119);
}

using Programs = std::array<int, 16>;

// Word beginnings that name a part carrying the tune.
constexpr std::string_view kMelodyWords[] = {
    "melod", "lead", "voice", "vocal", "vox", "singer", "solo", "harmonica", "mouth organ",
    "flute", "whistle", "sax", "recorder", "piccolo", "ocarina", "tune", "theme", "tenor",
};

struct SlotSummary {
    int slot = 0;
    int notes = 0;         // note-ons with a velocity
    int percussion = 0;    // of them on the percussion channel
    int onHarp = 0;        // of them from lowKey to highKey
    int starts = 0;        // ticks on which notes start
    int loneStarts = 0;    // of them with one note only
    int medianKey = 0;
    // The highest line: the top note of each tick on which notes start.
    int topInMiddle = 0;   // top notes in the middle half of the harp's range
    int topOnHarp = 0;     // top notes from lowKey to highKey
    int topMedianKey = 0;
};

int median(std::vector<int> keys)
{
    if (keys.empty())
        return 0;
    auto mid = keys.begin() + static_cast<long>(keys.size() / 2);
    std::nth_element(keys.begin(), mid, keys.end());
    return *mid;
}

// The program each channel starts with: its earliest program change in any slot (a
// file's first track often sets up the channels that the other tracks play).
Programs startingPrograms(int slots)
{
    Programs programs{};
    std::array<int32_t, 16> setAt;
    setAt.fill(INT32_MAX);
    for (int16_t slot = 0; slot < slots; ++slot) {
        const int16_t length = MIDIGETTRACKLENGTH(slot);
        for (int16_t i = 0; i < length; ++i) {
            TrackEvent ev{};
            if (MIDIGETTRACKEVENT(slot, i, &ev) != ZX_OK)
                break;
            if (ev.status == kProgramChange && ev.channel < 16 && ev.time < setAt[ev.channel]) {
                setAt[ev.channel] = ev.time;
                programs[ev.channel] = ev.data1 & 0x7F;
            }
        }
    }
    return programs;
}

// The top line's figures from the top key of each starting tick.
void summariseTopLine(SlotSummary &s, const std::map<int32_t, int> &topKeys, int lowKey,
                      int highKey)
{
    const int quarter = (highKey - lowKey) / 4;
    std::vector<int> keys;
    for (const auto &[tick, key] : topKeys) {
        keys.push_back(key);
        if (key >= lowKey && key <= highKey)
            ++s.topOnHarp;
        if (key >= lowKey + quarter && key <= highKey - quarter)
            ++s.topInMiddle;
    }
    s.topMedianKey = median(std::move(keys));
}

SlotSummary summarise(int slot, Programs programs, int lowKey, int highKey)
{
    SlotSummary s;
    s.slot = slot;
    const int16_t length = MIDIGETTRACKLENGTH(static_cast<int16_t>(slot));
    std::vector<int> keys;
    std::map<int32_t, int> perTick, topKeys;
    for (int16_t i = 0; i < length; ++i) {
        TrackEvent ev{};
        if (MIDIGETTRACKEVENT(static_cast<int16_t>(slot), i, &ev) != ZX_OK)
            break;
        if (ev.status == kProgramChange && ev.channel < 16)
            programs[ev.channel] = ev.data1 & 0x7F;
        if (ev.status != kNoteOn || (ev.data2 & 0xFF) == 0 || ev.channel >= 16)
            continue;
        const int key = ev.data1 & 0x7F;
        ++s.notes;
        if (ev.channel == kPercussionChannel || drumProgram(programs[ev.channel])) {
            ++s.percussion;
            continue; // a drum's key is an instrument, not a pitch
        }
        if (key >= lowKey && key <= highKey)
            ++s.onHarp;
        keys.push_back(key);
        ++perTick[ev.time];
        int &top = topKeys.try_emplace(ev.time, key).first->second;
        top = std::max(top, key);
    }
    s.starts = static_cast<int>(perTick.size());
    for (const auto &[tick, count] : perTick)
        if (count == 1)
            ++s.loneStarts;
    s.medianKey = median(std::move(keys));
    summariseTopLine(s, topKeys, lowKey, highKey);
    return s;
}

bool isPercussion(const SlotSummary &s) { return 2 * s.percussion > s.notes; }

// Mostly one note at a time, and mostly on the harp: a bass line passes the first test.
bool singleLine(const SlotSummary &s)
{
    return s.starts > 0 && 4 * s.loneStarts >= 3 * s.starts &&
           2 * s.onHarp >= s.notes - s.percussion;
}

// More notes on the harp first, then the higher median pitch.
bool better(const SlotSummary &a, const SlotSummary &b)
{
    if (a.onHarp != b.onHarp)
        return a.onHarp > b.onHarp;
    return a.medianKey > b.medianKey;
}

// For songs whose tune shares a track with its accompaniment: the highest line with more
// notes in the middle of the harp's range, then on the harp at all, then the higher one.
bool betterTopLine(const SlotSummary &a, const SlotSummary &b)
{
    if (a.topInMiddle != b.topInMiddle)
        return a.topInMiddle > b.topInMiddle;
    if (a.topOnHarp != b.topOnHarp)
        return a.topOnHarp > b.topOnHarp;
    return a.topMedianKey > b.topMedianKey;
}

} // namespace

bool melodyName(const std::string &name)
{
    std::string lower(name.size(), ' ');
    std::transform(name.begin(), name.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (std::string_view word : kMelodyWords)
        for (std::size_t at = lower.find(word); at != std::string::npos;
             at = lower.find(word, at + 1))
            if (at == 0 || !std::isalpha(static_cast<unsigned char>(lower[at - 1])))
                return true;
    return false;
}

MelodyPick pickMelodyTrack(const std::array<std::string, 16> &names, int lowKey, int highKey)
{
    const SlotSummary *bestNamed = nullptr;
    const SlotSummary *bestLine = nullptr;
    const SlotSummary *bestTop = nullptr;
    const int slotCount = static_cast<int>(names.size());
    const Programs programs = startingPrograms(slotCount);
    std::vector<SlotSummary> slots;
    slots.reserve(names.size());
    for (int slot = 0; slot < slotCount; ++slot)
        slots.push_back(summarise(slot, programs, lowKey, highKey));
    for (const SlotSummary &s : slots) {
        if (s.notes == 0 || isPercussion(s))
            continue;
        if (melodyName(names[static_cast<std::size_t>(s.slot)])) {
            if (!bestNamed || better(s, *bestNamed))
                bestNamed = &s;
        } else if (singleLine(s) && s.onHarp > 0 && (!bestLine || better(s, *bestLine))) {
            bestLine = &s;
        }
        if (s.topOnHarp > 0 && (!bestTop || betterTopLine(s, *bestTop)))
            bestTop = &s;
    }
    if (bestNamed)
        return {bestNamed->slot, MelodyReason::Named};
    if (bestLine)
        return {bestLine->slot, MelodyReason::Line};
    if (bestTop)
        return {bestTop->slot, MelodyReason::TopLine};
    return {};
}

} // namespace qorvina::midifile
