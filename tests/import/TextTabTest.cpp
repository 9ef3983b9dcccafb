// The text tab reader: one row per notation with the keys it gives on a C harp and on a G
// harp, the timing marks, words, key lines and what cannot be read.
#include "TextTab.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qorvina::import;

namespace {

TabHarp harpAt(int lowKey)
{
    TabHarp harp;
    harp.lowKey = lowKey;
    return harp;
}
const TabHarp kC = harpAt(60);
const TabHarp kG = harpAt(55);

// The keys of the notes in time order (a chord's in the order written).
std::vector<int> keysOf(const TabReading &r)
{
    std::vector<int> keys;
    for (const ImportNote &n : r.song.parts.at(0).notes)
        keys.push_back(n.key);
    return keys;
}

std::vector<int> minus5(std::vector<int> keys)
{
    for (int &k : keys)
        k -= 5;
    return keys;
}

struct NotationCase {
    const char *what;
    const char *text;
    std::vector<int> onC;
};

} // namespace

TEST(TextTab, EveryNotationGivesItsKeysOnACAndOnAGHarp)
{
    const NotationCase cases[] = {
        {"signs", "+4 -4 -3'", {72, 74, 70}},
        {"blow plain", "4 -4 5 -5", {72, 74, 76, 77}},
        {"draw plain, the sheet's own", "+4 4 +5 5", {72, 74, 76, 77}},
        {"plus after the blow", "4+ 4 5+ 5", {72, 74, 76, 77}},
        {"letters", "4B 4D 5B 5D", {72, 74, 76, 77}},
        {"small letters", "4b 4d 6b 6d", {72, 74, 79, 81}},
        {"bends as quotes", "-3' -3'' -3''' -2'", {70, 69, 68, 66}},
        {"bends as b", "+4 -3b -3bb -2bb", {72, 70, 69, 65}},
        {"bends as slashes", "+4 -3/ -3// -2/", {72, 70, 69, 66}},
        {"plain number bent on its higher reed", "+4 3' 8' 10''", {72, 70, 87, 94}},
        {"blow bends", "+8' +9' +10' +10''", {87, 90, 95, 94}},
        {"overblows", "+6o 6ob 6OB +6\u00B0 +6# +4o", {82, 82, 82, 82, 82, 75}},
        {"overdraws", "-7o -7od -7OD -7# -9o", {85, 85, 85, 85, 92}},
        {"arrows", "^4 v4 \u21914 \u21934 >5 <5", {72, 74, 72, 74, 76, 77}},
        {"chord in parentheses", "(-1-4) +4", {62, 74, 72}},
        {"chord in brackets", "[4 5 6] -4", {72, 76, 79, 74}},
        {"chord in angle brackets", "<456> -4", {72, 76, 79, 74}},
        {"a tongue-blocked octave", "(+1+4) (-4-8)", {60, 72, 74, 86}},
        {"hole 10", "+10 -10 +9", {96, 93, 91}},
        {"bar lines, rests and holds", "| +4 - x | -4 _ | +5 |", {72, 74, 76}},
        {"notes run together", "-4-4+5", {74, 74, 76}},
    };
    for (const NotationCase &c : cases) {
        SCOPED_TRACE(c.what);
        const TabReading onC = readTextTab(c.text, kC);
        EXPECT_EQ(keysOf(onC), c.onC) << c.text;
        EXPECT_TRUE(onC.problems.empty()) << describeProblems(onC.problems);
        EXPECT_EQ(keysOf(readTextTab(c.text, kG)), minus5(c.onC)) << c.text;
    }
}

