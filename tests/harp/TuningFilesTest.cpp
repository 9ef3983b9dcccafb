// The tuning files: the shipped tunings against the makers' charts, valved harps, a player's
// own files (one replacing a shipped tuning, one damaged, one new) and the fallback when a
// tuning in use is gone.
#include "HarpFinder.h"
#include "HarpModel.h"
#include "TuningFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace qorvina::harp {
namespace {

namespace fs = std::filesystem;

// The tab texts of a C harp's 37 keys from hole 1 blow up, blank-separated, "-" for a key the
// harp has no hole for.
std::string chromaticTexts(int tuning)
{
    std::string out;
    const TabEntry *table = tuningTabTable(tuning);
    for (int i = 0; i < kTabTableSize; ++i)
        out += (i ? " " : "") + std::string(table[i].tabText[0] ? table[i].tabText : "-");
    return out;
}

// Each text written from the maker's chart of the C harp by the rules of the reeds: draw
// before blow, unbent before bent, bends before overblows, the lower hole first.
TEST(ShippedTunings, ChromaticScaleFromHoleOneToTenOnACHarp)
{
    const struct {
        const char *name;
        const char *texts;
    } cases[] = {
        // C E G Bb D F A C E G blown, D F A C E G Bb D F A drawn: every hole draws higher.
        {"Spiral", "+1 1' 1 1o +2 2 2o +3 3' 3 +4 4' 4 4o +5 5' 5 +6 6' 6 6o +7 7 7o "
                   "+8 8' 8 8o +9 9 9o +10 10' 10 10o - -"},
        // C E G C C E G C C E / D F A B D F A B D F: holes 4 and 8 blow higher than they draw.
        {"Solo", "+1 1' 1 1o +2 2 2o +3 3' 3 3o 4 +4 5' 5 5o +6 6 6o +7 7' 7 7o 8 +8 9' 9 "
                 "9o +10 10 10o - - - - - -"},
        // C E G C D F A C E A / D G B D E G B D G C.
        {"PowerBender", "+1 1' 1 1o +2 2'' 2' 2 3''' 3'' 3' 3 +4 4' 4 5' 5 +6 6' 6 6o +7 7' "
                        "7 +8 8' 8 8o +9 9'' 9' 9 9o +10 10'' 10' 10"},
        // C E G C E G A C E A / D G B D F A B D G C.
        {"PowerDraw", "+1 1' 1 1o +2 2'' 2' 2 3''' 3'' 3' 3 +4 4' 4 4o +5 5 5o +6 6' 6 7' 7 "
                      "+8 8' 8 8o +9 9'' 9' 9 9o +10 10'' 10' 10"},
        // C E G C E E G C E A / D G B D F G B D G C.
        {"Wilde", "+1 1' 1 1o +2 2'' 2' 2 3''' 3'' 3' 3 +4 4' 4 4o +5 5 6' 6 7''' 7'' 7' 7 "
                  "+8 8' 8 8o +9 9'' 9' 9 9o +10 10'' 10' 10"},
        // The six of before keep their tables: Richter as the standard harp's.
        {"Richter", "+1 1' 1 1o +2 2'' 2' 2 3''' 3'' 3' 3 +4 4' 4 4o +5 5 5o +6 6' 6 6o 7 +7 "
                    "7o 8 8' +8 9 9' +9 9o 10 10'' 10' +10"},
    };
    for (const auto &c : cases) {
        const int t = tuningIndex(c.name);
        ASSERT_GE(t, 0) << c.name;
        EXPECT_EQ(chromaticTexts(t), c.texts) << c.name;
    }
    // The shipped tunings in id order.
    const char *const names[] = {"Richter", "Paddy Richter", "Country", "Natural Minor",
                                 "Harmonic Minor", "Melody Maker", "Spiral", "Solo",
                                 "PowerBender", "PowerDraw", "Wilde"};
    ASSERT_EQ(shippedTunings().size(), std::size(names));
    for (std::size_t i = 0; i < std::size(names); ++i)
        EXPECT_EQ(shippedTunings()[i].name, names[i]);
}

class TuningFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/qorvina-tunings-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
        fs::create_directories(root / "program");
        fs::create_directories(root / "player");
    }
    void TearDown() override
    {
        setTunings(shippedTunings());
        harpTuning = Richter;
        buildTabTable();
        fs::remove_all(root);
    }
    void write(const char *folder, const char *file, const std::string &text)
    {
        std::ofstream(root / folder / file) << text;
    }
    TuningLoad read() { return readTunings({root / "program", root / "player"}); }

    fs::path root;
};

