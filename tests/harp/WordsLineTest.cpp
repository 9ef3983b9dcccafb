// The words line's arithmetic: syllables at their ticks' x, never overlapping (a crowded one
// moves right and the next follow, and come back once there is room), which ones a time window
// shows, and the syllable being sung at a few positions.
#include "WordsLine.h"

#include <gtest/gtest.h>

namespace qorvina::harp {
namespace {

std::vector<Word> words(const std::vector<std::pair<int32_t, WordEnd>> &at)
{
    std::vector<Word> w;
    for (const auto &[tick, end] : at)
        w.push_back({tick, "x", end});
    return w;
}

constexpr auto None = WordEnd::None;

TEST(WordsLine, SyllablesSitAtTheirTicksAndNeverOverlap)
{
    // Division 48: a quarter note is 64 pixels, so tick 12 is 16 pixels along.
    struct Case {
        const char *name;
        std::vector<std::pair<int32_t, WordEnd>> ticks;
        std::vector<int32_t> widths;
        std::vector<int64_t> lefts;
    };
    const Case cases[] = {
        {"room enough", {{0, None}, {48, None}, {96, None}}, {20, 20, 20}, {0, 64, 128}},
        // 40 + 2 (box) + 3 (gap) = 45 > 16: the second moves to 45, the third follows to 90,
        // the fourth has room again at its own tick.
        {"crowded then free", {{0, None}, {12, None}, {24, None}, {144, None}},
         {40, 40, 40, 40}, {0, 45, 90, 192}},
        {"equal ticks", {{48, None}, {48, None}, {48, None}}, {10, 0, 10}, {64, 79, 84}},
        // More room after the end of a line (12) and of a paragraph (24).
        {"line and paragraph ends", {{0, WordEnd::Line}, {0, WordEnd::Paragraph}, {0, None}},
         {10, 10, 10}, {0, 24, 60}},
        // A syllable wider than the most the line shows counts at that width.
        {"oversized", {{0, None}, {0, None}}, {5000, 10}, {0, kMaxWordWidth + 5}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const WordsLayout l = layoutWords(words(c.ticks), c.widths, 48);
        EXPECT_EQ(l.lefts, c.lefts);
        for (std::size_t i = 1; i < l.lefts.size(); ++i)
            EXPECT_GE(l.lefts[i], l.lefts[i - 1] + l.widths[i - 1] + 2 + kWordGap) << i;
        for (std::size_t i = 0; i < l.lefts.size(); ++i)
            EXPECT_EQ(l.shifts[i], l.lefts[i] - l.ticks[i] * 64 / 48) << i;
    }
    EXPECT_TRUE(layoutWords(words({{0, None}}), {10}, 0).empty()) << "no division, no layout";
}

TEST(WordsLine, TheTimeWindowShowsTheSyllablesThatReachIntoIt)
{
    // One syllable per quarter note, 30 pixels wide; the third crowded by a wide second.
    std::vector<Word> w = words({{0, None}, {48, None}, {96, None}, {144, None}, {480, None}});
    const WordsLayout l = layoutWords(w, {30, 100, 30, 30, 30}, 48);
    ASSERT_EQ(l.lefts, (std::vector<int64_t>{0, 64, 169, 204, 640}));

    TabViewState state;
    setViewGeometry(state, 0, 0, 320, 300, 48);
    struct Case {
        int32_t viewStart;
        int first, end;
    };
    const Case cases[] = {
        {0, 0, 4},    // 0 .. 320: the first four
        {96, 1, 4},   // 128 .. 448: the wide second still reaches in (64 + 102 > 128)
        {144, 2, 4},  // 192 .. 512: the moved third ends at 201 > 192
        {240, 4, 4},  // 320 .. 640: none; the last starts at the right edge
        {480, 4, 5},  // 640 .. 960: the last
        {960, 5, 5},
    };
    for (const Case &c : cases) {
        state.viewStart = c.viewStart;
        const VisibleWords v = visibleWords(state, l);
        EXPECT_EQ(v.first, c.first) << c.viewStart;
        EXPECT_EQ(v.end, c.end) << c.viewStart;
    }

    // Drawn where the notes are: the view's x of the tick plus the move.
    state.viewStart = 96;
    const NoteRect line = wordsLineRect(state.geometry, 15);
    EXPECT_EQ(line, (NoteRect{0, state.geometry.rulerY + kWordsLineOffset, 320,
                              state.geometry.rulerY + kWordsLineOffset + 17}));
    const WordLook third = wordLook(state, l, 2, 1, 15);
    EXPECT_EQ(third.box, (NoteRect{169 - 128, line.top, 169 - 128 + 32, line.bottom}));
}

TEST(WordsLine, TheSyllableBeingSungIsHighlightedAndTheSungOnesGrey)
{
    const WordsLayout l =
        layoutWords(words({{10, None}, {20, None}, {20, None}, {40, None}}), {5, 5, 5, 5}, 48);
    const std::pair<int32_t, int> sung[] = {{0, -1}, {9, -1}, {10, 0}, {19, 0}, {20, 2},
                                           {39, 2}, {40, 3}, {1 << 30, 3}};
    for (const auto &[position, index] : sung)
        EXPECT_EQ(sungWord(l, position), index) << position;

    TabViewState state;
    setViewGeometry(state, 0, 0, 640, 300, 48);
    state.viewStart = 0;
    const int s = sungWord(l, 25); // the second of the two at tick 20
    const WordState want[] = {WordState::Sung, WordState::Sung, WordState::Singing,
                              WordState::Ahead};
    for (int i = 0; i < 4; ++i) {
        const WordLook look = wordLook(state, l, i, s, 15);
        EXPECT_EQ(look.state, want[i]) << i;
        EXPECT_EQ(look.filled, want[i] == WordState::Singing) << i;
    }
    const WordLook singing = wordLook(state, l, 2, s, 15);
    EXPECT_EQ(singing.fill.b, noteBrushColours[BrushSounded].b);
    EXPECT_EQ(wordLook(state, l, 0, s, 15).ink.r, 128);
    EXPECT_EQ(wordLook(state, l, 3, s, 15).ink.r, 0);
    EXPECT_EQ(sungWord(WordsLayout{}, 100), -1);
}

TEST(WordsLine, TheWordsFollowTheZoomAsTheNotesDo)
{
    // At each zoom an unmoved syllable starts where tickToX puts its tick, and the window
    // shows exactly the syllables that reach into it.
    std::vector<Word> w;
    std::vector<int32_t> widths;
    for (int i = 0; i < 400; ++i) {
        w.push_back({i * 48, "la", WordEnd::None});
        widths.push_back(10);
    }
    for (int zoom : {50, 67, 100, 150, 200, 400}) {
        SCOPED_TRACE(zoom);
        TabViewState state;
        setViewGeometry(state, 0, 0, 640, 300, 48);
        setViewZoom(state, zoom, 48);
        const WordsLayout l = layoutWords(w, widths, 48, state.geometry.zoomPercent);
        state.viewStart = 48 * 300;
        const VisibleWords v = visibleWords(state, l);
        ASSERT_LT(v.first, v.end);
        for (int i = std::max(0, v.first - 2); i < std::min(400, v.end + 2); ++i) {
            const WordLook look = wordLook(state, l, i, -1, 15);
            EXPECT_EQ(look.box.left, tickToX(state, i * 48, 48)) << i;
            const bool inside = look.box.right > 0 && look.box.left < 640;
            EXPECT_EQ(inside, i >= v.first && i < v.end) << i;
        }
    }
    TabViewState state;
    setViewGeometry(state, 0, 0, 640, 300, 48);
    setViewZoom(state, 200, 48);
    EXPECT_EQ(maxWordWidth(state.geometry), 2 * kMaxWordWidth);
    EXPECT_EQ(layoutWords(w, {5000}, 48, 200).widths[0], 2 * kMaxWordWidth);
}

} // namespace
} // namespace qorvina::harp
