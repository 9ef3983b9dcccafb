// Where the tablature view's notes stand: their state and look (brush, label, place), which
// of them are visible and hit by a click, and texts and labels that never overlap.
#include "TabLayoutFixture.h"

namespace qorvina::harp {
namespace {
using namespace tablayouttest;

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

} // namespace
} // namespace qorvina::harp
