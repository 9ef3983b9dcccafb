// The sheet's layout, as tables of small songs: how bars split under time signatures, where
// notes, chords, rests and words fall in them, and how systems fill lines and pages. The
// systems are compared as the text renderer prints them, which shows every column at once.
#include "SheetLayout.h"
#include "SongSheet.h"
#include "SheetText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace qorvina::sheet;

namespace {

constexpr int Q = 96;   // ticks per quarter note in these songs

SheetNote note(int32_t start, int32_t length, const std::string &text, int key = 60,
               bool playable = true)
{
    return {start, start + length, static_cast<uint8_t>(key), text, playable};
}

// Every system's lines, joined, as the text renderer writes them.
std::string systemsText(const SheetLayout &layout)
{
    std::string s;
    for (const SheetSystem &system : layout.systems) {
        for (const std::string &line : systemTextLines(system))
            s += line + "\n";
        s += "--\n";
    }
    return s;
}

TEST(SheetBars, SplitUnderTimeSignatures)
{
    struct Case {
        const char *name;
        std::vector<TimeSignature> signatures;
        int32_t lastTick;
        std::vector<BarSpan> bars;
    };
    const std::vector<Case> cases = {
        {"no signature is 4/4", {}, 4 * Q, {{0, 4 * Q, 4, 4}, {4 * Q, 8 * Q, 4, 4}}},
        {"4/4 to the bar holding the last tick", {{0, 4, 4}}, 4 * Q - 1, {{0, 4 * Q, 4, 4}}},
        {"3/4", {{0, 3, 4}}, 3 * Q, {{0, 3 * Q, 3, 4}, {3 * Q, 6 * Q, 3, 4}}},
        {"6/8 is six eighths", {{0, 6, 8}}, 0, {{0, 3 * Q, 6, 8}}},
        {"a change on a bar line",
         {{0, 4, 4}, {4 * Q, 3, 4}},
         7 * Q,
         {{0, 4 * Q, 4, 4}, {4 * Q, 7 * Q, 3, 4}, {7 * Q, 10 * Q, 3, 4}}},
        {"a change inside a bar ends it early",
         {{0, 4, 4}, {2 * Q, 6, 8}},
         2 * Q,
         {{0, 2 * Q, 4, 4}, {2 * Q, 5 * Q, 6, 8}}},
        {"signatures out of order and broken ones",
         {{4 * Q, 2, 4}, {0, 3, 4}, {Q, 3, 3}, {Q, 0, 4}},
         5 * Q,
         {{0, 3 * Q, 3, 4}, {3 * Q, 4 * Q, 3, 4}, {4 * Q, 6 * Q, 2, 4}}},
        {"nothing to show", {}, -1, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(splitBars(c.signatures, Q, c.lastTick), c.bars);
    }
}

TEST(SheetLayout, NotesRestsChordsAndWordsInBars)
{
    struct Case {
        const char *name;
        std::vector<TimeSignature> signatures;
        std::vector<SheetNote> notes;
        std::vector<Syllable> words;
        std::string systems;
    };
    const std::vector<Case> cases = {
        {"quarter notes at their times, a sixteenth a column",
         {},
         {note(0, Q, "+4"), note(Q, Q, "4"), note(2 * Q, Q, "+5"), note(3 * Q, Q, "5")},
         {},
         "1 4/4\n"
         "| +4  4   +5  5   |\n"
         "--\n"},
        {"a half-bar rest stays space",
         {},
         {note(0, Q, "+4"), note(3 * Q, Q, "6")},
         {},
         "1 4/4\n"
         "| +4          6   |\n"
         "--\n"},
        {"a note across the bar line is written where it starts",
         {},
         {note(3 * Q, 2 * Q, "+6"), note(5 * Q, Q, "6")},
         {},
         "1 4/4             2\n"
         "|             +6  |     6           |\n"
         "--\n"},
        {"a chord stacks, the highest note on top",
         {},
         {note(0, Q, "+4", 72), note(0, Q, "+5", 76), note(0, Q, "+6", 79), note(Q, Q, "4", 74)},
         {},
         "1 4/4\n"
         "| +6  4           |\n"
         "| +5              |\n"
         "| +4              |\n"
         "--\n"},
        {"empty bars between notes become one bar of rest",
         {},
         {note(0, Q, "+4"), note(16 * Q, Q, "4")},
         {},
         "1 4/4             2-4               5\n"
         "| +4              | 3 bars rest     | 4               |\n"
         "--\n"},
        {"a note held over bars: one bar says so, a single held bar stays blank",
         {},
         {note(0, 12 * Q, "+4"), note(12 * Q, 8 * Q, "4"), note(20 * Q, Q, "+5")},
         {},
         "1 4/4             2-3               4                 5\n"
         "| +4              | held 2 bars     | 4               |                 |\n"
         "--\n"
         "6\n"
         "| +5              |\n"
         "--\n"},
        {"3/4 and 6/8 bars are narrower, the signature shown where it changes",
         {{0, 3, 4}, {3 * Q, 6, 8}},
         {note(0, Q, "+4"), note(Q, Q, "4"), note(2 * Q, Q, "+5"), note(3 * Q, Q / 2, "5"),
          note(3 * Q + Q / 2, Q / 2, "+6"), note(4 * Q + Q / 2, Q, "6")},
         {},
         "1 3/4         2 6/8\n"
         "| +4  4   +5  | 5 +6  6     |\n"
         "--\n"},
        {"off the harp: the pitch in brackets",
         {},
         {note(0, 4 * Q, "[C-1]", 48, false)},
         {},
         "1 4/4\n"
         "| [C-1]           |\n"
         "--\n"},
        {"words under their notes, pushed right rather than run together",
         {},
         {note(0, Q / 2, "+4"), note(Q / 2, Q / 2, "4"), note(Q, 3 * Q, "+5")},
         {{0, "Oh"}, {Q / 2, "Susanna"}, {Q, "don't"}},
         "1 4/4\n"
         "| +4 4       +5    |\n"
         "  Oh Susanna don't\n"
         "--\n"},
        {"a second verse on a words line of its own",
         {},
         {note(0, Q, "+4"), note(Q, Q, "4")},
         {{0, "ci", 0}, {0, "the", 1}, {Q, "ty", 0}, {Q, "town", 1}},
         "1 4/4\n"
         "| +4  4           |\n"
         "  ci  ty\n"
         "  the town\n"
         "--\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SheetInput in;
        in.division = Q;
        in.timeSignatures = c.signatures;
        in.notes = c.notes;
        in.words = c.words;
        EXPECT_EQ(systemsText(layoutSheet(in)), c.systems);
    }
}

// Long stretches in which nothing starts are stepped over whole; the bars must come out as
// if every bar had been looked at one by one: the bars of splitBars, a bar's notes and words
// the ones starting in it (the last bar takes the rest), and runs of two or more bars in
// which nothing starts merged, rests apart from bars a note is held on through.
TEST(SheetLayout, LongSilencesMergeAsBarByBar)
{
    std::mt19937 random(11);
    auto pick = [&random](int64_t low, int64_t high) {
        return std::uniform_int_distribution<int64_t>(low, high)(random);
    };
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        SheetInput in;
        // Small divisions with spans of millions of ticks reach the cap on the bar count.
        in.division = static_cast<int>(round % 3 == 0 ? pick(1, 4) : pick(24, 480));
        const int64_t span = round % 5 == 0 ? pick(1, 50000000) : pick(1, 200) * in.division;
        for (int i = static_cast<int>(pick(0, 4)); i > 0; --i)
            in.timeSignatures.push_back({static_cast<int32_t>(pick(0, span)),
                                         static_cast<int>(pick(0, 7)),
                                         static_cast<int>(1 << pick(0, 4))});
        for (int i = static_cast<int>(pick(0, 12)); i > 0; --i) {
            const int32_t start = static_cast<int32_t>(pick(0, span));
            // Some notes hang on over later silences, some end at once.
            const int32_t length = static_cast<int32_t>(pick(0, 2) == 0 ? pick(1, span) : pick(1, 96));
            in.notes.push_back(note(start, length, "+4", static_cast<int>(pick(60, 72))));
        }
        for (int i = static_cast<int>(pick(0, 3)); i > 0; --i)
            in.words.push_back({static_cast<int32_t>(pick(0, span)), "la"});

        int32_t lastTick = -1;
        for (const SheetNote &n : in.notes)
            lastTick = std::max({lastTick, n.startTick, n.endTick - 1});
        for (const Syllable &w : in.words)
            lastTick = std::max(lastTick, w.tick);
        const std::vector<BarSpan> spans = splitBars(in.timeSignatures, in.division, lastTick);
        struct Bar {
            int number, lastNumber;
            std::string rest;
            bool operator==(const Bar &) const = default;
        };
        std::vector<Bar> expected;
        std::size_t runStart = 0;
        bool runHeld = false;
        int runLength = 0;
        auto endRun = [&](std::size_t end) {
            if (runLength == 1)
                expected.push_back({static_cast<int>(runStart) + 1, static_cast<int>(runStart) + 1, ""});
            else if (runLength > 1)
                expected.push_back({static_cast<int>(runStart) + 1, static_cast<int>(end),
                                    runHeld ? "held " + std::to_string(runLength) + " bars"
                                            : std::to_string(runLength) + " bars rest"});
            runLength = 0;
        };
        for (std::size_t b = 0; b < spans.size(); ++b) {
            const bool lastBar = b + 1 == spans.size();
            auto startsIn = [&](int32_t tick) {
                return tick >= spans[b].startTick && (lastBar || tick < spans[b].endTick);
            };
            bool something = false, held = false;
            for (const SheetNote &n : in.notes) {
                something = something || startsIn(n.startTick);
                held = held || (n.startTick < spans[b].startTick && n.endTick > spans[b].startTick);
            }
            for (const Syllable &w : in.words)
                something = something || startsIn(w.tick);
            if (something) {
                endRun(b);
                expected.push_back({static_cast<int>(b) + 1, static_cast<int>(b) + 1, ""});
            } else {
                if (runLength > 0 && runHeld != held)
                    endRun(b);
                if (runLength == 0) {
                    runStart = b;
                    runHeld = held;
                }
                ++runLength;
            }
        }
        endRun(spans.size());

        std::vector<Bar> laidOut;
        std::size_t placedNotes = 0;
        for (const SheetSystem &system : layoutSheet(in).systems) {
            for (const SheetBar &bar : system.bars)
                laidOut.push_back({bar.number, bar.lastNumber, bar.restText});
            placedNotes += system.notes.size();
        }
        ASSERT_EQ(laidOut, expected);
        EXPECT_EQ(placedNotes, in.notes.size());
    }
}

TEST(SheetLayout, FourBarsALineFewerWhenBarsAreDense)
{
    SheetInput in;
    in.division = Q;
    // Eight plain bars of quarter notes: two lines of four.
    for (int i = 0; i < 32; ++i)
        in.notes.push_back(note(i * Q, Q, "+4"));
    SheetLayout plain = layoutSheet(in);
    ASSERT_EQ(plain.systems.size(), 2u);
    EXPECT_EQ(plain.systems[0].bars.size(), 4u);
    EXPECT_EQ(plain.systems[0].width, SheetStyle{}.lineColumns());

    // A bar of sixteenths of "10''" is far wider than its share: it stands alone, its notes
    // one column apart, none overlapping.
    SheetInput dense;
    dense.division = Q;
    dense.notes.push_back(note(0, Q, "+4"));
    for (int i = 0; i < 16; ++i)
        dense.notes.push_back(note(4 * Q + i * Q / 4, Q / 4, "10''"));
    dense.notes.push_back(note(8 * Q, Q, "+4"));
    SheetLayout layout = layoutSheet(dense);
    ASSERT_EQ(layout.systems.size(), 3u);
    const SheetSystem &alone = layout.systems[1];
    ASSERT_EQ(alone.bars.size(), 1u);
    EXPECT_EQ(alone.bars[0].number, 2);
    ASSERT_EQ(alone.notes.size(), 16u);
    for (std::size_t i = 1; i < alone.notes.size(); ++i)
        EXPECT_EQ(alone.notes[i].column, alone.notes[i - 1].column + 5);
    EXPECT_GT(alone.width, SheetStyle{}.lineColumns());
}

TEST(SheetLayout, PagesHeaderAndLegend)
{
    SheetInput in;
    in.division = Q;
    in.title = "Song";
    for (int i = 0; i < 40 * 4; ++i)   // 40 bars: 10 systems of 2 lines
        in.notes.push_back(note(i * Q, Q, "+4"));
    SheetLayout layout = layoutSheet(in);
    ASSERT_EQ(layout.systems.size(), 10u);
    ASSERT_EQ(layout.systems[0].lines(), 2);
    ASSERT_EQ(layout.legend.size(), 2u) << "blow and bar line";

    // Pages of 12 lines: the header (4) and three systems (2 + 1 + 2 + 1 + 2), then four
    // systems a page (11 lines). The legend takes 2 + its lines.
    struct Case {
        const char *name;
        std::size_t legendLines;
        std::vector<std::pair<int, int>> systems; // first and count, page by page
    };
    const Case cases[] = {
        // 8 lines of tab on the last page and 4 of legend: it stays there.
        {"the legend fits after the last system", 2, {{0, 3}, {3, 4}, {7, 3}}},
        // 8 + 9 lines do not fit: the last system goes over with the legend (2 + 9).
        {"the last system goes over with the legend", 7, {{0, 3}, {3, 4}, {7, 2}, {9, 1}}},
        // Not even one system fits with it: the legend has a page of its own.
        {"a legend as long as a page stands alone", 10, {{0, 3}, {3, 4}, {7, 3}, {10, 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        layout.legend.assign(c.legendLines, "legend line");
        paginate(layout, 12);
        ASSERT_EQ(layout.pages.size(), c.systems.size());
        for (std::size_t p = 0; p < c.systems.size(); ++p) {
            SCOPED_TRACE(p);
            EXPECT_EQ(layout.pages[p].firstSystem, c.systems[p].first);
            EXPECT_EQ(layout.pages[p].systemCount, c.systems[p].second);
            EXPECT_EQ(layout.pages[p].header, p == 0);
            EXPECT_EQ(layout.pages[p].legend, p + 1 == c.systems.size());
            EXPECT_EQ(layout.pages[p].number, static_cast<int>(p) + 1);
        }
    }

    // A long page holds everything and the legend.
    paginate(layout, 100);
    ASSERT_EQ(layout.pages.size(), 1u);
    EXPECT_TRUE(layout.pages[0].header && layout.pages[0].legend);
    EXPECT_EQ(layout.pages[0].systemCount, 10);
}

// The legend explains the symbols the sheet uses, in its own order; note names need none.
TEST(SheetLayout, TheLegendListsTheSymbolsTheSheetUses)
{
    const std::vector<std::string> all = legendLines();
    ASSERT_EQ(all.size(), 7u);
    struct Case {
        std::vector<std::string> texts;
        std::vector<std::size_t> lines; // of legendLines()
    };
    const Case cases[] = {
        {{}, {6}},
        {{"+4", "4", "3''"}, {0, 1, 2, 6}},
        {{"+10", "10''", "8'", "6o", "7o"}, {0, 3, 4, 6}},
        {{"2'", "[C#+1]"}, {2, 5, 6}},
        {{"C", "D#", "Bb"}, {6}},
    };
    for (const Case &c : cases) {
        std::vector<SheetNote> notes;
        for (const std::string &t : c.texts)
            notes.push_back(note(0, Q, t, 60, t[0] != '['));
        std::vector<std::string> expected;
        for (std::size_t i : c.lines)
            expected.push_back(all[i]);
        EXPECT_EQ(legendLines(notes), expected) << ::testing::PrintToString(c.texts);
    }
}

// The words of a song as the sheet prints them: blanks off, a hyphen where the word goes on
// in the verse's next syllable.
TEST(SheetWords, SyllablesThatContinueTakeAHyphen)
{
    using qorvina::midifile::LyricBreak;
    using qorvina::midifile::LyricSyllable;
    struct Case {
        const char *name;
        std::vector<LyricSyllable> syllables;
        std::vector<std::string> texts;
    };
    const LyricBreak line = LyricBreak::Line;
    const Case cases[] = {
        {"karaoke words end in a blank",
         {{0, "A"}, {1, "ma"}, {2, "zing "}, {3, "grace, "}, {4, "how"}, {5, " sweet "}},
         {"A-", "ma-", "zing", "grace,", "how", "sweet"}},
        {"the end of a line, punctuation and a written hyphen take none",
         {{0, "sa", line}, {1, "ved "}, {2, "well,"}, {3, "done "}, {4, "Jac-"}, {5, "ques"}},
         {"sa", "ved", "well,", "done", "Jac-", "ques"}},
        {"each verse goes on in its own next syllable",
         {{0, "ci", {}, 0}, {0, "the ", {}, 1}, {1, "ty ", {}, 0}, {1, "Cit", {}, 1}, {2, "y ", {}, 1}},
         {"ci-", "the", "ty", "Cit-", "y"}},
        {"a song without blanks tells no word ends",
         {{0, "Dai"}, {1, "sy"}, {2, "Bell"}},
         {"Dai", "sy", "Bell"}},
        {"blank syllables are left out",
         {{0, "la"}, {1, "  "}, {2, "la "}},
         {"la-", "la"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> texts;
        for (const Syllable &w : sheetWords(c.syllables))
            texts.push_back(w.text);
        EXPECT_EQ(texts, c.texts);
    }
    const std::vector<Syllable> verses = sheetWords(cases[2].syllables);
    EXPECT_EQ(verses[1].verse, 1);
    EXPECT_EQ(verses[1].tick, 0);
}

TEST(SheetLayout, HarpLine)
{
    SheetInput in;
    in.harpName = "C Harp (+0va)";
    in.tempo = 600000;
    EXPECT_EQ(harpLine(in), "C Harp (+0va)    Tempo 100 BPM");
    in.tuningName = "Country";
    in.position = 2;
    EXPECT_EQ(harpLine(in), "C Harp (+0va) Country, 2nd position    Tempo 100 BPM");
    in.position = 12;
    in.tuningName.reset();
    in.tempo = 0;
    EXPECT_EQ(harpLine(in), "C Harp (+0va), 12th position");
}

} // namespace
