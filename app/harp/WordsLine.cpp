#include "WordsLine.h"
#include "DisplayNotes.h"

#include <algorithm>
#include <limits>

namespace qorvina::harp {

namespace {

int64_t floorDiv(int64_t a, int64_t b)
{
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// x of a tick from tick 0 of the song at the layout's zoom, in the view's arithmetic.
int64_t songX(const WordsLayout &l, int64_t tick)
{
    return floorDiv(tick * kPixelsPerBeat * l.zoomPercent, int64_t{kZoomNormal} * l.division);
}

int gapAfter(WordEnd end)
{
    switch (end) {
    case WordEnd::Line: return kLineEndGap;
    case WordEnd::Paragraph: return kParagraphEndGap;
    default: return kWordGap;
    }
}

int32_t clamp32(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

} // namespace

int maxWordWidth(const ViewGeometry &g) { return 4 * pixelsPerBeat(g); }

namespace {
int maxWordWidthAt(int zoomPercent) { return 4 * kPixelsPerBeat * zoomPercent / kZoomNormal; }
} // namespace

WordsLayout layoutWords(const std::vector<Word> &words, const std::vector<int32_t> &widths,
                        int division, int zoomPercent)
{
    WordsLayout l;
    l.division = division;
    l.zoomPercent = std::clamp(zoomPercent, kZoomMin, kZoomMax);
    if (division <= 0)
        return l;
    const std::size_t n = std::min(words.size(), widths.size());
    l.ticks.reserve(n);
    l.widths.reserve(n);
    l.lefts.reserve(n);
    l.shifts.reserve(n);
    int64_t nextFree = std::numeric_limits<int64_t>::min();
    for (std::size_t i = 0; i < n; ++i) {
        const int64_t at = songX(l, words[i].tick);
        const int32_t width = std::clamp(widths[i], 0, maxWordWidthAt(l.zoomPercent));
        const int64_t left = std::max(at, nextFree);
        l.ticks.push_back(words[i].tick);
        l.widths.push_back(width);
        l.lefts.push_back(left);
        l.shifts.push_back(clamp32(left - at));
        // The highlight box is one pixel wider than the text on each side.
        nextFree = left + width + 2 + gapAfter(words[i].end);
    }
    return l;
}

int32_t wordsSungFrom(int32_t firstNoteTick, int division, bool trackHasNotes)
{
    if (!trackHasNotes)
        return std::numeric_limits<int32_t>::min();
    return clamp32(int64_t{firstNoteTick} - std::max(division, 0) / 2);
}

int32_t shownTrackWordsFrom(int division)
{
    return wordsSungFrom(displayNoteCount > 0 ? displayNotes[0].startTick : 0, division,
                         displayNoteCount > 0);
}

std::vector<Word> verseWords(const std::vector<Word> &words, int verse, int32_t from)
{
    std::vector<Word> out;
    for (const Word &w : words)
        if (w.verse == verse && w.tick >= from)
            out.push_back(w);
    return out;
}

int verseCount(const std::vector<Word> &words, int32_t from)
{
    int n = 0;
    for (const Word &w : words)
        if (w.tick >= from)
            n = std::max(n, w.verse + 1);
    return n;
}

NoteRect wordsLineRect(const ViewGeometry &g, int textHeight, int verses)
{
    const int32_t top = g.rulerY + kWordsLineOffset;
    return NoteRect{g.viewLeft, top, g.viewLeft + g.viewWidth,
                    top + std::max(verses, 1) * (textHeight + 2)};
}

VisibleWords visibleWords(const TabViewState &state, const WordsLayout &l)
{
    VisibleWords v;
    if (l.empty() || l.division <= 0)
        return v;
    const int64_t from = songX(l, state.viewStart);
    const int64_t to = from + state.geometry.viewWidth;
    // Both the left and the right edges of the boxes grow with the index.
    const auto n = static_cast<int>(l.ticks.size());
    int lo = 0, hi = n;
    while (lo < hi) { // first whose right edge lies past the window's left
        const int mid = (lo + hi) / 2;
        if (l.lefts[static_cast<std::size_t>(mid)] + l.widths[static_cast<std::size_t>(mid)] + 2 >
            from)
            hi = mid;
        else
            lo = mid + 1;
    }
    v.first = lo;
    hi = n;
    while (lo < hi) { // first that starts at or past the window's right
        const int mid = (lo + hi) / 2;
        if (l.lefts[static_cast<std::size_t>(mid)] >= to)
            hi = mid;
        else
            lo = mid + 1;
    }
    v.end = lo;
    return v;
}

int sungWord(const WordsLayout &l, int32_t songPosition)
{
    const auto it = std::upper_bound(l.ticks.begin(), l.ticks.end(), songPosition);
    return static_cast<int>(it - l.ticks.begin()) - 1;
}

WordState wordState(int index, int sung)
{
    if (index == sung)
        return WordState::Singing;
    return index < sung ? WordState::Sung : WordState::Ahead;
}

WordLook wordLook(const TabViewState &state, const WordsLayout &l, int index, int sung,
                  int textHeight, int verse)
{
    WordLook look{};
    const auto i = static_cast<std::size_t>(index);
    NoteRect line = wordsLineRect(state.geometry, textHeight);
    line.top += verse * (textHeight + 2);
    line.bottom += verse * (textHeight + 2);
    const int32_t x = clamp32(int64_t{tickToX(state, l.ticks[i], l.division)} + l.shifts[i]);
    look.box = NoteRect{x, line.top, clamp32(int64_t{x} + l.widths[i] + 2), line.bottom};
    look.state = wordState(index, sung);
    switch (look.state) {
    case WordState::Singing:
        look.ink = Rgb{255, 255, 255};
        look.filled = true;
        look.fill = noteBrushColours[BrushSounded];
        break;
    case WordState::Sung:
        look.ink = Rgb{128, 128, 128};
        break;
    default:
        look.ink = Rgb{0, 0, 0};
        break;
    }
    return look;
}

} // namespace qorvina::harp
