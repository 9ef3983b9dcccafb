#include "HarpModel.h"
#include "TuningFiles.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <iterator>

namespace qorvina::harp {

const HarpKey harpKeyTable[kAllKeyCount] = {
    {"G", -5}, {"Ab", -4}, {"A", -3}, {"Bb", -2}, {"B", -1}, {"C", 0},
    {"C#", 1}, {"D", 2},   {"Eb", 3}, {"E", 4},   {"F", 5},  {"F#", 6},
    {"Low G", -17}, {"Low Ab", -16}, {"Low A", -15}, {"Low Bb", -14}, {"Low B", -13},
    {"Low C", -12}, {"Low C#", -11}, {"Low D", -10}, {"Low Eb", -9},  {"Low E", -8},
    {"Low F", -7},  {"Low F#", -6},  {"High G", 7},
};

const char *const noteNames[12] = {"C",  "C#", "D",  "Eb", "E",  "F",
                                   "F#", "G",  "Ab", "A",  "Bb", "B"};

const char *const techniqueWords[kTechniqueCount] = {"Draw",  "Blow",  "1Bend", "2Bend",
                                                     "3Bend", "Over!", "VBend"};

const int16_t blowOffsets[kHoleCount] = {0, 4, 7, 12, 16, 19, 24, 28, 31, 36};
const int16_t drawOffsets[kHoleCount] = {2, 7, 11, 14, 17, 21, 23, 26, 29, 33};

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

// The tunings in use and the tab table of each, replaced together by setTunings.
struct TuningSet {
    std::vector<Tuning> list;
    std::vector<std::array<TabEntry, kTabTableSize>> tables;
};

void searchTabTable(int tuning, TabEntry (&table)[kTabTableSize]);

void buildTables(TuningSet &set)
{
    set.tables.assign(set.list.size(), {});
    for (std::size_t t = 0; t < set.list.size(); ++t) {
        TabEntry table[kTabTableSize];
        searchTabTable(static_cast<int>(t), table);
        std::copy(std::begin(table), std::end(table), set.tables[t].begin());
    }
}

TuningSet &tuningSet()
{
    // The shipped tunings until the tuning files are loaded.
    static TuningSet set = [] {
        TuningSet s;
        s.list = shippedTunings();
        return s;
    }();
    return set;
}

const Tuning &tuningOf(int tuning)
{
    const std::vector<Tuning> &list = tuningSet().list;
    return list[tuning >= 0 && tuning < int(list.size()) ? std::size_t(tuning) : 0];
}

// The offset of a key index; an index outside the table reads as the C harp rather than
// beyond the array.
int16_t keyOffset(int harpKeyIndex)
{
    if (harpKeyIndex < 0 || harpKeyIndex >= kAllKeyCount)
        return 0;
    return harpKeyTable[harpKeyIndex].semitoneOffset;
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
    const std::vector<Tuning> &list = tunings();
    for (std::size_t t = 0; t < list.size(); ++t)
        if (!wanted.empty() && squeeze(list[t].name) == wanted)
            return static_cast<int>(t);
    return -1;
}

const std::vector<Tuning> &tunings() { return tuningSet().list; }

int tuningCount() { return static_cast<int>(tuningSet().list.size()); }

const Tuning &tuningAt(int tuning) { return tuningOf(tuning); }

void setTunings(std::vector<Tuning> list)
{
    if (list.empty())
        return;
    TuningSet &set = tuningSet();
    set.list = std::move(list);
    buildTables(set);
    if (harpTuning < 0 || harpTuning >= tuningCount())
        harpTuning = Richter;
    buildTabTable();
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
    const Tuning &t = tuningOf(tuning);
    if (technique == Draw || technique == Blow)
        return true;
    if (technique == Over || technique == ValveBend)
        return (technique == ValveBend) == t.valved[hole];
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
    case ValveBend: return static_cast<int16_t>(low - 1);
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
    return noteNames[((holeSemitone(hole, technique) + keyOffset(harpKeyIndex)) % 12 + 12) % 12];
}

namespace {

void searchTabTable(int tuning, TabEntry (&table)[kTabTableSize])
{
    for (int i = 0; i < kTabTableSize; ++i) {
        TabEntry entry{};
        bool found = false;
        for (int t = 0; t < kTechniqueCount && !found; ++t) {
            for (int h = 0; h < kHoleCount && !found; ++h) {
                if ((t == Over || t == ValveBend) && !hasTechnique(tuning, h, t))
                    continue;
                if (tuningSemitone(tuning, h, t) != i)
                    continue;
                found = true;
                entry.holeIndex = static_cast<uint8_t>(h);
                entry.technique = static_cast<uint8_t>(t);
                const std::string text = tabTextIn(tuning, h, t, TabNotation::Classic, OverMarks::O);
                std::snprintf(entry.tabText, sizeof entry.tabText, "%s", text.c_str());
            }
        }
        table[i] = entry;
    }
}

} // namespace

const TabEntry *tuningTabTable(int tuning)
{
    TuningSet &set = tuningSet();
    if (set.tables.size() != set.list.size())
        buildTables(set);
    return set.tables[tuning >= 0 && tuning < int(set.tables.size()) ? std::size_t(tuning) : 0].data();
}

void buildTabTable()
{
    tabLowKey = static_cast<int16_t>(harpOctave * 12 + keyOffset(harpKey));
    tabHighKey = static_cast<int16_t>(tabLowKey + kTabTableSize - 1);
    // Key and octave shift every candidate by the same amount, so the search runs over the
    // semitones above hole 1 blow and the result only depends on the tuning: the table
    // searched once for it is copied.
    const TabEntry *table = tuningTabTable(harpTuning);
    std::copy(table, table + kTabTableSize, std::begin(tabTable));
    if (tabNotation == TabNotation::Classic && overMarks == OverMarks::O)
        return;
    for (TabEntry &e : tabTable)
        if (e.tabText[0] != '\0') {
            const std::string text = tabTextIn(harpTuning, e.holeIndex, e.technique, tabNotation, overMarks);
            std::snprintf(e.tabText, sizeof e.tabText, "%s", text.c_str());
        }
}

TabNotation tabNotation = TabNotation::Classic;
OverMarks overMarks = OverMarks::O;
const char *const tabNotationNames[kTabNotationCount] = {"classic", "signs", "draw-plain",
                                                         "letters", "b-bends"};
const char *const overMarksNames[kOverMarksCount] = {"o", "o/od", "ob/od"};

namespace {

// Whether the technique is played blowing: the blow itself, a bend of a blow reed that is
// the higher one, and an overblow or valve bend where the blow reed is the lower one.
bool blown(int tuning, int hole, int technique)
{
    const bool drawHigher = drawIsHigher(tuning, hole);
    switch (technique) {
    case Blow: return true;
    case Draw: return false;
    case Over:
    case ValveBend: return drawHigher;
    default: return !drawHigher;
    }
}

int bendSteps(int technique)
{
    if (technique >= Bend1 && technique <= Bend3)
        return technique - Bend1 + 1;
    return technique == ValveBend ? 1 : 0;
}

std::string overMark(bool blow, OverMarks marks)
{
    switch (marks) {
    case OverMarks::OOd: return blow ? "o" : "od";
    case OverMarks::ObOd: return blow ? "ob" : "od";
    default: return "o";
    }
}

} // namespace

std::string tabTextIn(int tuning, int hole, int technique, TabNotation notation, OverMarks marks)
{
    const bool blow = blown(tuning, hole, technique);
    const std::string number = std::to_string(hole + 1);
    const int steps = bendSteps(technique);
    const std::string over = technique == Over ? overMark(blow, marks) : "";
    const char *sign = blow ? "+" : "-";
    switch (notation) {
    case TabNotation::Signs: return sign + number + std::string(std::size_t(steps), '\'') + over;
    case TabNotation::DrawPlain:
        return number + (blow ? "+" : "") + std::string(std::size_t(steps), '\'') + over;
    case TabNotation::Letters:
        return number + (blow ? "B" : "D") + std::string(std::size_t(steps), 'b') + over;
    case TabNotation::BBends: return sign + number + std::string(std::size_t(steps), 'b') + over;
    default: break;
    }
    // The classic: only a plain blow is signed, and a valve bend, since the hole's other
    // reed bends too.
    const char *prefix = technique == Blow ? "+" : technique == ValveBend ? sign : "";
    return prefix + number + std::string(std::size_t(steps), '\'') + over;
}

bool parseNotation(std::string_view text, TabNotation &notation, OverMarks &marks)
{
    std::string squeezed;
    for (char c : text)
        if (c != ' ' && c != '_')
            squeezed += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto comma = squeezed.find(',');
    const std::string name = squeezed.substr(0, comma);
    const std::string mark = comma == std::string::npos ? "o" : squeezed.substr(comma + 1);
    int n = -1, m = -1;
    for (int i = 0; i < kTabNotationCount; ++i)
        if (name == tabNotationNames[i])
            n = i;
    for (int i = 0; i < kOverMarksCount; ++i)
        if (mark == overMarksNames[i])
            m = i;
    if (n < 0 || m < 0)
        return false;
    notation = static_cast<TabNotation>(n);
    marks = static_cast<OverMarks>(m);
    return true;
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
                  harpKeyTable[harpKeyIndex >= 0 && harpKeyIndex < kAllKeyCount ? harpKeyIndex : 5].name,
                  tag.sign, tag.magnitude);
    std::string name = text;
    if (tuning > Richter && tuning < tuningCount())
        name += " " + tuningAt(tuning).name;
    return name;
}

