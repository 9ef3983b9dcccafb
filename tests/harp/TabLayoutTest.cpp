// The tablature view's arithmetic: geometry, paging, boxes, colours and labels, hit-testing
// and the fixed lines.
#include "HarpModel.h"
#include "NoteStrip.h"
#include "TabLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qorvina::harp {
namespace {

class TabLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        harpKey = 5;
        harpOctave = 5;
        buildTabTable();
        state = TabViewState{};
        state.noteBoxHeight = 17;
        state.geometry.wordsLine = true; // the band under the ruler as with words (see WordsLineBand...)
    }
    void TearDown() override
    {
        harpOctave = 5;
        buildTabTable();
    }

    // A view of width x height whose window starts at tick 0 (as after paging at position 0).
    void view(int width, int height, int division)
    {
        song.division = static_cast<int16_t>(division);
        setViewGeometry(state, 0, 0, width, height, division);
        state.viewStart = state.viewEnd = -1; // as a song load leaves it
        pageTimeWindow(state, song);
    }

    static DisplayNote note(int key, int start, int end, int eventIndex = 0)
    {
        return DisplayNote{static_cast<uint16_t>(eventIndex), static_cast<uint8_t>(key), start,
                           end};
    }

    TabViewState state;
    SongView song;
};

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

TEST_F(TabLayout, NoteStateCombinesSelectionAndSounding)
{
    const DisplayNote n = note(60, 100, 200);
    struct Case {
        int selected;
        int32_t position;
        int expected;
    };
    for (const Case &c : {Case{-1, 99, 0}, Case{-1, 100, 1}, Case{3, 99, 2}, Case{3, 500, 3},
                          Case{4, 500, 1}}) {
        state.selectedNote = static_cast<int16_t>(c.selected);
        EXPECT_EQ(noteState(state, 3, n, c.position), c.expected);
    }
}

