// The arithmetic of the tablature view, free of any window toolkit: the geometry that follows
// the client size, the time window and its paging, each note's box, colour and label, the
// fixed lines of the ruler and staff, and hit-testing. The Qt widget (TabView) only draws what
// these functions say, so painting, partial repaints and mouse clicks all agree on one box.
//
// Coordinates are client pixels, times are ticks; 64 pixels are one quarter note at 100 %.
// The zoom (ViewGeometry::zoomPercent, 50-400 %) scales the time axis, the ruler (its ticks and
// the band under it), the staff's rows and, through the font the widget draws with, the boxes'
// height, texts and accidentals; every function here takes it through the geometry, so the
// paint, the partial repaints, the paging and the hit-testing stay in step at any zoom. At
// 100 % everything is as without a zoom: the 27 rows fill the window's height.
//
// Away from 100 % the rows are never closer than a box is high, so the boxes of neighbouring
// rows never overlap; zoomed in they grow with the zoom. When the staff is then taller than
// the note area, the rows scroll vertically under a fixed frame (top line, ruler, progress
// lines): ViewGeometry::rowScroll, 0 .. rowScrollMax.
#pragma once

#include "DisplayNotes.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qorvina::harp {

inline constexpr int kPixelsPerBeat = 64;
/// The zoom range of the view, in per cent of the unzoomed geometry.
inline constexpr int kZoomMin = 50;
inline constexpr int kZoomMax = 400;
inline constexpr int kZoomNormal = 100;
/// The fixed top line of the note area; notes whose box reaches it are clamped below it.
inline constexpr int kTopLineY = 31;

/// Where the parts of the view lie for one client size (see setViewGeometry).
struct ViewGeometry {
    int16_t viewLeft = 0;
    int16_t viewTop = 0;
    int16_t viewWidth = 0;
    int16_t viewHeight = 0;
    int16_t rulerY = 0;     ///< the time ruler line, viewHeight - 80 (at 100 %); notes lie above it
    int16_t staffTopY = 0;  ///< viewTop + 51 (at 100 %): the top of the staff's band
    int16_t baselineY = 0;  ///< viewTop + viewHeight - 100 (at 100 %): the y of diatonic row 0
    int16_t rowStep = 0;    ///< pixels per diatonic step; 0 or negative on short views
    /// Per cent of the unzoomed time scale, kZoomMin-kZoomMax; kept by setViewGeometry.
    int16_t zoomPercent = kZoomNormal;
    /// Pixels the staff is scrolled up from its top (0: row 27 just under the top line);
    /// 0 .. rowScrollMax, which is 0 when the staff fits the note area (always at 100 %).
    int16_t rowScroll = 0;
    int16_t rowScrollMax = 0;
    /// The band under the ruler holds a words line (a song with words, shown): only then
    /// does it grow with the zoom past its unzoomed 80 pixels.
    bool wordsLine = false;
};

/// The application state the view reads but does not own: the playback position and the
/// scroll-thumb drag (main window), the song's ticks per quarter note (song loader) and the
/// Show Notes option. The main window hands the view a function that returns it.
struct SongView {
    int32_t songPosition = 0;     ///< ticks where playback stands or last stopped
    int16_t division = 0;         ///< ticks per quarter note; 0 or less: no song, nothing timed
    bool showNotes = false;       ///< note names instead of tab texts in the boxes
    bool scrollDragging = false;  ///< the scroll thumb is being dragged
    int32_t loopStart = -1;       ///< the practice loop, shaded over the staff; -1: none
    int32_t loopEnd = -1;
    int32_t loopMark = -1;        ///< a loop start set before its end; -1: none
    bool showLyrics = false;      ///< the Show Lyrics option: the words line under the ruler
};

/// The view's own state, one per process like the note list it draws.
struct TabViewState {
    ViewGeometry geometry;
    int32_t viewStart = -1;        ///< tick at the left edge; -1 forces paging at the next paint
    int32_t viewEnd = -1;          ///< tick just past the right edge
    int16_t noteBoxHeight = -1;    ///< font height + 1, measured at the first paint
    int16_t firstVisibleNote = -1; ///< first display note overlapping the window at the last paint
    int16_t selectedNote = -1;     ///< the note the user clicked, -1 for none
};

