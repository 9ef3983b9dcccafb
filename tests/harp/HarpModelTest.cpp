// The harp model: the tab table search, lookups over keys and octaves, names and texts.
#include "HarpModel.h"

#include <gtest/gtest.h>

#include <string>

namespace qorvina::harp {
namespace {

class HarpModel : public ::testing::Test {
protected:
    void SetUp() override { setHarp(5, 5); }
    void TearDown() override { setHarp(5, 5); }

    static void setHarp(int key, int octave)
    {
        harpKey = static_cast<int16_t>(key);
        harpOctave = static_cast<int16_t>(octave);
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