TEST_F(TabLayout, NoteLookByTechniqueStateAndPlace)
{
    view(640, 400, 48);
    struct Case {
        const char *what;
        int key;
        int selected;      // index 0 is the note
        int32_t position;
        bool showNotes;
        NoteBrush brush;
        const char *text;
        char accidental;
        bool clampedToTop;
    };
    const Case cases[] = {
        {"draw", 67, -1, 0, false, BrushDrawBlow, "2", ' ', false},
        {"blow", 72, -1, 0, false, BrushDrawBlow, "+4", ' ', false},
        {"bend", 61, -1, 0, false, BrushBend, "1'", '#', false},
        {"overblow", 63, -1, 0, false, BrushOver, "1o", 'b', false},
        {"note names", 61, -1, 0, true, BrushBend, "C#", '#', false},
        {"sounded", 61, -1, 96, false, BrushSounded, "1'", '#', false},
        {"selected", 63, 0, 0, false, BrushSelected, "1o", 'b', false},
        {"selected and sounded", 63, 0, 96, false, BrushSelectedSounded, "1o", 'b', false},
        {"off the harp", 55, -1, 0, false, BrushWhite, "G-1", 0, false},
        {"off the harp, names shown", 55, -1, 0, true, BrushWhite, "G-1", 0, false},
        {"off the harp, sounded", 55, -1, 96, false, BrushLightGray, "G-1", 0, false},
        {"off the harp, selected", 55, 0, 96, false, BrushSelectedSounded, "G-1", 0, false},
        {"above the area", 100, -1, 0, false, BrushWhite, "E+3", 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        state.selectedNote = static_cast<int16_t>(c.selected);
        song.songPosition = c.position;
        song.showNotes = c.showNotes;
        const DisplayNote n = note(c.key, 96, 144);
        const NoteLook look = noteLook(state, song, 0, n);
        EXPECT_EQ(look.brush, c.brush);
        EXPECT_EQ(look.text, c.text);
        EXPECT_EQ(look.accidental, c.accidental);
        if (c.clampedToTop)
            EXPECT_EQ(look.box.top, kTopLineY);
        else
            EXPECT_EQ(look.box, noteBox(state, n, 48, harpOctave));
        EXPECT_EQ(look.box.bottom - look.box.top, 17);
    }
    EXPECT_EQ(noteLabel(73), "C#+1");
    EXPECT_EQ(noteLabel(60), "C+0");
    EXPECT_EQ(noteLabel(11), "B-5");
}

TEST_F(TabLayout, PlayableNotesCrossingTheAreaEdgeAreLabelledLikeUnplayableOnes)
{
    // 124 pixels high: rows run downward and hole 10 blow falls below the ruler.
    view(640, 124, 48);
    ASSERT_EQ(state.geometry.rulerY, 44);
    const DisplayNote n = note(96, 48, 96);
    ASSERT_FALSE(fitsNoteArea(noteBox(state, n, 48, 5), state.geometry));
    const NoteLook look = noteLook(state, song, 0, n);
    EXPECT_FALSE(look.playable);
    EXPECT_EQ(look.text, "C+3");
    EXPECT_EQ(look.brush, BrushWhite);
    EXPECT_EQ(look.box, (NoteRect{64, 44 - 17, 128, 44}));

    // Clamping: onto the top line when the top reaches it, else onto the ruler.
    const ViewGeometry &g = state.geometry;
    EXPECT_EQ(clampLabelBox({5, 31, 9, 48}, g, 17), (NoteRect{5, 31, 9, 48}));
    EXPECT_EQ(clampLabelBox({5, -40, 9, -23}, g, 17), (NoteRect{5, 31, 9, 48}));
    EXPECT_EQ(clampLabelBox({5, 30, 9, 90}, g, 17), (NoteRect{5, 31, 9, 48}));
    EXPECT_EQ(clampLabelBox({5, 32, 9, 44}, g, 17), (NoteRect{5, 27, 9, 44}));
    EXPECT_TRUE(fitsNoteArea({5, 32, 9, 43}, g));
    EXPECT_FALSE(fitsNoteArea({5, 31, 9, 40}, g));
    EXPECT_FALSE(fitsNoteArea({5, 32, 9, 44}, g));
}

TEST_F(TabLayout, VisibleNotesAndHitTesting)
{
    view(640, 400, 48); // window 0 .. 528
    song.songPosition = 600;
    pageTimeWindow(state, song); // window 576 .. 1104
    const std::vector<DisplayNote> notes = {
        note(60, 0, 576),     // ends at the left edge: not visible
        note(64, 500, 600),   // reaches into the window
        note(100, 600, 700),  // off the harp, above the area: drawn clamped, hit where it is
        note(67, 700, 800),
        note(67, 1104, 1200), // starts at the right edge
        note(60, 1110, 1200),
    };
    const VisibleNotes v = visibleNotes(state, notes.data(), static_cast<int>(notes.size()));
    EXPECT_EQ(v.first, 1);
    EXPECT_EQ(v.end, 4);

    const int count = static_cast<int>(notes.size());
    auto hit = [&](int x, int y) { return noteAt(state, notes.data(), count, 48, 5, x, y); };
    // Before any paint there is no first visible note: nothing is hit.
    const NoteRect b3 = noteBox(state, notes[3], 48, 5);
    EXPECT_EQ(hit(b3.left, b3.top), -1);

    state.firstVisibleNote = static_cast<int16_t>(v.first);
    EXPECT_EQ(hit(b3.left, b3.top), 3);
    EXPECT_EQ(hit(b3.right - 1, b3.bottom - 1), 3);
    EXPECT_EQ(hit(b3.right, b3.top), -1);       // right edge excluded
    EXPECT_EQ(hit(b3.left, b3.bottom), -1);     // bottom edge excluded
    const NoteRect b1 = noteBox(state, notes[1], 48, 5);
    EXPECT_EQ(b1.left, -101);
    EXPECT_EQ(hit(0, b1.top), 1);

    // The clamped note is hit only at its unclamped box.
    const NoteRect b2 = noteBox(state, notes[2], 48, 5);
    const NoteRect drawn = noteLook(state, song, 2, notes[2]).box;
    ASSERT_LT(b2.top, kTopLineY);
    ASSERT_EQ(drawn.top, kTopLineY);
    EXPECT_EQ(hit(b2.left + 2, b2.top), 2);
    EXPECT_EQ(hit(b2.left + 2, drawn.bottom - 1), -1);

    // Notes at or after the right edge are never searched.
    state.viewEnd = 1200;
    const NoteRect b5 = noteBox(state, notes[5], 48, 5);
    EXPECT_EQ(hit(b5.left, b5.top), 5);
    state.viewEnd = 1104;
    EXPECT_EQ(hit(b5.left, b5.top), -1);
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

// The zoom scales the time axis: at 100 % every box is the unzoomed one, at 50, 200 and 400 %
// each x from the window's left edge scales exactly, and so do the ruler's band and ticks; the
// box heights (measured from the zoomed font, here given) stay as set. (The rows have their
// own test below.)
TEST_F(TabLayout, ZoomScalesTheTimeAxisAndLeaves100PercentAsItWas)
{
    const std::vector<DisplayNote> notes = {note(60, 0, 48), note(62, 48, 60), note(67, 61, 200),
                                            note(69, 300, 301), note(100, 400, 450)};
    view(640, 400, 48);
    std::vector<NoteRect> unzoomed;
    for (const DisplayNote &n : notes)
        unzoomed.push_back(noteBox(state, n, 48, 5));
    // The arithmetic of 64 pixels per quarter note, written out.
    for (std::size_t i = 0; i < notes.size(); ++i) {
        EXPECT_EQ(unzoomed[i].left, notes[i].startTick * 64 / 48) << i;
        EXPECT_EQ(unzoomed[i].right, notes[i].endTick * 64 / 48) << i;
    }

    struct Case {
        int zoom;
        int32_t viewEnd;   // 640 / pixelsPerBeat + 1 quarter notes
        int firstTicks[4]; // ruler ticks x of the first four sixteenths
        int rulerY;        // 400 less the ruler band: 80 pixels at 100 %, at most a third
                           // of the window less the top line when zoomed in
        int longTick, shortTick;
    };
    const Case cases[] = {
        {100, 528, {0, 16, 32, 48}, 320, 10, 5},
        {50, 21 * 48, {0, 8, 16, 24}, 360, 5, 2},
        {200, 6 * 48, {0, 32, 64, 96}, 400 - 123, 20, 10},
        {400, 3 * 48, {0, 64, 128, 192}, 400 - 123, 40, 20},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.zoom);
        EXPECT_EQ(setViewZoom(state, c.zoom, 48), c.zoom);
        EXPECT_EQ(state.viewStart, 0) << "the left edge stays";
        EXPECT_EQ(state.viewEnd, c.viewEnd);
        EXPECT_EQ(pixelsPerBeat(state.geometry), 64 * c.zoom / 100);
        for (std::size_t i = 0; i < notes.size(); ++i) {
            const NoteRect b = noteBox(state, notes[i], 48, 5);
            EXPECT_EQ(b.left, int64_t{notes[i].startTick} * 64 * c.zoom / (100 * 48)) << i;
            EXPECT_EQ(b.right, int64_t{notes[i].endTick} * 64 * c.zoom / (100 * 48)) << i;
            EXPECT_EQ(b.bottom - b.top, state.noteBoxHeight) << i;
            if (c.zoom == 100) {
                EXPECT_EQ(b.top, unzoomed[i].top) << i;
            }
        }
        EXPECT_EQ(state.geometry.rulerY, c.rulerY);
        const std::vector<ViewLine> lines = frameLines(state.geometry);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(lines[static_cast<std::size_t>(k)].x0, c.firstTicks[k]) << k;
            EXPECT_EQ(lines[static_cast<std::size_t>(k)].y0,
                      c.rulerY - (k == 0 ? c.longTick : c.shortTick)) << k;
            EXPECT_EQ(lines[static_cast<std::size_t>(k)].y1, c.rulerY) << k;
        }
        song.songPosition = 48;
        EXPECT_EQ(progressX(state, song), 64 * c.zoom / 100);
        song.songPosition = 0;
    }
    // 100 % again is exactly the unzoomed view, and resizes keep the zoom.
    setViewZoom(state, 200, 48);
    setViewGeometry(state, 0, 0, 640, 400, 48);
    EXPECT_EQ(state.geometry.zoomPercent, 200);
    EXPECT_EQ(state.viewEnd, 6 * 48);
    setViewZoom(state, 100, 48);
    for (std::size_t i = 0; i < notes.size(); ++i)
        EXPECT_EQ(noteBox(state, notes[i], 48, 5), unzoomed[i]) << i;
    EXPECT_EQ(timeWindowSpan(state.geometry, 48), 11 * 48);

    // Out of range is held to the range; the steps run 50 .. 400 and stop at the ends.
    EXPECT_EQ(setViewZoom(state, 10, 48), 50);
    EXPECT_EQ(setViewZoom(state, 1000, 48), 400);
    std::vector<int> in{50};
    while (in.back() < 400)
        in.push_back(zoomStep(in.back(), +1));
    EXPECT_EQ(in, (std::vector<int>{50, 67, 80, 100, 125, 150, 200, 250, 300, 400}));
    EXPECT_EQ(zoomStep(400, +1), 400);
    EXPECT_EQ(zoomStep(50, -1), 50);
    EXPECT_EQ(zoomStep(100, -1), 80);
    EXPECT_EQ(zoomStep(110, -1), 100) << "between steps: the next one in that direction";
    EXPECT_EQ(zoomStep(110, +1), 125);
}