extern TabViewState tabView;

/// A rectangle with exclusive right and bottom edges, as the boxes are hit-tested.
struct NoteRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool contains(int32_t x, int32_t y) const
    {
        return x >= left && x < right && y >= top && y < bottom;
    }
    bool operator==(const NoteRect &) const = default;
};

/// A line from (x0, y0) towards (x1, y1); the end point itself is not drawn.
struct ViewLine {
    int32_t x0, y0, x1, y1;
    bool operator==(const ViewLine &) const = default;
};

/// Staff position of a pitch class: diatonic step 0-6 and the accidental drawn above the box.
struct StaffStep {
    uint8_t step;
    char accidental;   ///< '#', 'b' or ' '
};
extern const StaffStep diatonicSteps[12];

/// Brushes of the note boxes. The first six are the application's noteBrushes, in the order
/// they are created; the last two are the stock white and light-gray brushes.
enum NoteBrush : uint8_t {
    BrushDrawBlow,        ///< green: not yet sounded, Draw or Blow
    BrushBend,            ///< yellow: not yet sounded, a bend
    BrushOver,            ///< red: not yet sounded, Over!
    BrushSounded,         ///< light blue
    BrushSelected,        ///< orange: selected, not yet sounded
    BrushSelectedSounded, ///< brown
    BrushWhite,           ///< off the harp or crossing the area's edge, not yet sounded
    BrushLightGray,       ///< the same, sounded
};
inline constexpr int kNoteBrushCount = 6;
struct Rgb {
    uint8_t r, g, b;
};
/// Colours of every NoteBrush; the stock light gray is (192, 192, 192).
extern const Rgb noteBrushColours[8];

// ---- Geometry and time window ----

/// Sets the geometry for a client area of width x height at (left, top) and keeps the width of
/// the time window at viewWidth / pixelsPerBeat + 1 quarter notes. Keeps the zoom.
void setViewGeometry(TabViewState &state, int left, int top, int width, int height,
                     int division);
/// Sets the zoom, held to kZoomMin-kZoomMax, and the time window's width and the rows that
/// follow from it; the left edge stays, and so does the row at the note area's middle when
/// the rows scroll. Returns the zoom set.
int setViewZoom(TabViewState &state, int percent, int division);
/// Sets the height of a note box (measured from the view's font) and the rows that follow
/// from it: away from 100 % no closer than a box is high.
void setNoteBoxHeight(TabViewState &state, int height);
/// Says whether the band under the ruler holds a words line, and lays the rows out again
/// when that changed (the row at the note area's middle stays). True when it changed.
bool setWordsLine(TabViewState &state, bool on);
/// Scrolls the rows to y pixels from the staff's top, held to 0 .. rowScrollMax. Returns the
/// scroll set.
int setRowScroll(TabViewState &state, int y);
/// Scrolls the rows so that row (staffRow) lies at the note area's middle, or as near as the
/// scroll goes. Returns the scroll set.
int scrollRowToMiddle(TabViewState &state, int row);
/// The rows of the notes in the time window, lowest and highest (staffRow); -1, -1 when none.
struct RowBand {
    int low = -1;
    int high = -1;
};
RowBand visibleRows(const TabViewState &state, const DisplayNote *notes, int count,
                    int harpOctave);
/// While the rows scroll: scrolls the notes of the time window into the middle of the note
/// area when always is set, or else only when every one of them is out of sight (a page
/// turned to notes above or below what is shown). True when the scroll changed.
bool bringNotesIntoView(TabViewState &state, const DisplayNote *notes, int count,
                        int harpOctave, bool always);