TEST_F(TuningFolders, APlayersFileReplacesTheShippedOneOfItsNameAndANewOneComesLast)
{
    // The player's Country harp has its 5 draw tuned back to F.
    write("player", "country.tuning", "name = Country\nblow = 0 4 7 12 16 19 24 28 31 36\n"
                                      "draw = 2 7 11 14 17 21 23 26 29 33\n");
    write("player", "lucky.tuning", "# my own\nname: Minor Richter\n"
                                    "blow: 0 3 7 12 15 19 24 27 31 36\n"
                                    "draw: 2 7 11 14 17 21 23 26 29 33\n");
    // The program's folder may replace a shipped file too, and the player's wins over it.
    write("program", "country.tuning", "name = Country\nblow = 0 4 7 12 16 19 24 28 31 36\n"
                                       "draw = 2 7 11 14 18 21 23 26 29 32\n");
    TuningLoad load = read();
    EXPECT_TRUE(load.problems.empty());
    ASSERT_EQ(load.tunings.size(), shippedTunings().size() + 1);
    EXPECT_EQ(load.tunings[Country].name, "Country");
    EXPECT_EQ(load.tunings[Country].draw[4], 17);
    EXPECT_EQ(load.tunings[Country].draw[9], 33) << "the player's file, not the program's";
    EXPECT_EQ(load.tunings.back().name, "Minor Richter");

    setTunings(std::move(load.tunings));
    EXPECT_EQ(tuningIndex("minor richter"), int(shippedTunings().size()));
    EXPECT_EQ(tuningSemitone(Country, 4, Draw), 17);
    EXPECT_EQ(harpName(5, 5, tuningIndex("Minor Richter")), "C Harp (+0va) Minor Richter");
}

TEST_F(TuningFolders, ADamagedFileIsNamedWithItsLineAndTheOthersLoad)
{
    const struct {
        const char *text;
        const char *problem;
    } cases[] = {
        {"name = A\nblow = 0 4 7\ndraw = 2 7 11 14 17 21 23 26 29 33\n",
         "line 2: blow needs 10 semitones, one per hole, not 3"},
        {"name = A\nblow = 0 4 7 12 16 19 24 28 31 37\ndraw = 2 7 11 14 17 21 23 26 29 33\n",
         "line 2: blow '37' is no semitone from 0 to 36"},
        {"name = A\nblow = 2 4 7 12 16 19 24 28 31 36\n", "line 2: blow hole 1 blow is the 0"},
        {"\n# only a comment\nname = A\nblow = 0 4 7 12 16 19 24 28 31 36\n",
         "line 5: the 'draw' line is missing"},
        {"name = A\ncolour = red\n", "line 2: unknown word 'colour'"},
        {"name = A\nname = B\n", "line 2: 'name' is given twice"},
        {"name = A\nvalves = 0-3\n", "line 2: '0-3' is no hole"},
        {"just words\n", "line 1: 'just words' is no 'word = value' line"},
    };
    for (const auto &c : cases) {
        write("player", "broken.tuning", c.text);
        write("player", "fine.tuning", "name = Fine\nblow = 0 4 7 12 16 19 24 28 31 36\n"
                                       "draw = 2 7 11 14 17 21 23 26 29 33\n");
        const TuningLoad load = read();
        ASSERT_EQ(load.problems.size(), 1u) << c.text;
        EXPECT_EQ(load.problems[0].rfind((root / "player" / "broken.tuning").string() + ", ", 0), 0u)
            << load.problems[0];
        EXPECT_NE(load.problems[0].find(c.problem), std::string::npos) << load.problems[0];
        EXPECT_EQ(load.tunings.back().name, "Fine") << "the other files still load";
    }
}

TEST_F(TuningFolders, ATuningInUseThatIsGoneFallsBackToRichter)
{
    write("player", "mine.tuning", "name = Mine\nblow = 0 4 7 12 16 19 24 28 31 36\n"
                                   "draw = 2 7 11 14 18 21 23 26 29 33\n");
    setTunings(read().tunings);
    harpTuning = static_cast<int16_t>(tuningIndex("Mine"));
    ASSERT_GE(harpTuning, int(shippedTunings().size()));
    fs::remove(root / "player" / "mine.tuning");
    setTunings(read().tunings);
    EXPECT_EQ(harpTuning, Richter);
    EXPECT_EQ(tuningIndex("Mine"), -1);
    EXPECT_STREQ(tabTable[17].tabText, "5") << "the tab table is Richter's again";
}