// At 200 % the window holds 6 quarter notes of a 640-pixel view; the page turns one quarter
// note before its right edge, and clicks hit the zoomed boxes.
TEST_F(TabLayout, PagingAndHitTestingFollowTheZoom)
{
    view(640, 400, 48);
    setViewZoom(state, 200, 48);
    ASSERT_EQ(state.viewEnd, 288);
    struct Step {
        int32_t position;
        bool pages;
        int32_t start, end;
    };
    const Step steps[] = {
        {240, false, 0, 288},   // viewEnd - 1 quarter note
        {241, true, 240, 528},
        {480, false, 240, 528},
        {481, true, 480, 768},
        {100, true, 96, 384},   // left of the window
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.position);
        song.songPosition = s.position;
        EXPECT_EQ(pagingDue(state, song), s.pages);
        EXPECT_EQ(pageTimeWindow(state, song), s.pages);
        EXPECT_EQ(state.viewStart, s.start);
        EXPECT_EQ(state.viewEnd, s.end);
    }
    // Window 96 .. 384 now; a note at ticks 120-132 is 24 pixels from x 64 at 200 %.
    const std::vector<DisplayNote> notes = {note(60, 90, 120), note(67, 120, 132),
                                            note(72, 132, 200), note(64, 384, 400)};
    const int count = static_cast<int>(notes.size());
    const VisibleNotes v = visibleNotes(state, notes.data(), count);
    EXPECT_EQ(v.first, 0);
    EXPECT_EQ(v.end, 3);
    state.firstVisibleNote = static_cast<int16_t>(v.first);
    const NoteRect b1 = noteBox(state, notes[1], 48, 5);
    EXPECT_EQ(b1.left, 64);
    EXPECT_EQ(b1.right, 96);
    auto hit = [&](int x, int y) { return noteAt(state, notes.data(), count, 48, 5, x, y); };
    EXPECT_EQ(hit(64, b1.top), 1);
    EXPECT_EQ(hit(95, b1.bottom - 1), 1);
    EXPECT_EQ(hit(96, b1.top), -1) << "right edge excluded";
    EXPECT_EQ(hit(63, b1.top), -1) << "the left neighbour ends there, a row lower";
    // At 100 % the same x hits nothing on that row: the box lies at 32 .. 48.
    setViewZoom(state, 100, 48);
    const NoteRect b100 = noteBox(state, notes[1], 48, 5);
    EXPECT_EQ(b100.left, 32);
    EXPECT_EQ(hit(64, b100.top), -1);
    EXPECT_EQ(hit(32, b100.top), 1);
}

