#include "HarpModel.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <iterator>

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

const Tuning tuningTable[kTuningCount] = {
    {"Richter", {0, 4, 7, 12, 16, 19, 24, 28, 31, 36}, {2, 7, 11, 14, 17, 21, 23, 26, 29, 33}},
    {"Paddy Richter", {0, 4, 9, 12, 16, 19, 24, 28, 31, 36}, {2, 7, 11, 14, 17, 21, 23, 26, 29, 33}},
    {"Country", {0, 4, 7, 12, 16, 19, 24, 28, 31, 36}, {2, 7, 11, 14, 18, 21, 23, 26, 29, 33}},
    {"Natural Minor", {0, 3, 7, 12, 15, 19, 24, 27, 31, 36}, {2, 7, 10, 14, 17, 21, 22, 26, 29, 33}},
    {"Harmonic Minor", {0, 3, 7, 12, 15, 19, 24, 27, 31, 36}, {2, 7, 11, 14, 17, 20, 23, 26, 29, 32}},
    {"Melody Maker", {0, 4, 9, 12, 16, 19, 24, 28, 31, 36}, {2, 7, 11, 14, 18, 21, 23, 26, 30, 33}},
};

int16_t harpKey = 5;
int16_t harpOctave = 5;
int16_t harpTuning = Richter;
int16_t tabLowKey = 0;
int16_t tabHighKey = 0;
TabEntry tabTable[kTabTableSize] = {};

