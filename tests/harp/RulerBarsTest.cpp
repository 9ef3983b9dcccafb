// The bars along the ruler: bar.beat of a tick across meter changes, the bars a time window
// holds, and how many carry their number at each zoom; and the band under the ruler, which
// grows with the zoom only for a words line.
#include "RulerBars.h"
#include "TabLayout.h"

#include <gtest/gtest.h>

namespace qorvina::harp {
namespace {

// 4/4 in quarters of 96 ticks, then 3/4 from tick 480 (in the middle of bar 2), then 6/8 in
// dotted quarters from 1056.
const std::vector<BarMeter> changing = {{0, 4, 96}, {480, 3, 96}, {1056, 2, 144}};

TEST(RulerBars, BarAndBeatCountAShortBarBeforeAMeterChangeAsOne)
{
    struct Case {
        int32_t tick;
        const char *text;
    };
    for (const Case c : {Case{0, "1.1"}, Case{95, "1.1"}, Case{96, "1.2"}, Case{383, "1.4"},
                         Case{384, "2.1"}, Case{479, "2.1"}, Case{480, "3.1"}, // bar 2 cut short
                         Case{768, "4.1"}, Case{1055, "4.3"}, Case{1056, "5.1"}, Case{1200, "5.2"},
                         Case{1344, "6.1"}}) {
        SCOPED_TRACE(c.tick);
        EXPECT_EQ(barBeatText(changing, c.tick), c.text);
    }
    EXPECT_EQ(barBeatText({}, 500), "1.1");
    EXPECT_EQ(barBeatText({{0, 4, 0}}, 500), "1.1") << "a meter without length counts nothing";

    const std::vector<BarStart> bars = barStarts(changing, 100, 1400);
    const std::vector<BarStart> expected = {{384, 2}, {480, 3}, {768, 4}, {1056, 5}, {1344, 6}};
    EXPECT_EQ(bars, expected);
    EXPECT_EQ(barStarts(changing, 0, 384), (std::vector<BarStart>{{0, 1}})) << "the end is not in";
    EXPECT_TRUE(barStarts({}, 0, 1000).empty());
}

TEST(RulerBars, NumbersGoToEveryBarWhenThereIsRoomElseEverySecondFourth)
{
    struct Case {
        int barPixels, labelPixels, step;
    };
    for (const Case c : {Case{256, 20, 1}, Case{26, 20, 1}, Case{25, 20, 2}, Case{8, 20, 4},
                         Case{3, 20, 16}, Case{0, 20, 32}}) {
        SCOPED_TRACE(c.barPixels);
        EXPECT_EQ(barNumberStep(c.barPixels, c.labelPixels), c.step);
    }
    EXPECT_TRUE(barNumbered(5, 4));
    EXPECT_FALSE(barNumbered(4, 4));
    EXPECT_TRUE(barNumbered(4, 1));

    // A 640-pixel window of 4/4 in quarters of 48 ticks: 256 pixels a bar at 100 %, 32 at 50 %.
    TabViewState state;
    setViewGeometry(state, 0, 0, 640, 400, 48);
    state.viewStart = 0;
    setViewZoom(state, 100, 48);
    const std::vector<BarMeter> common = {{0, 4, 48}};
    auto width = [](int pixelsPerDigit) {
        return [pixelsPerDigit](const std::string &t) { return static_cast<int>(t.size()) * pixelsPerDigit; };
    };
    EXPECT_EQ(rulerNumbers(state, common, 48, width(7)),
              (std::vector<RulerNumber>{{0, 1}, {256, 2}, {512, 3}}));
    // Bars of one beat: 64 pixels at 100 %, 32 at 50 %, where "21" and its gap need 34.
    const std::vector<BarMeter> oneBeat = {{0, 1, 48}};
    EXPECT_EQ(rulerNumbers(state, oneBeat, 48, width(14)).size(), 11u);
    setViewZoom(state, 50, 48);
    const std::vector<RulerNumber> half = rulerNumbers(state, oneBeat, 48, width(14));
    ASSERT_EQ(half.size(), 11u);
    EXPECT_EQ(half[1], (RulerNumber{64, 3})) << "every second bar";
    EXPECT_EQ(half.back(), (RulerNumber{640, 21}));
    EXPECT_TRUE(rulerNumbers(state, {}, 48, width(7)).empty());
    EXPECT_TRUE(rulerNumbers(state, common, 0, width(7)).empty());
}

// Zoomed in, the band under the ruler grows for a words line only: without one it keeps its
// 80 pixels and the staff has the room. At 100 % and below it is the same either way.
TEST(RulerBars, TheBandUnderTheRulerGrowsWithTheZoomOnlyForAWordsLine)
{
    struct Case {
        int zoom;
        int withWords, withoutWords; // rulerY of a 640 x 400 view
    };
    for (const Case c : {Case{100, 320, 320}, Case{50, 360, 360}, Case{200, 277, 320}, Case{400, 277, 320}}) {
        SCOPED_TRACE(c.zoom);
        TabViewState state;
        state.noteBoxHeight = 17;
        setViewGeometry(state, 0, 0, 640, 400, 48);
        setViewZoom(state, c.zoom, 48);
        EXPECT_EQ(state.geometry.rulerY, c.withoutWords);
        EXPECT_TRUE(setWordsLine(state, true));
        EXPECT_EQ(state.geometry.rulerY, c.withWords);
        EXPECT_FALSE(setWordsLine(state, true)) << "no change";
        EXPECT_TRUE(setWordsLine(state, false));
        EXPECT_EQ(state.geometry.rulerY, c.withoutWords);
    }
}

} // namespace
} // namespace qorvina::harp