// The rows follow the zoom. At 100 % they fill the window as they always did (even packed
// closer than a box is high in a short window); at every other zoom no two boxes of
// neighbouring rows overlap, at any height, and zoomed in the rows grow with the zoom. A staff
// taller than the note area scrolls, from its top row just under the top line to row 0 at the
// place it has in a fitted staff.
TEST_F(TabLayout, RowsFollowTheZoomAndNeighbouringBoxesNeverOverlap)
{
    // The box height the widget measures from the zoomed font: 17 pixels at 100 %.
    const auto boxAt = [](int zoom) { return 17 * zoom / 100 + 1; };
    struct Case {
        int zoom, height;
        int rowStep;      // expected
        bool scrolls;
    };
    const Case cases[] = {
        {100, 150, 0, false},  {100, 400, 9, false},   {100, 1000, 31, false},
        {50, 150, 9, true},    {50, 400, 11, false},   {50, 1000, 33, false},
        {200, 150, 35, true},  {200, 400, 35, true},   {200, 1000, 62, true},
        {400, 150, 69, true},  {400, 400, 69, true},   {400, 1000, 124, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.zoom << " % at height " << c.height);
        state = TabViewState{};
        setViewGeometry(state, 0, 0, 640, c.height, 48);
        setViewZoom(state, c.zoom, 48);
        setNoteBoxHeight(state, boxAt(c.zoom));
        const ViewGeometry &g = state.geometry;
        EXPECT_EQ(g.rowStep, c.rowStep);
        EXPECT_EQ(rowsScroll(g), c.scrolls);
        if (c.zoom == 100) {
            EXPECT_EQ(g.rulerY, c.height - 80);
            EXPECT_EQ(g.baselineY, c.height - 100);
            EXPECT_EQ(g.staffTopY, 51);
            continue;
        }
        // Neighbouring rows, whole staff, at the top, the middle and the bottom of the scroll.
        for (int scroll : {0, g.rowScrollMax / 2, int{g.rowScrollMax}}) {
            setRowScroll(state, scroll);
            for (int key = 48; key < 96; ++key) {
                const NoteRect low = noteBox(state, note(key, 0, 48), 48, 5);
                const NoteRect high = noteBox(state, note(key + 1, 0, 48), 48, 5);
                if (staffRow(key + 1, 5) == staffRow(key, 5) + 1) {
                    EXPECT_LE(high.bottom, low.top) << "keys " << key << ", " << key + 1;
                }
            }
        }
        const int gap = (c.height - g.rulerY) / 4; // a quarter of the ruler's band
        if (c.scrolls) {
            setRowScroll(state, 0);
            EXPECT_EQ(g.baselineY - 27 * g.rowStep, kTopLineY + gap)
                << "the top row just under the top line";
            setRowScroll(state, g.rowScrollMax);
            EXPECT_EQ(g.baselineY, g.rulerY - gap) << "row 0 above the ruler";
            EXPECT_EQ(setRowScroll(state, g.rowScrollMax + 50), g.rowScrollMax);
            EXPECT_EQ(setRowScroll(state, -5), 0);
        } else {
            EXPECT_EQ(g.rowScrollMax, 0);
            EXPECT_GE(g.baselineY, g.staffTopY + 27 * g.rowStep) << "the staff fits";
        }
    }

    // Every zoom step at every height from 60 to 1400 pixels: no overlap away from 100 %, and
    // from 100 % on up the rows never get closer.
    for (int height = 60; height <= 1400; height += 11) {
        int previousStep = 0;
        for (int zoom = 50;; zoom = zoomStep(zoom, +1)) {
            state = TabViewState{};
            state.noteBoxHeight = static_cast<int16_t>(boxAt(zoom));
            setViewGeometry(state, 0, 0, 640, height, 48);
            setViewZoom(state, zoom, 48);
            const int step = state.geometry.rowStep;
            if (zoom != 100) {
                EXPECT_GE(step, state.noteBoxHeight) << zoom << " % at " << height;
            }
            if (zoom > 100) {
                EXPECT_GE(step, previousStep) << zoom << " % at " << height;
            }
            previousStep = step;
            if (zoom == kZoomMax)
                break;
        }
    }
}

