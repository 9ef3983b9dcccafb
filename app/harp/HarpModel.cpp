#include "HarpModel.h"

#include <algorithm>
#include <cstdio>

namespace qorvina::harp {

const HarpKey harpKeyTable[kKeyCount] = {
    {"G", -5}, {"Ab", -4}, {"A", -3}, {"Bb", -2}, {"B", -1}, {"C", 0},
    {"C#", 1}, {"D", 2},   {"Eb", 3}, {"E", 4},   {"F", 5},  {"F#", 6},
};

const char *const noteNames[12] = {"C",  "C#", "D",  "Eb", "E",  "F",
                                   "F#", "G",  "Ab", "A",  "Bb", "B"};

const char *const techniqueWords[kTechniqueCount] = {"Draw",  "Blow",  "1Bend",
                                                     "2Bend", "3Bend", "Over!"};

const int16_t blowOffsets[kHoleCount] = {0, 4, 7, 12, 16, 19, 24, 28, 31, 36};
const int16_t drawOffsets[kHoleCount] = {2, 7, 11, 14, 17, 21, 23, 26, 29, 33};

int16_t harpKey = 5;
int16_t harpOctave = 5;
int16_t tabLowKey = 0;
int16_t tabHighKey = 0;
TabEntry tabTable[kTabTableSize] = {};

namespace {

bool validHole(int hole) { return hole >= 0 && hole < kHoleCount; }

// The offset of a key index; an index outside the table reads as the C harp rather than
// beyond the array.
int16_t keyOffset(int harpKeyIndex)
{
    if (harpKeyIndex < 0 || harpKeyIndex >= kKeyCount)
        return 0;
    return harpKeyTable[harpKeyIndex].semitoneOffset;
}

const char *techniqueSuffix(int technique)
{
    switch (technique) {
    case Bend1: return "'";
    case Bend2: return "''";
    case Bend3: return "'''";
    case Over: return "o";
    default: return "";
    }
}

} // namespace

int16_t holeSemitone(int hole, int technique)
{
    if (!validHole(hole))
        return 0;
    const int b = blowOffsets[hole];
    const int d = drawOffsets[hole];
    const int high = std::max(b, d);
    const int low = std::min(b, d);
    int s = 0;
    switch (technique) {
    case Draw: s = d; break;
    case Blow: s = b; break;
    case Bend1: s = high - 1; break;
    case Bend2: s = high - 2; break;
    case Bend3: s = high - 3; break;
    case Over: s = high + 1; break;
    default: return 0;
    }
    // A bend never goes below the hole's lower reed.
    return static_cast<int16_t>(std::max(s, low));
}

int16_t holeKeyNumber(int harpKeyIndex, int hole, int technique)
{
    return static_cast<int16_t>(holeSemitone(hole, technique) + keyOffset(harpKeyIndex) +
                                harpOctave * 12);
}

const char *holeNoteName(int harpKeyIndex, int hole, int technique)
{
    return noteNames[(holeSemitone(hole, technique) + keyOffset(harpKeyIndex) + 12) % 12];
}

void buildTabTable()
{
    tabLowKey = static_cast<int16_t>(harpOctave * 12 + keyOffset(harpKey));
    tabHighKey = static_cast<int16_t>(tabLowKey + kTabTableSize - 1);
    for (int i = 0; i < kTabTableSize; ++i) {
        TabEntry entry{};
        bool found = false;
        // Techniques in code order, holes 1 to 10: draw wins ties with blow, unbent notes win
        // over bends and bends over overblows.
        for (int t = 0; t < kTechniqueCount && !found; ++t) {
            for (int h = 0; h < kHoleCount && !found; ++h) {
                if (holeKeyNumber(harpKey, h, t) != tabLowKey + i)
                    continue;
                found = true;
                entry.holeIndex = static_cast<uint8_t>(h);
                entry.technique = static_cast<uint8_t>(t);
                // "+" for a blow, then the hole number, then the technique's mark.
                const std::string text = std::string(t == Blow ? "+" : "") +
                                         std::to_string(h + 1) + techniqueSuffix(t);
                std::snprintf(entry.tabText, sizeof entry.tabText, "%s", text.c_str());
            }
        }
        tabTable[i] = entry;
    }
}

int16_t lookupTab(int key, TabEntry &entry)
{
    if (key < tabLowKey || key > tabHighKey) {
        entry = TabEntry{};
        return -1;
    }
    entry = tabTable[key - tabLowKey];
    return 0;
}

OctaveTag octaveTag(int v)
{
    return v >= 0 ? OctaveTag{'+', v} : OctaveTag{'-', -v};
}

std::string describeNote(int key)
{
    TabEntry entry;
    char text[64];
    const char *name = noteNames[((key % 12) + 12) % 12];
    if (lookupTab(key, entry) == 0) {
        std::snprintf(text, sizeof text, "%s (%s,%s %d)", entry.tabText, name,
                      techniqueWords[entry.technique], entry.holeIndex + 1);
    } else {
        const OctaveTag tag = octaveTag(relativeOctave(key));
        std::snprintf(text, sizeof text, "Not! (%s %c%dva)", name, tag.sign, tag.magnitude);
    }
    return text;
}

} // namespace qorvina::harp