TEST(TextTab, TheNotationIsFoundFromTheWholeTextOrGiven)
{
    // Plain numbers are draws once a '+' marks the blows and no '-' is seen anywhere.
    EXPECT_EQ(readTextTab("+4 4\n5 6", kC).notation, TabNotation::Classic);
    EXPECT_EQ(readTextTab("4 -4\n5 6", kC).notation, TabNotation::Signs);
    EXPECT_EQ(readTextTab("4+ 4 10+", kC).notation, TabNotation::DrawPlain);
    EXPECT_EQ(readTextTab("4B 4D", kC).notation, TabNotation::Letters);
    // The sheet's legend says a plain number is drawn; its blows say how they are marked, and
    // an off-harp note's octave is no breath.
    const std::string legend = "\nSymbols\n+4      blow hole 4\n4       draw hole 4\n";
    EXPECT_EQ(readTextTab("| +4 4 [C#-1] [C#-1] |" + legend, kC).notation, TabNotation::Classic);
    EXPECT_EQ(readTextTab("| 4+ 4 [C#+1] [C#+1] |" + legend, kC).notation, TabNotation::DrawPlain);
    EXPECT_EQ(readTextTab("+4 4 [C#-1]", kC).notation, TabNotation::Classic);
    // Said otherwise, the same text reads otherwise.
    EXPECT_EQ(keysOf(readTextTab("4 5 6", kC)), (std::vector<int>{72, 76, 79}));
    EXPECT_EQ(keysOf(readTextTab("4 5 6", kC, TabNotation::Classic)), (std::vector<int>{74, 77, 81}));
}

TEST(TextTab, AKeyLineSetsTheHarpOfTheLinesAfterIt)
{
    const struct {
        const char *text;
        int key; // of +4
    } cases[] = {
        {"Key: G\n+4", 67},     {"key = Bb\n+4", 70},      {"G harp\n+4", 67},
        {"Harp: Low D\n+4", 62}, {"Low F harp\n+4", 65},  {"F# Harp\n+4", 78},
        {"C Harp (+1va), 1st position    Tempo 90 BPM\n+4", 84},
        {"+4\nHarp: A\n+4", 69},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const TabReading r = readTextTab(c.text, kG);
        ASSERT_FALSE(r.song.parts[0].notes.empty());
        EXPECT_EQ(r.song.parts[0].notes.back().key, c.key);
        EXPECT_TRUE(r.problems.empty()) << describeProblems(r.problems);
    }
    EXPECT_EQ(readTextTab("Key: G\n+4\n", kC).song.parts[0].notes[0].key, 67);
    EXPECT_EQ(readTextTab("Tempo 90 BPM\n+4", kC).song.tempos.at(0).microsPerQuarter, 666666);
    // The sheet's numbers line gives the metre and is no tab.
    const TabReading sheet = readTextTab("1 3/4   2\n| +4 -4 +5 | +6 |\n", kC);
    ASSERT_EQ(sheet.song.metres.size(), 1u);
    EXPECT_EQ(sheet.song.metres[0].numerator, 3);
    EXPECT_EQ(sheet.song.metres[0].denominator, 4);
    EXPECT_EQ(keysOf(sheet), (std::vector<int>{72, 74, 76, 79}));
}