// The zoom keeps the row at the note area's middle where it was, and so does a resize; the
// wheel's rows (setRowScroll) move the staff under a fixed frame.
TEST_F(TabLayout, ZoomKeepsTheMiddleRowAndScrolledRowsStayInTheFrame)
{
    view(640, 600, 48);
    const auto rowAtMiddle = [this] {
        const ViewGeometry &g = state.geometry;
        return double(g.baselineY - (kTopLineY + g.rulerY) / 2) / g.rowStep;
    };
    const double before = rowAtMiddle();
    setViewZoom(state, 300, 48);
    setNoteBoxHeight(state, 52);
    ASSERT_TRUE(rowsScroll(state.geometry));
    EXPECT_NEAR(rowAtMiddle(), before, 0.1);
    setViewGeometry(state, 0, 0, 800, 700, 48);
    EXPECT_NEAR(rowAtMiddle(), before, 0.1);

    // Scrolled to the bottom: the top line, the ruler and its ticks stay; the staff lines seen
    // are the ones inside the area.
    setRowScroll(state, state.geometry.rowScrollMax);
    const ViewGeometry &g = state.geometry;
    for (const ViewLine &l : frameLines(g)) {
        if (l.y0 != l.y1 || l.y0 == kTopLineY || l.y0 == g.rulerY)
            continue;
        EXPECT_GT(l.y0, kTopLineY);
        EXPECT_LT(l.y0, g.rulerY);
    }
    EXPECT_EQ(noteStripRect(g), (NoteRect{0, 30, 800, g.rulerY + 2}));

    // A page of notes out of sight is brought to the middle; one partly seen stays put.
    const std::vector<DisplayNote> high = {note(84, 0, 48), note(88, 48, 96)}; // rows 21, 23
    EXPECT_EQ(visibleRows(state, high.data(), 2, 5).low, 21);
    EXPECT_EQ(visibleRows(state, high.data(), 2, 5).high, 23);
    ASSERT_LT(g.baselineY - g.rowStep * 21, kTopLineY) << "scrolled to the bottom: out of sight";
    EXPECT_TRUE(bringNotesIntoView(state, high.data(), 2, 5, false));
    const int middle = (kTopLineY + g.rulerY) / 2;
    EXPECT_NEAR(g.baselineY - g.rowStep * 22, middle, g.rowStep);
    const int scroll = g.rowScroll;
    setRowScroll(state, scroll + g.rowStep); // row 23 still seen
    EXPECT_FALSE(bringNotesIntoView(state, high.data(), 2, 5, false));
    EXPECT_TRUE(bringNotesIntoView(state, high.data(), 2, 5, true));
    EXPECT_EQ(g.rowScroll, scroll);
    setViewZoom(state, 100, 48);
    EXPECT_FALSE(bringNotesIntoView(state, high.data(), 2, 5, true)) << "a staff that fits";
}