/// Whether the staff is taller than the note area, so that its rows scroll.
inline bool rowsScroll(const ViewGeometry &g) { return g.rowScrollMax > 0; }
/// The note area between the top line and the ruler, both excluded: where scrolled rows are
/// seen (and clipped to), and its height a page of the vertical scroll.
NoteRect noteAreaRect(const ViewGeometry &g);
/// Height of the ruler's quarter-note (long) and sixteenth (short) ticks: 10 and 5 at 100 %.
int rulerTickHeight(const ViewGeometry &g, bool quarterNote);
/// The zoom a step in (+1) or out (-1) leads to from percent, along 50, 67, 80, 100, 125, 150,
/// 200, 250, 300, 400 (a value between steps goes to the next one in that direction).
int zoomStep(int percent, int direction);
/// Ticks the time window spans: viewWidth / pixelsPerBeat + 1 quarter notes (a page of the
/// scroll bar).
int32_t timeWindowSpan(const ViewGeometry &g, int division);
/// Pixels per quarter note at the geometry's zoom: 64 at 100 %.
int pixelsPerBeat(const ViewGeometry &g);
/// A font size (points, or pixels) scaled by the geometry's zoom.
double zoomedFontSize(double size, const ViewGeometry &g);

/// Pages the time window when the position lies left of it or within two quarter notes of its
/// right edge (at zooms above 100 % the margin shrinks with the window, to 2 * 100 / zoom
/// quarter notes): the quarter note holding the position becomes the left edge. True when paged.
/// Nothing with a division of 0 or less.
bool pageTimeWindow(TabViewState &state, const SongView &song);
/// Whether the next paint will page: pageTimeWindow would move the window.
bool pagingDue(const TabViewState &state, const SongView &song);
/// The strip that holds notes, top line and progress lines: (0, 30) to (viewWidth, rulerY + 2).
NoteRect noteStripRect(const ViewGeometry &g);

// ---- Notes ----

/// Diatonic row of a key on the staff: row 7 is the ledger C below it, rows 9-17 its lines,
/// with the harp's octave always at the same place.
int staffRow(int key, int harpOctave);
/// The tick at x (the inverse of tickToX, rounded down; never below 0); 0 without a division.
int32_t xToTick(const TabViewState &state, int32_t x, int division);
/// Whether y lies on the ruler: the strip of ticks under the staff, down to the bottom.
bool onRuler(const ViewGeometry &g, int32_t y);
/// The band of the practice loop from x0 to x1, cut to the view: left == right when none of
/// it is in view. Between the top line and the ruler.
NoteRect loopBand(const TabViewState &state, int32_t start, int32_t end, int division);
/// x of a tick, pixelsPerBeat per quarter note from viewStart; viewLeft without a division.
int32_t tickToX(const TabViewState &state, int32_t tick, int division);
/// The unclamped box of a note: its duration across, centred on its row. With a division of
/// 0 or less the box is empty and never hit.
NoteRect noteBox(const TabViewState &state, const DisplayNote &note, int division,
                 int harpOctave);
/// 0 not sounded, 1 sounded (songPosition >= startTick), 2 selected, 3 selected and sounded.
int noteState(const TabViewState &state, int index, const DisplayNote &note,
              int32_t songPosition);
/// Whether a box lies strictly between the top line and the ruler.
bool fitsNoteArea(const NoteRect &box, const ViewGeometry &g);
/// Whether a box lies on the staff: strictly between the top line and the ruler at some row
/// scroll (with rows that do not scroll, the same as fitsNoteArea). A box off the staff is
/// labelled and clamped to the area's edge; one on it that is scrolled out is clipped.
bool fitsStaff(const NoteRect &box, const ViewGeometry &g);
/// Whether a box on the staff is scrolled out of sight: rows scroll and the middle of the
/// box lies outside the note area. Such a note is neither drawn nor hit, so that no thin cut
/// of a box lines the top line or the ruler like a progress line; one whose middle is inside
/// is drawn cut to the area.
bool scrolledOutOfSight(const NoteRect &box, const ViewGeometry &g);
/// A label box moved inside the area: onto the top line, or down to the ruler's quarter-note
/// ticks (as off the staff above, or below); a window too short for that puts it on the ruler.
NoteRect clampLabelBox(NoteRect box, const ViewGeometry &g, int noteBoxHeight);
/// "%s%c%d": note name and relative octave, e.g. "C#+1" for key 73, "G-1" for key 55.
std::string noteLabel(int key);