// The sheet written for another tuning names it after the octave tag; its notes off the harp
// are written as their pitch and octave.
TEST(TextTab, TheSheetsHarpLineNamesItsTuning)
{
    TabHarp harp = kC;
    harp.tuningNamed = [](std::string_view name, TabHarp &h) {
        if (name != "Country" && name != "Valved")
            return false;
        h.draw[4] = name == "Country" ? 18 : 17;
        h.valved.fill(name == "Valved");
        return true;
    };
    const struct {
        const char *text;
        std::vector<int> keys;
        std::vector<TabProblem> problems;
    } cases[] = {
        {"G Harp (+0va) Country, 2nd position    Tempo 90 BPM\n| -5 +4 |", {73, 67}, {}},
        {"C Harp (+0va) Country\n-5", {78}, {}},
        {"C Harp (+0va), 1st position\n-5", {77}, {}},
        {"C Harp (+0va) Nonesuch, 1st position\n-5", {77}, {{1, 15, "Nonesuch"}}},
        {"[C#+1] [Bb-1] [G+0]. -4", {73, 58, 67, 74}, {}},
        {"+4 [H+1] [C#+] [C#+12] -4 +5 -5", {72, 74, 76, 77}, {{1, 4, "[H+1]"}, {1, 10, "[C#+]"}, {1, 16, "[C#+12]"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const TabReading r = readTextTab(c.text, harp, TabNotation::Signs);
        EXPECT_EQ(keysOf(r), c.keys);
        EXPECT_EQ(r.problems, c.problems) << describeProblems(r.problems);
    }
    EXPECT_EQ(readTextTab("C Harp (+0va) Country\n-5", kC).problems, (std::vector<TabProblem>{{1, 15, "Country"}}))
        << "a reader told of no tuning keeps its reeds";
    // With the blow marked after the hole, a bend without the mark is drawn on a valved hole
    // (the valve bend) and blown on another, whose draw reed does not bend.
    const std::string valved = "C Harp (+0va) Valved\n8' 8+' 3'\n";
    EXPECT_EQ(keysOf(readTextTab(valved, harp, TabNotation::DrawPlain)), (std::vector<int>{85, 87, 70}));
    EXPECT_EQ(keysOf(readTextTab("8' 8+' 3'", harp, TabNotation::DrawPlain)), (std::vector<int>{87, 87, 70}));
}

TEST(TextTab, NotesAreABeatUnlessTheTextSaysMoreOrLess)
{
    // +4 held a beat more, a rest, -4 held by '_', +5 halved, a new line after a beat's rest.
    const TabReading r = readTextTab("+4 - | x -4_ +5. +6\n-6 |: +7 :| -8", kC);
    const std::vector<ImportNote> &n = r.song.parts[0].notes;
    const std::vector<int32_t> starts{0, 3 * 480, 5 * 480, 5 * 480 + 240, 7 * 480 + 240, 8 * 480 + 240,
                                      9 * 480 + 240, 10 * 480 + 240};
    ASSERT_EQ(n.size(), starts.size());
    for (std::size_t i = 0; i < n.size(); ++i)
        EXPECT_EQ(n[i].tick, starts[i]) << "note " << i;
    EXPECT_EQ(n[0].length, 2 * 480 - 1);
    EXPECT_EQ(n[2].length, 240 - 1);
    EXPECT_EQ(keysOf(r), (std::vector<int>{72, 74, 76, 79, 81, 84, 84, 86})) << "the repeat is played twice";
}

TEST(TextTab, AWordsLineUnderATabLineGivesItsNotesTheirSyllables)
{
    const TabReading r = readTextTab("Oh Susanna\n+4 -4 +5 +6\nOh Su-san-na\n-6 +6\n", kC);
    EXPECT_EQ(r.song.title, "Oh Susanna");
    const std::vector<ImportSyllable> &w = r.song.parts[0].words;
    ASSERT_EQ(w.size(), 4u);
    EXPECT_EQ(w[0].text, "Oh");
    EXPECT_EQ(w[1].text, "Su-");
    EXPECT_EQ(w[2].tick, 960);
    EXPECT_EQ(w[3].text, "na\r") << "the line ends after it";
    // Standing under their notes (the sheet's words), syllables skip the notes without one.
    const TabReading aligned = readTextTab("| +4 -4 +5 |\n     la la\n", kC);
    ASSERT_EQ(aligned.song.parts[0].words.size(), 2u);
    EXPECT_EQ(aligned.song.parts[0].words[0].tick, 480);
}

TEST(TextTab, WhatCannotBeReadIsListedWithItsLineAndColumnAndTheRestIsKept)
{
    const struct {
        const char *text;
        std::vector<TabProblem> problems;
        std::vector<int> keys;
    } cases[] = {
        {"+4 -11 +5", {{1, 4, "-11"}}, {72, 76}},
        {"+4 q -4\n+5 (4 5\n", {{1, 4, "q"}, {2, 4, "(4 5"}}, {72, 74, 76}},
        {"+4 4x +0 +5", {{1, 4, "4x"}, {1, 7, "+0"}}, {72, 76}},
        {"\u00AB+4\u00BB -4 -4 -4z", {{1, 1, "\u00AB+4\u00BB"}, {1, 12, "-4z"}}, {74, 74}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const TabReading r = readTextTab(c.text, kC);
        EXPECT_EQ(r.problems, c.problems) << describeProblems(r.problems);
        EXPECT_EQ(keysOf(r), c.keys);
    }
    EXPECT_EQ(describeProblems({{1, 4, "-11"}, {2, 1, "q"}}), "line 1, column 4: '-11'\nline 2, column 1: 'q'\n");
    // Lines of words or comments are no tab and no problem.
    EXPECT_TRUE(readTextTab("My tune\nplay it slowly please\n+4 -4\n", kC).problems.empty());
}