// Paging and hitting at 200 % with the rows of 200 %: the page turns as at any zoom, a click
// hits a box where it is seen, and a box scrolled under the frame is hidden, not labelled.
TEST_F(TabLayout, PagingAndHittingAt200PercentWithItsRows)
{
    view(640, 500, 48);
    setViewZoom(state, 200, 48);
    setNoteBoxHeight(state, 35);
    ASSERT_TRUE(rowsScroll(state.geometry));
    song.songPosition = 241;
    EXPECT_TRUE(pagingDue(state, song));
    EXPECT_TRUE(pageTimeWindow(state, song));
    EXPECT_EQ(state.viewStart, 240);
    EXPECT_EQ(state.viewEnd, 528);

    // E above middle C (row 9, the lowest staff line) and the C two octaves up (row 21).
    const std::vector<DisplayNote> notes = {note(64, 240, 288), note(84, 240, 288)};
    const int count = static_cast<int>(notes.size());
    state.firstVisibleNote = static_cast<int16_t>(visibleNotes(state, notes.data(), count).first);
    ASSERT_EQ(state.firstVisibleNote, 0);
    auto hit = [&](int x, int y) { return noteAt(state, notes.data(), count, 48, 5, x, y); };
    auto middleOf = [&](int i) {
        const NoteRect b = noteBox(state, notes[static_cast<std::size_t>(i)], 48, 5);
        return (b.top + b.bottom) / 2;
    };
    const NoteRect area = noteAreaRect(state.geometry);

    setRowScroll(state, 0); // the top of the staff: the high C is seen, the E below the area
    ASSERT_GT(middleOf(0), area.bottom);
    ASSERT_LT(middleOf(1), area.bottom);
    EXPECT_EQ(hit(10, middleOf(1)), 1);
    EXPECT_EQ(hit(10, middleOf(0)), -1) << "under the ruler: hidden";
    const NoteLook hidden = noteLook(state, song, 0, notes[0]);
    EXPECT_TRUE(hidden.playable) << "on the staff: clipped, not a label";
    EXPECT_EQ(hidden.text, "+2");

    scrollRowToMiddle(state, staffRow(64, 5)); // the E is seen
    ASSERT_GT(middleOf(0), area.top);
    ASSERT_LT(middleOf(0), area.bottom);
    EXPECT_EQ(hit(10, middleOf(0)), 0);
    EXPECT_EQ(hit(128, middleOf(0)), -1) << "one quarter note is 128 pixels at 200 %";
    EXPECT_EQ(hit(127, middleOf(0)), 0);

    // A box cut by the top line: hit and drawn while its middle is inside the area, neither
    // once its middle has gone under the frame.
    const NoteRect e = noteBox(state, notes[0], 48, 5);
    const int h = e.bottom - e.top;
    setRowScroll(state, state.geometry.rowScroll + (e.top - area.top) + h / 2 - 2);
    const NoteRect cut = noteBox(state, notes[0], 48, 5);
    ASSERT_LT(cut.top, area.top);
    EXPECT_FALSE(scrolledOutOfSight(cut, state.geometry));
    EXPECT_EQ(hit(10, cut.bottom - 1), 0);
    setRowScroll(state, state.geometry.rowScroll + 4);
    const NoteRect gone = noteBox(state, notes[0], 48, 5);
    ASSERT_GT(gone.bottom, area.top) << "a cut of it would still show";
    EXPECT_TRUE(scrolledOutOfSight(gone, state.geometry));
    EXPECT_EQ(hit(10, gone.bottom - 1), -1);

    // A note above the whole staff is labelled on the top line wherever the rows stand.
    const DisplayNote off = note(100, 240, 288);
    for (int scroll : {0, int{state.geometry.rowScrollMax}}) {
        setRowScroll(state, scroll);
        const NoteLook look = noteLook(state, song, 2, off);
        EXPECT_FALSE(look.playable);
        EXPECT_EQ(look.box.top, kTopLineY);
        EXPECT_EQ(look.text, "E+3");
    }
}