std::string currentHarpName() { return harpName(harpKey, harpOctave, harpTuning); }

std::string soldAsKeyName(int harpKeyIndex, int tuning)
{
    if (!tuningAt(tuning).soldAsSecondPosition)
        return {};
    const int key = harpKeyIndex >= 0 && harpKeyIndex < kAllKeyCount ? harpKeyIndex : 5;
    // A fifth up: seven steps of the standard keys' table, in the key's own register.
    const int base = key >= kFirstLowKey && key < kFirstLowKey + kKeyCount ? kFirstLowKey : 0;
    return harpKeyTable[base + (standardKeyOf(key) + 7) % kKeyCount].name;
}

std::string harpListName(int harpKeyIndex, int tuning)
{
    const int key = harpKeyIndex >= 0 && harpKeyIndex < kAllKeyCount ? harpKeyIndex : 5;
    const std::string name = harpKeyTable[key].name;
    const std::string sold = soldAsKeyName(harpKeyIndex, tuning);
    return sold.empty() ? name : name + " layout (sold as " + sold + ")";
}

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

namespace {

// The index of a standard key's name (or its other spelling) in any letter case; -1 if none.
int standardKeyIndex(std::string_view name)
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

// Whether name starts with word in any letter case; if so, the rest is left in name.
bool dropPrefix(std::string &name, std::string_view word)
{
    if (name.size() <= word.size() ||
        !sameNameIgnoringCase(std::string_view(name).substr(0, word.size()), word))
        return false;
    name.erase(0, word.size());
    return true;
}

} // namespace

int harpKeyIndex(std::string_view name)
{
    std::string squeezed;
    for (char c : name)
        if (c != ' ' && c != '-' && c != '_')
            squeezed += c;
    if (dropPrefix(squeezed, "low")) {
        const int k = standardKeyIndex(squeezed);
        return k < 0 ? -1 : kFirstLowKey + k;
    }
    if (dropPrefix(squeezed, "high"))
        return standardKeyIndex(squeezed) == 0 ? kHighGKey : -1;
    return standardKeyIndex(name);
}

int standardKeyOf(int harpKeyIndex)
{
    if (harpKeyIndex >= kFirstLowKey && harpKeyIndex < kFirstLowKey + kKeyCount)
        return harpKeyIndex - kFirstLowKey;
    return harpKeyIndex == kHighGKey ? 0 : harpKeyIndex;
}

std::string loadTuningFiles()
{
    TuningLoad load = readTunings(tuningFolders());
    setTunings(std::move(load.tunings));
    std::string message;
    for (const std::string &p : load.problems)
        message += (message.empty() ? "" : "\n") + p;
    if (!message.empty())
        message = "These tuning files are damaged and were left out; the other tunings are "
                  "loaded:\n" + message;
    return message;
}

} // namespace qorvina::harp
