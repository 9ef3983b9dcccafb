// The tablature view's geometry: the ruler, the staff rows and their scrolling, the zoom, the
// time window and its paging, the frame and the progress lines. Where each note stands is in
// TabNoteLayout.cpp, built on this.
#include "TabLayout.h"

#include "DisplayNotes.h"

#include <algorithm>
#include <limits>

namespace qorvina::harp {

TabViewState tabView;

const StaffStep diatonicSteps[12] = {
    {0, ' '}, {0, '#'}, {1, ' '}, {2, 'b'}, {2, ' '}, {3, ' '},
    {3, '#'}, {4, ' '}, {5, 'b'}, {5, ' '}, {6, 'b'}, {6, ' '},
};

const Rgb noteBrushColours[8] = {
    {0, 255, 0},   {255, 255, 0}, {255, 0, 0},     {0, 128, 255},
    {255, 128, 0}, {128, 64, 64}, {255, 255, 255}, {192, 192, 192},
};

namespace {

constexpr int kStaffRows[] = {9, 11, 13, 15, 17};

int16_t narrow(int v) { return static_cast<int16_t>(v); }

// Tick distances times 64 can exceed 32 bits on long songs far from the view; such boxes lie
// far off screen either way, so they are held at the ends of the range instead of wrapping.
int32_t saturate(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

int zoomOf(const ViewGeometry &g)
{
    return std::clamp<int>(g.zoomPercent, kZoomMin, kZoomMax);
}

// Ticks times pixels-per-beat over the division, in one exact step, so that 100 % gives the
// same pixel as 64 pixels per quarter note always did.
int64_t ticksToPixels(int64_t ticks, const ViewGeometry &g, int division)
{
    return ticks * kPixelsPerBeat * zoomOf(g) / (int64_t{kZoomNormal} * division);
}

} // namespace

int32_t timeWindowSpan(const ViewGeometry &g, int division)
{
    const int64_t beats =
        int64_t{g.viewWidth} * kZoomNormal / (int64_t{kPixelsPerBeat} * zoomOf(g)) + 1;
    return saturate(beats * division);
}

namespace {

// How close to the right edge the position may come before the page turns: two quarter notes,
// fewer when zoomed in, where the window holds fewer quarter notes.
int64_t pagingMargin(const ViewGeometry &g, int division)
{
    const int zoom = zoomOf(g);
    if (zoom <= kZoomNormal)
        return 2 * int64_t{division};
    return 2 * int64_t{division} * kZoomNormal / zoom;
}

constexpr int kZoomSteps[] = {50, 67, 80, 100, 125, 150, 200, 250, 300, 400};

} // namespace

namespace {

// A length of the unzoomed view (the ruler band, a gap, a tick) at the geometry's zoom.
int zoomed(int pixels, const ViewGeometry &g) { return pixels * zoomOf(g) / kZoomNormal; }

constexpr int kStaffRowCount = 27; // rows 0 .. 27 from the baseline up to the staff's top
constexpr int kRulerBand = 80;     // from the ruler line down to the bottom, at 100 %
constexpr int kStaffGap = 20;      // between the top line and row 27, and row 0 and the ruler

// Lays out the ruler and the rows for the size, the zoom and the box height in state. At
// 100 % the 27 rows fill the window's height exactly as the unzoomed view always did, even
// where a short window packs them closer than a box is high. At other zooms a row is at least
// a box high, so neighbouring rows never overlap, and zoomed in the rows grow with the zoom
// (from the 100 % rows of this height); a staff taller than the note area scrolls. keepMiddle
// keeps the row at the area's middle where it was (a zoom or a resize of a scrolled staff).
void layoutRows(TabViewState &state, bool keepMiddle)
{
    ViewGeometry &g = state.geometry;
    const int zoom = zoomOf(g);
    const int oldMiddle = (kTopLineY + g.rulerY) / 2;
    const double middleRow =
        g.rowStep > 0 ? double(g.baselineY - oldMiddle) / g.rowStep : kStaffRowCount / 2.0;

    // The band under the ruler grows with the zoom, but never past a third of the window
    // (nor below its unzoomed 80 pixels when zoomed in): a short window keeps room for notes.
    // Zoomed in, it grows only for a words line to show: without one the staff takes the room.
    int band = zoomed(kRulerBand, g);
    if (zoom > kZoomNormal)
        band = g.wordsLine ? std::max(kRulerBand, std::min(band, (g.viewHeight - kTopLineY) / 3)) : kRulerBand;
    const int gap = band * kStaffGap / kRulerBand;
    g.rulerY = narrow(g.viewHeight - band);
    const int top = g.viewTop + kTopLineY + gap;   // row 27 with the staff scrolled to its top
    const int bottom = g.viewTop + g.viewHeight - band - gap; // row 0, in a fitted staff
    const int room = bottom - top;
    int step = room / kStaffRowCount;
    if (zoom != kZoomNormal) {
        if (zoom > kZoomNormal) {
            const int unzoomedStep = (g.viewHeight - 2 * kStaffGap - kRulerBand - kTopLineY) /
                                     kStaffRowCount;
            step = std::max(step, unzoomedStep * zoom / kZoomNormal);
        }
        step = std::max(step, int{state.noteBoxHeight});
    }
    g.rowStep = narrow(step);
    const int span = kStaffRowCount * step;
    g.rowScrollMax = narrow(zoom == kZoomNormal ? 0 : std::max(0, span - room));
    int scroll = g.rowScroll;
    if (keepMiddle && g.rowScrollMax > 0) {
        // baselineY = bottom + rowScrollMax - rowScroll puts the middle row at the middle.
        const int middle = (kTopLineY + g.rulerY) / 2;
        scroll = bottom + g.rowScrollMax - static_cast<int>(middle + middleRow * step);
    }
    g.rowScroll = narrow(std::clamp(scroll, 0, int{g.rowScrollMax}));
    g.baselineY = narrow(bottom + g.rowScrollMax - g.rowScroll);
    g.staffTopY = narrow(g.rowScrollMax > 0 ? g.baselineY - span : top);
}

} // namespace

void setViewGeometry(TabViewState &state, int left, int top, int width, int height,
                     int division)
{
    ViewGeometry &g = state.geometry;
    g.viewLeft = narrow(left);
    g.viewTop = narrow(top);
    g.viewWidth = narrow(width);
    g.viewHeight = narrow(height);
    layoutRows(state, true);
    state.viewEnd = saturate(int64_t{state.viewStart} + timeWindowSpan(g, division));
}

int setViewZoom(TabViewState &state, int percent, int division)
{
    ViewGeometry &g = state.geometry;
    g.zoomPercent = narrow(std::clamp(percent, kZoomMin, kZoomMax));
    layoutRows(state, true);
    state.viewEnd = saturate(int64_t{state.viewStart} + timeWindowSpan(g, division));
    return g.zoomPercent;
}

void setNoteBoxHeight(TabViewState &state, int height)
{
    state.noteBoxHeight = narrow(height);
    layoutRows(state, true);
}

bool setWordsLine(TabViewState &state, bool on)
{
    if (state.geometry.wordsLine == on)
        return false;
    state.geometry.wordsLine = on;
    layoutRows(state, true);
    return true;
}

int setRowScroll(TabViewState &state, int y)
{
    state.geometry.rowScroll = narrow(std::clamp(y, 0, int{state.geometry.rowScrollMax}));
    layoutRows(state, false);
    return state.geometry.rowScroll;
}

int scrollRowToMiddle(TabViewState &state, int row)
{
    const ViewGeometry &g = state.geometry;
    const int middle = (kTopLineY + g.rulerY) / 2;
    return setRowScroll(state, g.rowScroll + (g.baselineY - g.rowStep * row - middle));
}

RowBand visibleRows(const TabViewState &state, const DisplayNote *notes, int count,
                    int octave)
{
    RowBand band;
    const VisibleNotes v = visibleNotes(state, notes, count);
    for (int i = v.first; i >= 0 && i < v.end; ++i) {
        if (notes[i].endTick <= state.viewStart)
            continue;
        const int row = staffRow(notes[i].key, octave);
        band.low = band.low < 0 ? row : std::min(band.low, row);
        band.high = std::max(band.high, row);
    }
    return band;
}

bool bringNotesIntoView(TabViewState &state, const DisplayNote *notes, int count, int octave,
                        bool always)
{
    const ViewGeometry &g = state.geometry;
    if (!rowsScroll(g))
        return false;
    const RowBand band = visibleRows(state, notes, count, octave);
    if (band.low < 0)
        return false;
    if (!always) {
        // The band of rows from the lowest note's y up to the highest's, against the area.
        const NoteRect area = noteAreaRect(g);
        const int lowY = g.baselineY - g.rowStep * band.low;
        const int highY = g.baselineY - g.rowStep * band.high;
        if (lowY >= area.top && highY < area.bottom)
            return false; // some of them are seen
    }
    const int before = g.rowScroll;
    scrollRowToMiddle(state, (band.low + band.high + 1) / 2);
    return g.rowScroll != before;
}

NoteRect noteAreaRect(const ViewGeometry &g)
{
    return NoteRect{g.viewLeft, kTopLineY + 1, g.viewLeft + g.viewWidth, g.rulerY};
}

int rulerTickHeight(const ViewGeometry &g, bool quarterNote)
{
    return zoomed(quarterNote ? 10 : 5, g);
}

int zoomStep(int percent, int direction)
{
    percent = std::clamp(percent, kZoomMin, kZoomMax);
    if (direction > 0) {
        for (int z : kZoomSteps)
            if (z > percent)
                return z;
        return kZoomMax;
    }
    if (direction < 0) {
        for (auto it = std::rbegin(kZoomSteps); it != std::rend(kZoomSteps); ++it)
            if (*it < percent)
                return *it;
        return kZoomMin;
    }
    return percent;
}

int pixelsPerBeat(const ViewGeometry &g) { return kPixelsPerBeat * zoomOf(g) / kZoomNormal; }

double zoomedFontSize(double size, const ViewGeometry &g)
{
    return size * zoomOf(g) / kZoomNormal;
}

bool pagingDue(const TabViewState &state, const SongView &song)
{
    const int d = song.division;
    if (d <= 0)
        return false;
    const int64_t pos = song.songPosition;
    return pos < state.viewStart ||
           pos > int64_t{state.viewEnd} - pagingMargin(state.geometry, d);
}

bool pageTimeWindow(TabViewState &state, const SongView &song)
{
    if (!pagingDue(state, song))
        return false;
    const int d = song.division;
    state.viewStart = (song.songPosition / d) * d;
    state.viewEnd = saturate(int64_t{state.viewStart} + timeWindowSpan(state.geometry, d));
    return true;
}

NoteRect noteStripRect(const ViewGeometry &g)
{
    return NoteRect{0, 30, g.viewWidth, g.rulerY + 2};
}

int staffRow(int key, int octave)
{
    return 7 * (key / 12 - octave + 1) + diatonicSteps[((key % 12) + 12) % 12].step;
}

int32_t xToTick(const TabViewState &state, int32_t x, int division)
{
    if (division <= 0)
        return 0;
    const int64_t tick = int64_t{std::max(0, state.viewStart)} +
                         (int64_t{x} - state.geometry.viewLeft) * division * kZoomNormal /
                             (int64_t{kPixelsPerBeat} * zoomOf(state.geometry));
    return saturate(std::max<int64_t>(0, tick));
}

bool onRuler(const ViewGeometry &g, int32_t y)
{
    return g.viewHeight > 0 && y >= g.rulerY - zoomed(12, g) && y < g.viewTop + g.viewHeight;
}

NoteRect loopBand(const TabViewState &state, int32_t start, int32_t end, int division)
{
    const ViewGeometry &g = state.geometry;
    if (division <= 0 || start < 0 || end <= start)
        return {};
    const int32_t left = std::max<int32_t>(g.viewLeft, tickToX(state, start, division));
    const int32_t right = std::min<int32_t>(g.viewLeft + g.viewWidth, tickToX(state, end, division));
    if (right <= left)
        return {};
    return NoteRect{left, kTopLineY + 1, right, g.rulerY};
}

int32_t tickToX(const TabViewState &state, int32_t tick, int division)
{
    if (division <= 0)
        return state.geometry.viewLeft;
    return saturate(state.geometry.viewLeft +
                    ticksToPixels(int64_t{tick} - state.viewStart, state.geometry, division));
}

std::vector<ViewLine> frameLines(const ViewGeometry &g)
{
    std::vector<ViewLine> lines;
    const int zoom = zoomOf(g);
    // One tick per sixteenth note: 16 pixels at 100 %, placed exactly at every zoom.
    for (int k = 0;; ++k) {
        const int s = static_cast<int>(int64_t{k} * 16 * zoom / kZoomNormal);
        if (s >= g.viewWidth)
            break;
        const int x = g.viewLeft + s;
        lines.push_back({x, g.rulerY - rulerTickHeight(g, k % 4 == 0), x, g.rulerY});
    }
    const int right = g.viewLeft + g.viewWidth;
    lines.push_back({g.viewLeft, g.rulerY, right, g.rulerY});
    lines.push_back({g.viewLeft, kTopLineY, right, kTopLineY});
    for (int row : kStaffRows) {
        const int y = g.baselineY - g.rowStep * row;
        if (rowsScroll(g) && (y <= kTopLineY || y >= g.rulerY))
            continue; // scrolled under the frame
        lines.push_back({g.viewLeft, y, right, y});
    }
    return lines;
}

int32_t progressX(const TabViewState &state, const SongView &song)
{
    if (song.division <= 0)
        return 0;
    return saturate(ticksToPixels(int64_t{song.songPosition} - state.viewStart, state.geometry,
                                  song.division));
}

std::vector<ViewLine> progressLines(const TabViewState &state, const SongView &song)
{
    if (song.division <= 0 || song.scrollDragging)
        return {};
    const int32_t x = progressX(state, song);
    const ViewGeometry &g = state.geometry;
    return {ViewLine{0, g.rulerY + 1, x, g.rulerY + 1},
            ViewLine{0, g.viewTop + 30, x, g.viewTop + 30}};
}

void forgetSongNotes()
{
    resetTimeWindow();
    displayNoteCount = 0;
    noteSearchIndex = 0;
    clearSelection();
}

void clearSelection() { tabView.selectedNote = -1; }

void resetTimeWindow()
{
    tabView.viewStart = -1;
    tabView.viewEnd = -1;
}

void holdTimeWindowAt(int32_t tick)
{
    tabView.viewStart = tick;
    tabView.viewEnd = tick;
}

} // namespace qorvina::harp
