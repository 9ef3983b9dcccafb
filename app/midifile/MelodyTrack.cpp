#include "MelodyTrack.h"

#include "zentrax.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <string_view>
#include <vector>

namespace qorvina::midifile {

bool preferMelodyTrack = false;

namespace {

constexpr int kPercussionChannel = 9;
constexpr uint16_t kNoteOn = 0x90;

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
};

SlotSummary summarise(int slot, int lowKey, int highKey)
{
    SlotSummary s;
    s.slot = slot;
    const int16_t length = MIDIGETTRACKLENGTH(static_cast<int16_t>(slot));
    std::vector<int> keys;
    std::map<int32_t, int> perTick;
    for (int16_t i = 0; i < length; ++i) {
        TrackEvent ev{};
        if (MIDIGETTRACKEVENT(static_cast<int16_t>(slot), i, &ev) != ZX_OK)
            break;
        if (ev.status != kNoteOn || (ev.data2 & 0xFF) == 0)
            continue;
        const int key = ev.data1 & 0x7F;
        ++s.notes;
        if (ev.channel == kPercussionChannel)
            ++s.percussion;
        if (key >= lowKey && key <= highKey)
            ++s.onHarp;
        keys.push_back(key);
        ++perTick[ev.time];
    }
    s.starts = static_cast<int>(perTick.size());
    for (const auto &[tick, count] : perTick)
        if (count == 1)
            ++s.loneStarts;
    if (!keys.empty()) {
        auto mid = keys.begin() + static_cast<long>(keys.size() / 2);
        std::nth_element(keys.begin(), mid, keys.end());
        s.medianKey = *mid;
    }
    return s;
}

bool isPercussion(const SlotSummary &s) { return 2 * s.percussion > s.notes; }

bool singleLine(const SlotSummary &s) { return s.starts > 0 && 4 * s.loneStarts >= 3 * s.starts; }

// More notes on the harp first, then the higher median pitch.
bool better(const SlotSummary &a, const SlotSummary &b)
{
    if (a.onHarp != b.onHarp)
        return a.onHarp > b.onHarp;
    return a.medianKey > b.medianKey;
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
    std::vector<SlotSummary> slots;
    slots.reserve(names.size());
    for (int slot = 0; slot < static_cast<int>(names.size()); ++slot)
        slots.push_back(summarise(slot, lowKey, highKey));
    for (const SlotSummary &s : slots) {
        if (s.notes == 0 || isPercussion(s))
            continue;
        if (melodyName(names[static_cast<std::size_t>(s.slot)])) {
            if (!bestNamed || better(s, *bestNamed))
                bestNamed = &s;
        } else if (singleLine(s) && s.onHarp > 0 && (!bestLine || better(s, *bestLine))) {
            bestLine = &s;
        }
    }
    if (bestNamed)
        return {bestNamed->slot, MelodyReason::Named};
    if (bestLine)
        return {bestLine->slot, MelodyReason::Line};
    return {};
}

} // namespace qorvina::midifile
