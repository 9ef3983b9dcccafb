// The tablature view's layout under zoom: the time axis, the paging and hit-testing, and the
// rows that grow with the zoom and scroll when taller than the note area.
#include "TabLayoutFixture.h"

namespace qorvina::harp {
namespace {
using namespace tablayouttest;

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

} // namespace
} // namespace qorvina::harp
