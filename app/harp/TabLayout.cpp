#include "TabLayout.h"

#include "HarpModel.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <utility>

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

int32_t windowSpan(const ViewGeometry &g, int division)
{
    return saturate(int64_t{g.viewWidth / kPixelsPerBeat + 1} * division);
}

std::function<void()> &stripInvalidator()
{
    static std::function<void()> f;
    return f;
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
    g.rulerY = narrow(height - 80);
    g.staffTopY = narrow(top + 51);
    g.baselineY = narrow(top + height - 100);
    g.rowStep = narrow((g.baselineY - g.staffTopY) / 27);
    state.viewEnd = saturate(int64_t{state.viewStart} + windowSpan(g, division));
}

bool pagingDue(const TabViewState &state, const SongView &song)
{
    const int d = song.division;
    if (d <= 0)
        return false;
    const int64_t pos = song.songPosition;
    return pos < state.viewStart || pos > int64_t{state.viewEnd} - 2 * d;
}

bool pageTimeWindow(TabViewState &state, const SongView &song)
{
    if (!pagingDue(state, song))
        return false;
    const int d = song.division;
    state.viewStart = (song.songPosition / d) * d;
    state.viewEnd = saturate(int64_t{state.viewStart} + windowSpan(state.geometry, d));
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

int32_t tickToX(const TabViewState &state, int32_t tick, int division)
{
    if (division <= 0)
        return state.geometry.viewLeft;
    return saturate(state.geometry.viewLeft +
                    (int64_t{tick} - state.viewStart) * kPixelsPerBeat / division);
}

NoteRect noteBox(const TabViewState &state, const DisplayNote &note, int division,
                 int octave)
{
    const ViewGeometry &g = state.geometry;
    NoteRect r;
    r.left = tickToX(state, note.startTick, division);
    r.right = division > 0 ? tickToX(state, note.endTick, division) : r.left;
    r.top = g.baselineY - g.rowStep * staffRow(note.key, octave) - state.noteBoxHeight / 2;
    r.bottom = r.top + state.noteBoxHeight;
    return r;
}

int noteState(const TabViewState &state, int index, const DisplayNote &note,
              int32_t songPosition)
{
    return (index == state.selectedNote ? 2 : 0) + (songPosition >= note.startTick ? 1 : 0);
}

bool fitsNoteArea(const NoteRect &box, const ViewGeometry &g)
{
    return box.bottom < g.rulerY && box.top > kTopLineY;
}

NoteRect clampLabelBox(NoteRect box, const ViewGeometry &g, int noteBoxHeight)
{
    if (box.top <= kTopLineY) {
        box.top = kTopLineY;
        box.bottom = kTopLineY + noteBoxHeight;
    } else if (box.bottom >= g.rulerY) {
        box.bottom = g.rulerY;
        box.top = g.rulerY - noteBoxHeight;
    }
    return box;
}

std::string noteLabel(int key)
{
    const OctaveTag tag = octaveTag(relativeOctave(key));
    char text[16];
    std::snprintf(text, sizeof text, "%s%c%d", noteNames[((key % 12) + 12) % 12], tag.sign,
                  tag.magnitude);
    return text;
}

NoteLook noteLook(const TabViewState &state, const SongView &song, int index,
                  const DisplayNote &note)
{
    NoteLook look{};
    look.box = noteBox(state, note, song.division, harpOctave);
    TabEntry entry;
    const bool onHarp = lookupTab(note.key, entry) == 0;
    const int s = noteState(state, index, note, song.songPosition);
    switch (s) {
    case 0:
        look.brush = entry.technique == Draw || entry.technique == Blow ? BrushDrawBlow
                     : entry.technique == Over                          ? BrushOver
                                                                        : BrushBend;
        break;
    case 1: look.brush = BrushSounded; break;
    case 2: look.brush = BrushSelected; break;
    default: look.brush = BrushSelectedSounded; break;
    }
    look.playable = onHarp && fitsNoteArea(look.box, state.geometry);
    if (look.playable) {
        look.text = song.showNotes ? noteNames[note.key % 12] : entry.tabText;
        look.accidental = diatonicSteps[note.key % 12].accidental;
    } else {
        look.text = noteLabel(note.key);
        look.box = clampLabelBox(look.box, state.geometry, state.noteBoxHeight);
        if (s == 0)
            look.brush = BrushWhite;
        else if (s == 1)
            look.brush = BrushLightGray;
        look.accidental = 0;
    }
    return look;
}

NoteRect boxAroundText(NoteRect box, int textWidth)
{
    // The text starts one pixel inside the left outline; one pixel spare before the right one.
    box.right = std::max(box.right, box.left + 1 + textWidth + 2);
    return box;
}

Rgb noteTextColour(NoteBrush brush)
{
    return brush == BrushSelectedSounded ? Rgb{255, 255, 255} : Rgb{0, 0, 0};
}

VisibleNotes visibleNotes(const TabViewState &state, const DisplayNote *notes, int count)
{
    VisibleNotes v;
    if (!notes)
        return v;
    for (int i = 0; i < count; ++i) {
        // Notes are ordered by start: once one starts at or after the right edge, none later
        // can overlap the window.
        if (notes[i].startTick >= state.viewEnd)
            break;
        if (notes[i].endTick > state.viewStart) {
            v.first = i;
            break;
        }
    }
    if (v.first < 0)
        return v;
    v.end = v.first;
    while (v.end < count && notes[v.end].startTick < state.viewEnd)
        ++v.end;
    return v;
}

int noteAt(const TabViewState &state, const DisplayNote *notes, int count, int division,
           int octave, int32_t x, int32_t y)
{
    if (state.firstVisibleNote < 0 || !notes)
        return -1;
    for (int i = state.firstVisibleNote; i < count && notes[i].startTick < state.viewEnd; ++i)
        if (noteBox(state, notes[i], division, octave).contains(x, y))
            return i;
    return -1;
}

std::vector<ViewLine> frameLines(const ViewGeometry &g)
{
    std::vector<ViewLine> lines;
    for (int s = 0; s < g.viewWidth; s += 16) {
        const int x = g.viewLeft + s;
        lines.push_back({x, g.rulerY - (s % kPixelsPerBeat == 0 ? 10 : 5), x, g.rulerY});
    }
    const int right = g.viewLeft + g.viewWidth;
    lines.push_back({g.viewLeft, g.rulerY, right, g.rulerY});
    lines.push_back({g.viewLeft, kTopLineY, right, kTopLineY});
    for (int row : kStaffRows) {
        const int y = g.baselineY - g.rowStep * row;
        lines.push_back({g.viewLeft, y, right, y});
    }
    return lines;
}

int32_t progressX(const TabViewState &state, const SongView &song)
{
    if (song.division <= 0)
        return 0;
    return saturate((int64_t{song.songPosition} - state.viewStart) * kPixelsPerBeat /
                    song.division);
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

void clearSelection() { tabView.selectedNote = -1; }

void resetTimeWindow()
{
    tabView.viewStart = -1;
    tabView.viewEnd = -1;
}

void invalidateNoteStrip()
{
    if (stripInvalidator())
        stripInvalidator()();
}

void setNoteStripInvalidator(std::function<void()> invalidate)
{
    stripInvalidator() = std::move(invalidate);
}

} // namespace qorvina::harp