// A half-valved Richter harp (valves in holes 1-6) and a fully valved one: a valved hole has
// no overblow or overdraw, its lower reed bends a semitone instead.
TEST_F(TuningFolders, ValvedHolesBendTheirLowerReedAndHaveNoOverblowOrOverdraw)
{
    const std::string reeds = "blow = 0 4 7 12 16 19 24 28 31 36\ndraw = 2 7 11 14 17 21 23 26 29 33\n";
    write("player", "half.tuning", "name = Half Valved\n" + reeds + "valves = 1-6\n");
    write("player", "full.tuning", "name = Full Valved\n" + reeds + "valves = all\n");
    setTunings(read().tunings);
    const int half = tuningIndex("Half Valved");
    const int full = tuningIndex("Full Valved");
    ASSERT_GE(half, 0);
    ASSERT_GE(full, 0);
    const struct {
        int semitone;
        const char *richter, *half, *full;
    } cases[] = {
        {3, "1o", "+2'", "+2'"},    // Eb: hole 2's blow reed bent instead of hole 1's overblow
        {15, "4o", "+5'", "+5'"},   // Eb: hole 5's blow reed (E) bent
        {18, "5o", "+6'", "+6'"},   // F#: hole 6's blow reed (G) bent
        {22, "6o", "", "-7'"},      // Bb: no 6 overblow; a draw reed of 7-10 bends when valved
        {25, "7o", "7o", "-8'"},    // C#: the half-valved harp keeps its overdraws
        {32, "9o", "9o", "-10'"},   // Ab
        {6, "2'", "2'", "2'"},      // the bends of the higher reed stay
    };
    for (const auto &c : cases) {
        EXPECT_STREQ(tuningTabTable(Richter)[c.semitone].tabText, c.richter) << c.semitone;
        EXPECT_STREQ(tuningTabTable(half)[c.semitone].tabText, c.half) << c.semitone;
        EXPECT_STREQ(tuningTabTable(full)[c.semitone].tabText, c.full) << c.semitone;
    }
    EXPECT_FALSE(hasTechnique(half, 0, Over));
    EXPECT_TRUE(hasTechnique(half, 0, ValveBend));
    EXPECT_TRUE(hasTechnique(half, 6, Over));
    EXPECT_FALSE(hasTechnique(half, 6, ValveBend));
    EXPECT_EQ(tuningTabTable(half)[18].technique, ValveBend);
    EXPECT_STREQ(techniqueWords[ValveBend], "VBend");
}

// Melody Maker and Natural Minor harps are sold by their 2nd-position key where the file
// says so; a player's file may say they are not.
TEST_F(TuningFolders, TheKeyAHarpIsSoldAsIsNamedWhereTheFileAsksForIt)
{
    const struct {
        int key, tuning;
        const char *list, *sold;
    } cases[] = {
        {5, MelodyMaker, "C layout (sold as G)", "G"},
        {10, NaturalMinor, "F layout (sold as C)", "C"},
        {11, MelodyMaker, "F# layout (sold as C#)", "C#"},
        {19, NaturalMinor, "Low D layout (sold as Low A)", "Low A"},
        {24, MelodyMaker, "High G layout (sold as D)", "D"},
        {5, Richter, "C", ""},
        {5, HarmonicMinor, "C", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(harpListName(c.key, c.tuning), c.list);
        EXPECT_EQ(soldAsKeyName(c.key, c.tuning), c.sold);
    }
    HarpRank r;
    r.tuning = MelodyMaker;
    EXPECT_EQ(rankName(r), "C Melody Maker harp (sold as G)");

    write("player", "melody-maker.tuning", "name = Melody Maker\nblow = 0 4 9 12 16 19 24 28 31 36\n"
                                           "draw = 2 7 11 14 18 21 23 26 30 33\nsold as = 1st position\n");
    setTunings(read().tunings);
    EXPECT_EQ(harpListName(5, MelodyMaker), "C");
}

// ---- Low and High keys

TEST(HarpKeys, LowKeysSitAnOctaveBelowAndHighGAnOctaveAboveTheirStandardKeys)
{
    const struct {
        const char *name;
        int index;
        int hole1;  // MIDI key of hole 1 blow in the octave the harp is made in
    } cases[] = {
        {"G", 0, 55},        {"F#", 11, 66},      {"Low D", 19, 50},  {"LowD", 19, 50},
        {"low-d", 19, 50},   {"LOW_F#", 23, 54},  {"Low Gb", 23, 54}, {"Low F", 22, 53},
        {"Low G", 12, 43},   {"Low Db", 18, 49},  {"High G", 24, 67}, {"HighG", 24, 67},
        {"Low", -1, 0},      {"High A", -1, 0},   {"Lower D", -1, 0}, {"Low H", -1, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(harpKeyIndex(c.name), c.index) << c.name;
        if (c.index >= 0) {
            EXPECT_EQ(60 + harpKeyTable[c.index].semitoneOffset, c.hole1) << c.name;
        }
    }
    EXPECT_EQ(standardKeyOf(19), 7);
    EXPECT_EQ(standardKeyOf(24), 0);
    EXPECT_EQ(standardKeyOf(7), 7);
    // Names and notes as the Harp Layout shows them: a Low D harp's hole 4 draw is E.
    EXPECT_EQ(harpName(19, 5, Richter), "Low D Harp (+0va)");
    EXPECT_STREQ(holeNoteName(19, 3, Draw), "E");
    EXPECT_STREQ(holeNoteName(12, 0, Blow), "G");
}

} // namespace
} // namespace qorvina::harp

