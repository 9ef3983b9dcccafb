// The tablature view's geometry: the rows and their step, the paging of the time window, the
// frame and progress lines, and the operations the shared code reaches the view through.
#include "TabLayoutFixture.h"

namespace qorvina::harp {
namespace {
using namespace tablayouttest;

TEST_F(TabLayout, GeometryFollowsTheClientSize)
{
    setViewGeometry(state, 0, 0, 640, 400, 48);
    const ViewGeometry &g = state.geometry;
    EXPECT_EQ(g.viewWidth, 640);
    EXPECT_EQ(g.viewHeight, 400);
    EXPECT_EQ(g.rulerY, 320);
    EXPECT_EQ(g.staffTopY, 51);
    EXPECT_EQ(g.baselineY, 300);
    EXPECT_EQ(g.rowStep, 9);
    EXPECT_EQ(noteStripRect(g), (NoteRect{0, 30, 640, 322}));
}

TEST_F(TabLayout, RowStepIsZeroFrom125To177AndNegativeBelow)
{
    for (int h = 125; h <= 177; ++h) {
        setViewGeometry(state, 0, 0, 640, h, 48);
        EXPECT_EQ(state.geometry.rowStep, 0) << "height " << h;
    }
    struct Case {
        int height, rowStep;
    };
    for (const Case &c : {Case{124, -1}, Case{98, -1}, Case{97, -2}, Case{178, 1}, Case{204, 1},
                          Case{205, 2}}) {
        setViewGeometry(state, 0, 0, 640, c.height, 48);
        EXPECT_EQ(state.geometry.rowStep, c.rowStep) << "height " << c.height;
    }
    // With no step every note sits on the baseline; below that, higher rows run downward.
    setViewGeometry(state, 0, 0, 640, 150, 48);
    EXPECT_EQ(noteBox(state, note(60, 0, 48), 48, 5).top, noteBox(state, note(96, 0, 48), 48, 5).top);
    setViewGeometry(state, 0, 0, 640, 110, 48);
    ASSERT_LT(state.geometry.rowStep, 0);
    EXPECT_GT(noteBox(state, note(96, 0, 48), 48, 5).top, noteBox(state, note(60, 0, 48), 48, 5).top);
}

TEST_F(TabLayout, The640PixelViewAtDivision48PagesAQuarterNoteAtATime)
{
    // From the start-up state the first size keeps the window at 11 quarter notes.
    setViewGeometry(state, 0, 0, 640, 400, 48);
    EXPECT_EQ(state.viewStart, -1);
    EXPECT_EQ(state.viewEnd, 527);
    struct Step {
        int32_t position;
        bool pages;
        int32_t start, end;
    };
    const Step steps[] = {
        {437, true, 432, 960},
        {864, false, 432, 960},  // exactly viewEnd - 2 * division
        {865, true, 864, 1392},  // one tick more
        {864, false, 864, 1392},
        {863, true, 816, 1344},  // left of the view
        {0, true, 0, 528},
    };
    for (const Step &s : steps) {
        song.division = 48;
        song.songPosition = s.position;
        EXPECT_EQ(pageTimeWindow(state, song), s.pages) << s.position;
        EXPECT_EQ(state.viewStart, s.start) << s.position;
        EXPECT_EQ(state.viewEnd, s.end) << s.position;
    }
    // A resize keeps the left edge and refits the width.
    setViewGeometry(state, 0, 0, 100, 400, 48);
    EXPECT_EQ(state.viewEnd, 96);
    // Without a division nothing pages.
    song.division = 0;
    song.songPosition = 5000;
    EXPECT_FALSE(pageTimeWindow(state, song));
    EXPECT_EQ(state.viewStart, 0);
}

TEST_F(TabLayout, RowsPlaceTheHarpRangeOnTheStaff)
{
    EXPECT_EQ(staffRow(60, 5), 7);   // C: the ledger line below the staff
    EXPECT_EQ(staffRow(64, 5), 9);   // E: the lowest line
    EXPECT_EQ(staffRow(77, 5), 17);  // F: the highest line
    EXPECT_EQ(staffRow(61, 5), 7);   // C# shares C's row
    EXPECT_EQ(staffRow(70, 5), 13);  // Bb shares B's row
    EXPECT_EQ(staffRow(72, 6), 7);   // one octave up, the harp's range stays in place
    EXPECT_EQ(staffRow(96, 5), 28);

    view(640, 400, 48);
    const NoteRect box = noteBox(state, note(64, 96, 120), 48, 5);
    EXPECT_EQ(box, (NoteRect{128, 300 - 9 * 9 - 8, 160, 300 - 81 - 8 + 17}));
    // Boxes move with the window and truncate towards zero.
    state.viewStart = 10;
    EXPECT_EQ(noteBox(state, note(64, 0, 1), 48, 5).left, -13);
    EXPECT_EQ(noteBox(state, note(64, 0, 1), 48, 5).right, -12);
    // No division: an empty box at the left edge, never hit.
    const NoteRect none = noteBox(state, note(64, 96, 120), 0, 5);
    EXPECT_EQ(none.left, none.right);
    EXPECT_FALSE(none.contains(none.left, none.top));
}

TEST_F(TabLayout, FrameLinesRulerTopLineAndStaff)
{
    setViewGeometry(state, 0, 0, 100, 400, 48);
    const std::vector<ViewLine> lines = frameLines(state.geometry);
    const std::vector<ViewLine> expected = {
        {0, 310, 0, 320},  {16, 315, 16, 320}, {32, 315, 32, 320}, {48, 315, 48, 320},
        {64, 310, 64, 320}, {80, 315, 80, 320}, {96, 315, 96, 320},
        {0, 320, 100, 320}, {0, 31, 100, 31},
        {0, 219, 100, 219}, {0, 201, 100, 201}, {0, 183, 100, 183}, {0, 165, 100, 165},
        {0, 147, 100, 147},
    };
    EXPECT_EQ(lines, expected);
}

TEST_F(TabLayout, ProgressLinesRunFromTheLeftEdgeToThePosition)
{
    view(640, 400, 48);
    song.songPosition = 100;
    EXPECT_EQ(progressX(state, song), 133);
    EXPECT_EQ(progressLines(state, song),
              (std::vector<ViewLine>{{0, 321, 133, 321}, {0, 30, 133, 30}}));
    song.scrollDragging = true;
    EXPECT_TRUE(progressLines(state, song).empty());
    song.scrollDragging = false;
    song.division = 0;
    EXPECT_TRUE(progressLines(state, song).empty());
    EXPECT_EQ(progressX(state, song), 0);
}

TEST_F(TabLayout, SharedOperationsReachTheRegisteredView)
{
    int invalidated = 0;
    invalidateNoteStrip(); // no view: nothing happens
    setNoteStripInvalidator([&] { ++invalidated; });
    invalidateNoteStrip();
    EXPECT_EQ(invalidated, 1);
    setNoteStripInvalidator({});
    invalidateNoteStrip();
    EXPECT_EQ(invalidated, 1);

    tabView.selectedNote = 4;
    tabView.viewStart = 96;
    tabView.viewEnd = 624;
    clearSelection();
    resetTimeWindow();
    EXPECT_EQ(tabView.selectedNote, -1);
    EXPECT_EQ(tabView.viewStart, -1);
    EXPECT_EQ(tabView.viewEnd, -1);
}

} // namespace
} // namespace qorvina::harp