namespace {

bool sameNameIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool validHole(int hole) { return hole >= 0 && hole < kHoleCount; }

const Tuning &tuningOf(int tuning)
{
    return tuningTable[tuning >= 0 && tuning < kTuningCount ? tuning : Richter];
}

// The tab table of a tuning relative to hole 1 blow: techniques in code order, holes 1 to
// 10, the first pair that sounds the key wins. So draw wins every tie with blow, unbent
// notes win over bends and bends over overblows; a key no pair sounds stays empty.
void searchTabTable(int tuning, TabEntry (&table)[kTabTableSize]);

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

int tuningIndex(std::string_view name)
{
    auto squeeze = [](std::string_view s) {
        std::string out;
        for (char c : s)
            if (c != ' ' && c != '-' && c != '_')
                out += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        return out;
    };
    const std::string wanted = squeeze(name);
    for (int t = 0; t < kTuningCount; ++t)
        if (!wanted.empty() && squeeze(tuningTable[t].name) == wanted)
            return t;
    return -1;
}

int16_t holeSemitone(int hole, int technique) { return tuningSemitone(harpTuning, hole, technique); }

bool drawIsHigher(int tuning, int hole)
{
    return validHole(hole) && tuningOf(tuning).draw[hole] > tuningOf(tuning).blow[hole];
}

bool hasTechnique(int tuning, int hole, int technique)
{
    if (!validHole(hole) || technique < 0 || technique >= kTechniqueCount)
        return false;
    if (technique == Draw || technique == Blow || technique == Over)
        return true;
    const Tuning &t = tuningOf(tuning);
    const int high = std::max(t.blow[hole], t.draw[hole]);
    const int low = std::min(t.blow[hole], t.draw[hole]);
    return high - (technique - Bend1 + 1) > low;
}

int16_t tuningSemitone(int tuning, int hole, int technique)
{
    if (!validHole(hole))
        return 0;
    const int b = tuningOf(tuning).blow[hole];
    const int d = tuningOf(tuning).draw[hole];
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

namespace {

void searchTabTable(int tuning, TabEntry (&table)[kTabTableSize])
{
    for (int i = 0; i < kTabTableSize; ++i) {
        TabEntry entry{};
        bool found = false;
        for (int t = 0; t < kTechniqueCount && !found; ++t) {
            for (int h = 0; h < kHoleCount && !found; ++h) {
                if (tuningSemitone(tuning, h, t) != i)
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
        table[i] = entry;
    }
}

} // namespace

const TabEntry *tuningTabTable(int tuning)
{
    // Built on first use, once per tuning, then only read.
    static const auto tables = [] {
        std::array<std::array<TabEntry, kTabTableSize>, kTuningCount> all{};
        for (int t = 0; t < kTuningCount; ++t) {
            TabEntry table[kTabTableSize];
            searchTabTable(t, table);
            std::copy(std::begin(table), std::end(table), all[static_cast<std::size_t>(t)].begin());
        }
        return all;
    }();
    return tables[static_cast<std::size_t>(tuning >= 0 && tuning < kTuningCount ? tuning : Richter)].data();
}

void buildTabTable()
{
    tabLowKey = static_cast<int16_t>(harpOctave * 12 + keyOffset(harpKey));
    tabHighKey = static_cast<int16_t>(tabLowKey + kTabTableSize - 1);
    // Key and octave shift every candidate by the same amount, so the search runs over the
    // semitones above hole 1 blow and the result only depends on the tuning: the table
    // searched once for it is copied.
    if (harpTuning < 0 || harpTuning >= kTuningCount) {
        searchTabTable(harpTuning, tabTable);
        return;
    }
    const TabEntry *table = tuningTabTable(harpTuning);
    std::copy(table, table + kTabTableSize, std::begin(tabTable));
}

int16_t lookupTab(int key, TabEntry &entry)
{
    if (key < tabLowKey || key > tabHighKey) {
        entry = TabEntry{};
        return -1;
    }
    entry = tabTable[key - tabLowKey];
    if (entry.tabText[0] == '\0') { // a key this tuning has no hole for
        entry = TabEntry{};
        return -1;
    }
    return 0;
}

std::string harpName(int harpKeyIndex, int octave, int tuning)
{
    const OctaveTag tag = octaveTag(octave - 5);
    char text[64];
    std::snprintf(text, sizeof text, "%s Harp (%c%dva)",
                  harpKeyTable[harpKeyIndex >= 0 && harpKeyIndex < kKeyCount ? harpKeyIndex : 5].name,
                  tag.sign, tag.magnitude);
    std::string name = text;
    if (tuning > Richter && tuning < kTuningCount)
        name += std::string(" ") + tuningTable[tuning].name;
    return name;
}

std::string currentHarpName() { return harpName(harpKey, harpOctave, harpTuning); }

OctaveTag octaveTag(int v)
{
    return v >= 0 ? OctaveTag{'+', v} : OctaveTag{'-', -v};
}

std::string describeNote(int key)
{
    // Put together by hand: the hint line describes a note at every move over the view.
    TabEntry entry;
    const char *name = noteNames[((key % 12) + 12) % 12];
    std::string text;
    if (lookupTab(key, entry) == 0) {
        text = entry.tabText;
        text += " (";
        text += name;
        text += ',';
        text += techniqueWords[entry.technique];
        text += ' ';
        text += std::to_string(entry.holeIndex + 1);
        text += ')';
    } else {
        const OctaveTag tag = octaveTag(relativeOctave(key));
        text = "Not! (";
        text += name;
        text += ' ';
        text += tag.sign;
        text += std::to_string(tag.magnitude);
        text += "va)";
    }
    return text;
}

int harpKeyIndex(std::string_view name)
{
    for (int i = 0; i < kKeyCount; ++i)
        if (sameNameIgnoringCase(name, harpKeyTable[i].name))
            return i;
    // Harps of the black keys are sold under either name; these are the table's other spelling.
    static constexpr struct {
        const char *alias;
        int index;
    } aliases[] = {{"Db", 6}, {"Gb", 11}, {"A#", 3}, {"D#", 8}, {"G#", 1}};
    for (const auto &a : aliases)
        if (sameNameIgnoringCase(name, a.alias))
            return a.index;
    return -1;
}

} // namespace qorvina::harp
