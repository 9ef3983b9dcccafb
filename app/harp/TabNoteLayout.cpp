// Where each note of the tablature view stands: its box on the staff, its label and text
// placed clear of its neighbours, its look (brush, state, marks) and the note under a point.
// Apart from the view's geometry, zoom and paging (TabLayout.cpp), which it is built on.
#include "TabLayout.h"

#include "HarpModel.h"

#include <algorithm>

namespace qorvina::harp {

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

bool fitsStaff(const NoteRect &box, const ViewGeometry &g)
{
    // The box's top with the staff scrolled to its top, its bottom scrolled to its bottom.
    return box.bottom - (g.rowScrollMax - g.rowScroll) < g.rulerY &&
           box.top + g.rowScroll > kTopLineY;
}

bool scrolledOutOfSight(const NoteRect &box, const ViewGeometry &g)
{
    if (!rowsScroll(g))
        return false;
    const int32_t middle = (box.top + box.bottom) / 2;
    return middle <= kTopLineY || middle >= g.rulerY;
}

NoteRect clampLabelBox(NoteRect box, const ViewGeometry &g, int noteBoxHeight)
{
    if (box.top + g.rowScroll <= kTopLineY) {
        box.top = kTopLineY;
        box.bottom = kTopLineY + noteBoxHeight;
    } else if (box.bottom - (g.rowScrollMax - g.rowScroll) >= g.rulerY) {
        // Above the ruler's quarter-note ticks, which stay readable under it, unless the
        // window is too short for that.
        box.bottom = std::min<int32_t>(g.rulerY, std::max(g.rulerY - rulerTickHeight(g, true), kTopLineY + noteBoxHeight));
        box.top = box.bottom - noteBoxHeight;
    }
    return box;
}

std::string noteLabel(int key)
{
    // Put together by hand: the view labels every off-harp note of each paint this way.
    const OctaveTag tag = octaveTag(relativeOctave(key));
    std::string text = noteNames[((key % 12) + 12) % 12];
    text += tag.sign;
    text += std::to_string(tag.magnitude);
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
    look.playable = onHarp && fitsStaff(look.box, state.geometry);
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
    return boxAroundText(box, box.left + 1, textWidth);
}

NoteRect boxAroundText(NoteRect box, int textX, int textWidth)
{
    // The text starts one pixel inside the left outline; one pixel spare before the right one.
    box.right = std::max(box.right, textX + textWidth + 2);
    return box;
}

NoteRect drawnNoteBox(const NoteLook &look, int textX, int textWidth)
{
    NoteRect box = boxAroundText(look.box, textX, textWidth);
    // A label moved right past another starts its own box at its text: two labels of a
    // chord read as two boxes, not one run of text.
    if (!look.playable)
        box.left = std::max(box.left, textX - 1);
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

std::vector<int32_t> placeTexts(const TabViewState &state, const SongView &song,
                                const DisplayNote *notes, VisibleNotes v,
                                const TextWidth &textWidth)
{
    std::vector<int32_t> xs;
    if (!notes || v.first < 0 || v.end <= v.first)
        return xs;
    struct Placed {
        int32_t left, right, top, bottom;
        bool label;
    };
    // A label keeps clear of its neighbour's text by this much more, room for both outlines.
    constexpr int32_t kLabelGap = 3;
    std::vector<Placed> placed;
    placed.reserve(static_cast<std::size_t>(v.end - v.first));
    for (int i = v.first; i < v.end; ++i) {
        const NoteLook look = noteLook(state, song, i, notes[i]);
        const int32_t w = textWidth ? textWidth(look.text) : 0;
        const int32_t top = look.box.top;
        const int32_t bottom = look.box.top + std::max<int32_t>(state.noteBoxHeight, 1);
        int32_t x = look.box.left + 1;
        const bool label = !look.playable;
        // Notes come in order of their start, so no later text starts left of this box:
        // texts that end before it can never be in the way again. Forgetting them keeps a
        // page of short notes from costing the square of its notes.
        std::erase_if(placed, [x](const Placed &p) { return p.right + 1 + kLabelGap <= x; });
        // Moving right past one text can land on another placed earlier: look again until
        // the place is free. Each move passes a text for good, so this ends.
        for (bool moved = true; moved && w > 0;) {
            moved = false;
            for (const Placed &p : placed) {
                if (p.bottom <= top || p.top >= bottom || p.right <= p.left)
                    continue;
                const int32_t gap = 1 + (label || p.label ? kLabelGap : 0);
                if (x < p.right + gap && x + w > p.left - (label ? kLabelGap : 0)) {
                    x = p.right + gap;
                    moved = true;
                }
            }
        }
        xs.push_back(x);
        placed.push_back({x, x + w, top, bottom, label});
    }
    return xs;
}

int32_t textXOf(const TabViewState &state, const SongView &song, const DisplayNote *notes,
                VisibleNotes v, int index, const TextWidth &textWidth)
{
    if (notes && v.first >= 0 && index >= v.first && index < v.end) {
        VisibleNotes upTo{v.first, index + 1}; // later notes never move an earlier text
        return placeTexts(state, song, notes, upTo, textWidth).back();
    }
    if (!notes)
        return 0;
    return noteLook(state, song, index, notes[index]).box.left + 1;
}

int noteAt(const TabViewState &state, const DisplayNote *notes, int count, int division,
           int octave, int32_t x, int32_t y)
{
    if (state.firstVisibleNote < 0 || !notes)
        return -1;
    if (rowsScroll(state.geometry) && !noteAreaRect(state.geometry).contains(x, y))
        return -1;
    for (int i = state.firstVisibleNote; i < count && notes[i].startTick < state.viewEnd; ++i) {
        const NoteRect box = noteBox(state, notes[i], division, octave);
        if (box.contains(x, y) && !scrolledOutOfSight(box, state.geometry))
            return i;
    }
    return -1;
}

} // namespace qorvina::harp