// Short notes on one row: their texts never overlap at any zoom. A text moves right past the
// text before it; one with room keeps its place, and the drawn box holds its text.
TEST_F(TabLayout, TextsOfShortNeighboursNeverOverlap)
{
    // Hole 3 draw, 3' and 3'': keys 71, 70, 69 are on rows a step apart; the same key three
    // times puts three texts on one height.
    const auto width = [](const std::string &t) { return 7 * static_cast<int>(t.size()); };
    for (int zoom : {50, 100, 200, 400}) {
        SCOPED_TRACE(zoom);
        view(640, 400, 48);
        setViewZoom(state, zoom, 48);
        const std::vector<DisplayNote> notes = {note(69, 0, 6),   note(69, 6, 12),
                                                note(69, 12, 18), note(69, 18, 24),
                                                note(71, 200, 296)};
        const int count = static_cast<int>(notes.size());
        const VisibleNotes v = visibleNotes(state, notes.data(), count);
        ASSERT_EQ(v.first, 0);
        const std::vector<int32_t> xs = placeTexts(state, song, notes.data(), v, width);
        ASSERT_EQ(xs.size(), static_cast<std::size_t>(v.end - v.first));
        const int w = width("3''");
        EXPECT_EQ(xs[0], noteBox(state, notes[0], 48, 5).left + 1) << "the first keeps its place";
        for (std::size_t i = 1; i < 4; ++i) {
            const int32_t own = noteBox(state, notes[i], 48, 5).left + 1;
            EXPECT_GE(xs[i], xs[i - 1] + w + 1) << i << ": starts past the text before it";
            EXPECT_EQ(xs[i], std::max(own, xs[i - 1] + w + 1)) << i << ": no further than needed";
            EXPECT_EQ(textXOf(state, song, notes.data(), v, static_cast<int>(i), width), xs[i]);
            const NoteRect drawn = boxAroundText(noteBox(state, notes[i], 48, 5), xs[i], w);
            EXPECT_GE(drawn.right, xs[i] + w + 2) << "the outline holds the moved text";
        }
        if (v.end > 4) {
            EXPECT_EQ(xs[4], noteBox(state, notes[4], 48, 5).left + 1) << "a free text stays";
        }
    }
    // Notes on rows far apart do not move each other.
    view(640, 400, 48);
    const std::vector<DisplayNote> chord = {note(60, 0, 6), note(84, 0, 6)};
    const std::vector<int32_t> xs = placeTexts(state, song, chord.data(), VisibleNotes{0, 2}, width);
    EXPECT_EQ(xs, (std::vector<int32_t>{1, 1}));
}