namespace qorvina::harp {
namespace {

// ---- Tab notations

// One passage on a C harp in every notation: hole 4 blown, drawn and bent, 3 bent a whole
// step, the 4 overblow, the 7 overdraw, the 9 blow bend and hole 10 blown.
TEST(TabNotations, OnePassageInEveryNotation)
{
    const int passage[] = {12, 14, 13, 9, 15, 25, 30, 36};
    const struct {
        const char *notation;
        const char *texts;
    } cases[] = {
        {"classic", "+4 4 4' 3'' 4o 7o 9' +10"},
        {"signs", "+4 -4 -4' -3'' +4o -7o +9' +10"},
        {"draw-plain", "4+ 4 4' 3'' 4+o 7o 9+' 10+"},
        {"letters", "4B 4D 4Db 3Dbb 4Bo 7Do 9Bb 10B"},
        {"b-bends", "+4 -4 -4b -3bb +4o -7o +9b +10"},
        {"classic,o/od", "+4 4 4' 3'' 4o 7od 9' +10"},
        {"Classic, OB/OD", "+4 4 4' 3'' 4ob 7od 9' +10"},
        {"b-bends,ob/od", "+4 -4 -4b -3bb +4ob -7od +9b +10"},
    };
    for (const auto &c : cases) {
        TabNotation n{};
        OverMarks m{};
        ASSERT_TRUE(parseNotation(c.notation, n, m)) << c.notation;
        tabNotation = n;
        overMarks = m;
        harpKey = 5;
        harpOctave = 5;
        harpTuning = Richter;
        buildTabTable();
        std::string texts;
        for (int s : passage) {
            TabEntry e;
            ASSERT_EQ(lookupTab(60 + s, e), 0);
            texts += (texts.empty() ? "" : " ") + std::string(e.tabText);
        }
        EXPECT_EQ(texts, c.texts) << c.notation;
        EXPECT_STREQ(tuningTabTable(Richter)[25].tabText, "7o") << "the tuning's own table stays classic";
    }
    tabNotation = TabNotation::Classic;
    overMarks = OverMarks::O;
    buildTabTable();
    TabNotation n = TabNotation::Signs;
    OverMarks m = OverMarks::OOd;
    for (const char *bad : {"", "sign", "letters,", "letters,x", "classic,o,od"})
        EXPECT_FALSE(parseNotation(bad, n, m)) << bad;
    EXPECT_EQ(n, TabNotation::Signs) << "unchanged by a name it cannot read";
    EXPECT_EQ(m, OverMarks::OOd);
    // A valved harp's valve bends keep their reed in every notation.
    EXPECT_EQ(tabTextIn(Richter, 3, ValveBend, TabNotation::Letters, OverMarks::O), "4Bb");
    EXPECT_EQ(tabTextIn(Richter, 7, ValveBend, TabNotation::DrawPlain, OverMarks::O), "8'");
    EXPECT_EQ(tabTextIn(Richter, 7, Bend1, TabNotation::DrawPlain, OverMarks::O), "8+'");
}

} // namespace
} // namespace qorvina::harp
