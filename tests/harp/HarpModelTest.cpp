// The harp model: the tab table search, lookups over keys and octaves, names and texts.
#include "HarpModel.h"

#include <gtest/gtest.h>

#include <utility>

#include <string>
#include <vector>

namespace qorvina::harp {
namespace {

class HarpModel : public ::testing::Test {
protected:
    void SetUp() override { setHarp(5, 5); }
    void TearDown() override { setHarp(5, 5); }

    static void setHarp(int key, int octave, int tuning = Richter)
    {
        harpKey = static_cast<int16_t>(key);
        harpOctave = static_cast<int16_t>(octave);
        harpTuning = static_cast<int16_t>(tuning);
        buildTabTable();
    }
};

struct Row {
    const char *text;
    int hole;   // 1-10
    Technique technique;
};

// How a C harp plays each of the 37 keys of its range, from hole 1 blow up.
const Row kExpectedTable[kTabTableSize] = {
    {"+1", 1, Blow},     {"1'", 1, Bend1},    {"1", 1, Draw},      {"1o", 1, Over},
    {"+2", 2, Blow},     {"2''", 2, Bend2},   {"2'", 2, Bend1},    {"2", 2, Draw},
    {"3'''", 3, Bend3},  {"3''", 3, Bend2},   {"3'", 3, Bend1},    {"3", 3, Draw},
    {"+4", 4, Blow},     {"4'", 4, Bend1},    {"4", 4, Draw},      {"4o", 4, Over},
    {"+5", 5, Blow},     {"5", 5, Draw},      {"5o", 5, Over},     {"+6", 6, Blow},
    {"6'", 6, Bend1},    {"6", 6, Draw},      {"6o", 6, Over},     {"7", 7, Draw},
    {"+7", 7, Blow},     {"7o", 7, Over},     {"8", 8, Draw},      {"8'", 8, Bend1},
    {"+8", 8, Blow},     {"9", 9, Draw},      {"9'", 9, Bend1},    {"+9", 9, Blow},
    {"9o", 9, Over},     {"10", 10, Draw},    {"10''", 10, Bend2}, {"10'", 10, Bend1},
    {"+10", 10, Blow},
};

TEST(HarpModelStartUp, CHarpInOctaveFiveWithHoleOneBlowAtKey60)
{
    EXPECT_EQ(harpKey, 5);
    EXPECT_EQ(harpOctave, 5);
    EXPECT_STREQ(harpKeyTable[harpKey].name, "C");
    buildTabTable();
    EXPECT_EQ(tabLowKey, 60);
    EXPECT_EQ(tabHighKey, 96);
}

// The table comes from the search over techniques and holes; key and octave only shift it,
// so every harp in every octave must give the same 37 rows.
TEST_F(HarpModel, SearchGivesTheSameTableForEveryKeyAndOctave)
{
    for (int key = 0; key < kKeyCount; ++key) {
        for (int octave : {0, 5, 10}) {
            setHarp(key, octave);
            ASSERT_EQ(tabLowKey, octave * 12 + harpKeyTable[key].semitoneOffset);
            ASSERT_EQ(tabHighKey, tabLowKey + 36);
            for (int i = 0; i < kTabTableSize; ++i) {
                SCOPED_TRACE(testing::Message() << "key " << key << " octave " << octave
                                                << " entry " << i);
                EXPECT_STREQ(tabTable[i].tabText, kExpectedTable[i].text);
                EXPECT_EQ(tabTable[i].holeIndex + 1, kExpectedTable[i].hole);
                EXPECT_EQ(tabTable[i].technique, kExpectedTable[i].technique);
                // Each entry really sounds its key.
                EXPECT_EQ(holeKeyNumber(key, tabTable[i].holeIndex, tabTable[i].technique),
                          tabLowKey + i);
            }
        }
    }
}

TEST_F(HarpModel, LookupAcrossKeysOctavesAndRangeEnds)
{
    struct Case {
        int key, octave, midiKey;
        const char *text; // nullptr: not on the harp
    };
    const Case cases[] = {
        {5, 5, 59, nullptr}, {5, 5, 60, "+1"}, {5, 5, 67, "2"}, {5, 5, 96, "+10"},
        {5, 5, 97, nullptr},
        {0, 5, 54, nullptr}, {0, 5, 55, "+1"}, {0, 5, 59, "+2"}, {0, 5, 62, "2"},
        {0, 5, 91, "+10"},   {0, 5, 92, nullptr},
        {11, 10, 125, nullptr}, {11, 10, 126, "+1"}, {11, 10, 127, "1'"},
        {0, 0, 0, "2''"},    {0, 0, 31, "+10"},  {0, 0, 32, nullptr},
    };
    for (const Case &c : cases) {
        setHarp(c.key, c.octave);
        SCOPED_TRACE(testing::Message() << "harp " << harpKeyTable[c.key].name << " octave "
                                        << c.octave << " MIDI key " << c.midiKey);
        TabEntry entry{7, 3, "junk"};
        const int16_t r = lookupTab(c.midiKey, entry);
        if (c.text) {
            EXPECT_EQ(r, 0);
            EXPECT_STREQ(entry.tabText, c.text);
        } else {
            EXPECT_EQ(r, -1);
            EXPECT_EQ(entry.holeIndex, 0);
            EXPECT_EQ(entry.technique, 0);
            EXPECT_STREQ(entry.tabText, "");
        }
    }
    setHarp(11, 10);
    EXPECT_EQ(tabLowKey, 126);
    EXPECT_EQ(tabHighKey, 162);
    setHarp(0, 0);
    EXPECT_EQ(tabLowKey, -5);
}

TEST_F(HarpModel, BendsStopAtTheLowerReed)
{
    EXPECT_EQ(holeSemitone(0, Bend2), holeSemitone(0, Blow)); // hole 1: D draw, 2 below is C
    EXPECT_EQ(holeSemitone(0, Bend3), 0);                      // clamped, not below the blow reed
    EXPECT_EQ(holeSemitone(6, Bend1), holeSemitone(6, Draw));  // hole 7: C blow, 1 below is B
    EXPECT_EQ(holeSemitone(9, Bend3), 33);                     // hole 10 3Bend reaches the draw reed
    EXPECT_EQ(holeSemitone(3, Over), 15);                      // overblow of hole 4: Eb
    EXPECT_EQ(holeSemitone(6, Over), 25);                      // overdraw of hole 7: C#
}

TEST_F(HarpModel, HoleNoteNamesFollowTheKeyButNotTheOctave)
{
    EXPECT_STREQ(holeNoteName(5, 2, Bend3), "Ab");
    EXPECT_STREQ(holeNoteName(0, 2, Bend3), "Eb");
    EXPECT_STREQ(holeNoteName(11, 0, Blow), "F#");
    EXPECT_STREQ(holeNoteName(0, 1, Draw), "D");  // G harp hole 2 draw
    harpOctave = 0;
    EXPECT_STREQ(holeNoteName(5, 2, Bend3), "Ab");
    EXPECT_STREQ(holeNoteName(0, 0, Blow), "G");  // offset -5 still wraps to a pitch class
}

// Harps of the black keys are sold under both names; either finds the same harp, and the
// enharmonic of a white key (Cb, E#) or a double sign is no harp at all.
TEST(HarpKeyNames, TableNamesAndEnharmonicAliasesInAnyCase)
{
    for (int i = 0; i < kKeyCount; ++i)
        EXPECT_EQ(harpKeyIndex(harpKeyTable[i].name), i) << harpKeyTable[i].name;
    const std::pair<const char *, const char *> aliases[] = {
        {"Db", "C#"}, {"Gb", "F#"}, {"A#", "Bb"}, {"D#", "Eb"}, {"G#", "Ab"},
        {"db", "C#"}, {"GB", "F#"}, {"a#", "Bb"}, {"f#", "F#"}, {"eB", "Eb"},
    };
    for (const auto &[alias, name] : aliases) {
        const int i = harpKeyIndex(alias);
        ASSERT_GE(i, 0) << alias;
        EXPECT_STREQ(harpKeyTable[i].name, name) << alias;
    }
    for (const char *bad : {"", "H", "Cb", "E#", "C##", "Dbb", "C# ", "#", "Bbb"})
        EXPECT_EQ(harpKeyIndex(bad), -1) << '"' << bad << '"';
}

TEST_F(HarpModel, OctaveTagHasASignAlsoForZero)
{
    struct Case {
        int v;
        char sign;
        int magnitude;
    };
    for (const Case &c : {Case{0, '+', 0}, Case{3, '+', 3}, Case{-1, '-', 1}, Case{-5, '-', 5}}) {
        const OctaveTag t = octaveTag(c.v);
        EXPECT_EQ(t.sign, c.sign) << c.v;
        EXPECT_EQ(t.magnitude, c.magnitude) << c.v;
    }
}

// Each tuning differs from the standard harp in a few reeds; the search over that tuning must
// change exactly the entries those reeds, their bends and their overblows reach, and nothing
// else, in every key and octave. An empty text is a key the tuning has no hole for.
TEST_F(HarpModel, EachTuningChangesOnlyTheEntriesOfItsRetunedReeds)
{
    struct Changed {
        int i;
        const char *text;
    };
    struct Case {
        TuningId tuning;
        const char *name;
        std::vector<Changed> changed;
    };
    const Case cases[] = {
        {PaddyRichter, "Paddy Richter", {{8, "2o"}, {9, "+3"}}},
        {Country, "Country", {{17, "5'"}, {18, "5"}}},
        {NaturalMinor, "Natural Minor",
         {{3, "+2"}, {4, "2'''"}, {8, "3''"}, {9, "3'"}, {10, "3"}, {11, "3o"}, {15, "+5"},
          {16, "5'"}, {22, "7"}, {23, "7'"}, {27, "+8"}, {28, "8o"}}},
        {HarmonicMinor, "Harmonic Minor",
         {{3, "+2"}, {4, "2'''"}, {15, "+5"}, {16, "5'"}, {20, "6"}, {21, "6o"}, {22, ""},
          {27, "+8"}, {28, "8o"}, {32, "10"}, {33, "10'''"}}},
        {MelodyMaker, "Melody Maker",
         {{8, "2o"}, {9, "+3"}, {17, "5'"}, {18, "5"}, {29, "8o"}, {30, "9"}}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(tuningAt(c.tuning).name, c.name);
        for (int key : {0, 5, 11}) {
            for (int octave : {0, 5, 10}) {
                setHarp(key, octave, c.tuning);
                for (int i = 0; i < kTabTableSize; ++i) {
                    SCOPED_TRACE(testing::Message() << c.name << " key " << key << " octave "
                                                    << octave << " entry " << i);
                    const char *expected = kExpectedTable[i].text;
                    for (const Changed &ch : c.changed)
                        if (ch.i == i)
                            expected = ch.text;
                    EXPECT_STREQ(tabTable[i].tabText, expected);
                    EXPECT_STREQ(tuningTabTable(c.tuning)[i].tabText, expected);
                    TabEntry entry;
                    const int16_t r = lookupTab(tabLowKey + i, entry);
                    if (*expected == '\0') {
                        EXPECT_EQ(r, -1);
                        EXPECT_STREQ(entry.tabText, "");
                        continue;
                    }
                    EXPECT_EQ(r, 0);
                    EXPECT_EQ(holeKeyNumber(key, entry.holeIndex, entry.technique), tabLowKey + i);
                }
            }
        }
    }
}

TEST_F(HarpModel, TuningReedsBendsAndOverblows)
{
    struct Case {
        TuningId tuning;
        int hole; // 1-10
        Technique technique;
        int semitone; // -1: the hole has no such bend
    };
    const Case cases[] = {
        {Richter, 3, Bend3, 8},        {PaddyRichter, 3, Blow, 9},  {PaddyRichter, 3, Bend1, 10},
        {PaddyRichter, 3, Bend2, -1},  {PaddyRichter, 3, Bend3, -1}, {PaddyRichter, 3, Over, 12},
        {Richter, 5, Bend1, -1},       {Country, 5, Draw, 18},      {Country, 5, Bend1, 17},
        {Country, 5, Over, 19},        {NaturalMinor, 2, Bend3, 4}, {NaturalMinor, 3, Bend2, 8},
        {NaturalMinor, 3, Bend3, -1},  {NaturalMinor, 7, Bend1, 23}, {NaturalMinor, 8, Over, 28},
        {HarmonicMinor, 6, Draw, 20},  {HarmonicMinor, 6, Bend1, -1}, {HarmonicMinor, 6, Over, 21},
        {HarmonicMinor, 10, Bend3, 33}, {MelodyMaker, 9, Draw, 30}, {MelodyMaker, 9, Bend1, -1},
        {MelodyMaker, 9, Over, 32},    {MelodyMaker, 5, Bend1, 17},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << tuningAt(c.tuning).name << " hole " << c.hole
                                        << " technique " << int{c.technique});
        EXPECT_EQ(hasTechnique(c.tuning, c.hole - 1, c.technique), c.semitone >= 0);
        if (c.semitone >= 0) {
            EXPECT_EQ(tuningSemitone(c.tuning, c.hole - 1, c.technique), c.semitone);
        }
    }
    // Holes 1-6 bend on the draw reed and overblow, holes 7-10 bend on the blow reed and
    // overdraw, in every tuning of the Richter family.
    for (int t = Richter; t <= MelodyMaker; ++t)
        for (int h = 0; h < kHoleCount; ++h)
            EXPECT_EQ(drawIsHigher(t, h), h < 6) << tuningAt(t).name << " hole " << h + 1;
}

TEST_F(HarpModel, TuningNamesAndHarpNames)
{
    EXPECT_EQ(tuningIndex("Richter"), Richter);
    EXPECT_EQ(tuningIndex("paddy richter"), PaddyRichter);
    EXPECT_EQ(tuningIndex("PaddyRichter"), PaddyRichter);
    EXPECT_EQ(tuningIndex("natural-minor"), NaturalMinor);
    EXPECT_EQ(tuningIndex("HARMONIC_MINOR"), HarmonicMinor);
    EXPECT_EQ(tuningIndex("melody maker"), MelodyMaker);
    EXPECT_EQ(tuningIndex("country"), Country);
    EXPECT_EQ(tuningIndex(""), -1);
    EXPECT_EQ(tuningIndex("Lucky 13"), -1);

    EXPECT_EQ(harpName(5, 5, Richter), "C Harp (+0va)");
    EXPECT_EQ(harpName(7, 5, Country), "D Harp (+0va) Country");
    EXPECT_EQ(harpName(0, 3, NaturalMinor), "G Harp (-2va) Natural Minor");
    EXPECT_EQ(harpName(11, 10, MelodyMaker), "F# Harp (+5va) Melody Maker");

    // Pitch names on the hole buttons follow the tuning.
    harpTuning = Country;
    EXPECT_STREQ(holeNoteName(5, 4, Draw), "F#");
    EXPECT_STREQ(holeNoteName(7, 4, Draw), "Ab"); // D Country: hole 5 draw is G#, named Ab
    harpTuning = Richter;
    EXPECT_STREQ(holeNoteName(5, 4, Draw), "F");
}

TEST_F(HarpModel, DescribeNoteTexts)
{
    struct Case {
        int key, midiKey;
        const char *text;
    };
    const Case cases[] = {
        {5, 72, "+4 (C,Blow 4)"},  {5, 69, "3'' (A,2Bend 3)"}, {5, 85, "7o (C#,Over! 7)"},
        {5, 48, "Not! (C -1va)"},  {5, 98, "Not! (D +3va)"},   {5, 59, "Not! (B -1va)"},
        {5, 97, "Not! (C# +3va)"}, {0, 55, "+1 (G,Blow 1)"},   {0, 62, "2 (D,Draw 2)"},
    };
    for (const Case &c : cases) {
        setHarp(c.key, 5);
        EXPECT_EQ(describeNote(c.midiKey), c.text) << c.midiKey;
    }
}

} // namespace
} // namespace qorvina::harp