// The labels of notes below the staff (here a chord of G-3 and G-2, off the C harp) sit above
// the ruler's ticks, and side by side in boxes of their own with room between them.
TEST_F(TabLayout, LabelsBelowTheStaffStayClearOfTheRulerAndOfEachOther)
{
    const auto width = [](const std::string &t) { return 7 * static_cast<int>(t.size()); };
    for (int zoom : {100, 200}) {
        SCOPED_TRACE(zoom);
        view(640, 400, 48);
        setViewZoom(state, zoom, 48);
        const std::vector<DisplayNote> chord = {note(31, 0, 48), note(43, 0, 48), note(43, 48, 96)};
        const std::vector<int32_t> xs = placeTexts(state, song, chord.data(), VisibleNotes{0, 3}, width);
        ASSERT_EQ(xs.size(), 3u);
        std::vector<NoteRect> drawn;
        for (int i = 0; i < 3; ++i) {
            const NoteLook look = noteLook(state, song, i, chord[static_cast<std::size_t>(i)]);
            ASSERT_FALSE(look.playable) << i;
            EXPECT_EQ(look.box.bottom, state.geometry.rulerY - rulerTickHeight(state.geometry, true)) << i;
            drawn.push_back(drawnNoteBox(look, xs[static_cast<std::size_t>(i)], width(look.text)));
        }
        EXPECT_EQ(xs[0], 1);
        EXPECT_GE(xs[1], xs[0] + width("G-3") + 4) << "a space's worth between the labels";
        // The second box, drawn over the first, starts past the first label: two outlined
        // labels, not one run of text.
        EXPECT_GT(drawn[1].left, xs[0] + width("G-3"));
        EXPECT_GE(xs[2], xs[1] + width("G-2") + 4);
    }
    // A window too short to hold a label above the ticks keeps it on the ruler.
    view(640, 124, 48);
    const NoteLook low = noteLook(state, song, 0, note(31, 0, 48));
    EXPECT_EQ(low.box.bottom, state.geometry.rulerY);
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