/// Everything drawNote draws for one note.
struct NoteLook {
    NoteRect box;            ///< as drawn: clamped when the note is off the harp or the area
    NoteBrush brush;
    std::string text;        ///< drawn at (box.left + 1, box.top)
    char accidental;         ///< drawn at (box.left + 1, box.top - noteBoxHeight + 2); 0: none
    bool playable;           ///< on the harp and inside the area
};
/// The look of display note index under the current harp state (tab table, harpOctave).
NoteLook noteLook(const TabViewState &state, const SongView &song, int index,
                  const DisplayNote &note);
/// The box as drawn around a text textWidth pixels wide that starts at box.left + 1: a note
/// shorter than its text is widened to the right so that the text stays inside its outline.
/// Only the drawing widens; a click still hits the note's own box.
NoteRect boxAroundText(NoteRect box, int textWidth);
/// The same for a text that starts at textX (moved right of box.left + 1 by placeTexts).
NoteRect boxAroundText(NoteRect box, int textX, int textWidth);
/// The box drawNote draws for a look whose text starts at textX (placeTexts): as
/// boxAroundText, and a label moved right starts its box at its text.
NoteRect drawnNoteBox(const NoteLook &look, int textX, int textWidth);
/// The colour of the text inside a box of this brush: black, but white on the dark brown of
/// a selected, sounded note, where black would hardly show.
Rgb noteTextColour(NoteBrush brush);

/// Index range [first, end) of the notes to draw: first is the lowest index overlapping the
/// time window (-1 when none, then end is -1 too); drawing stops at the first note that
/// starts at or after viewEnd.
struct VisibleNotes {
    int first = -1;
    int end = -1;
};
VisibleNotes visibleNotes(const TabViewState &state, const DisplayNote *notes, int count);

/// Where the texts of the visible notes start. A text starts at its box's left + 1 unless the
/// text of an earlier note lies there on the same height: then it moves right to one pixel past
/// the end of that text (four when either is the label of a note off the staff or the harp,
/// so that "G-2 G-3" never reads "G-2G-3"), so no text ever prints over another (short notes whose texts would
/// run together, "33'3''", read "3 3' 3''"). A text keeps its own box's top; the box is widened
/// to hold it as drawn (boxAroundText). textWidth measures a text in the view's font.
/// Returns one x per note of v, in order; empty when v is empty.
using TextWidth = std::function<int(const std::string &)>;
std::vector<int32_t> placeTexts(const TabViewState &state, const SongView &song,
                                const DisplayNote *notes, VisibleNotes v,
                                const TextWidth &textWidth);
/// Where one visible note's text starts, as placeTexts places it among the notes of v.
int32_t textXOf(const TabViewState &state, const SongView &song, const DisplayNote *notes,
                VisibleNotes v, int index, const TextWidth &textWidth);

/// The note under a point, searching from firstVisibleNote while notes start before viewEnd,
/// always with the unclamped box; -1 when none. While the rows scroll, only points inside the
/// note area hit, and never a box scrolledOutOfSight.
int noteAt(const TabViewState &state, const DisplayNote *notes, int count, int division,
           int harpOctave, int32_t x, int32_t y);

// ---- Fixed lines ----

/// Ruler ticks (every sixteenth note, 16 pixels at 100 %, taller each quarter note), the ruler
/// line, the top line and the five staff lines (those inside the note area when the rows
/// scroll), in drawing order.
std::vector<ViewLine> frameLines(const ViewGeometry &g);
/// x up to which the progress lines run: ((songPosition - viewStart) * pixelsPerBeat) / division.
int32_t progressX(const TabViewState &state, const SongView &song);
/// The two progress lines along the ruler and the top line, from the left edge to progressX.
std::vector<ViewLine> progressLines(const TabViewState &state, const SongView &song);

// ---- Operations shared with code that has no window ----

/// Forgets the selected note (start-up, song load, track change).
void clearSelection();
/// Forgets the notes of a song that goes: empties the display note list, resets the time
/// window and the note search and clears the selection.
void forgetSongNotes();
/// Sets viewStart and viewEnd to -1 so that the next paint pages the view afresh (song load,
/// scrolling).
void resetTimeWindow();
/// Holds the time window at tick (both edges) while the scroll thumb is dragged: the next
/// paint pages the view to the dragged position.
void holdTimeWindowAt(int32_t tick);

} // namespace qorvina::harp
