// The words line of the tablature view, free of any window toolkit: under the ruler, each
// syllable of the song at the x of its tick, moved right where it would run into the one
// before (the ones after follow), the syllable being sung highlighted and the sung ones grey.
//
// The layout is made once per song and scale over the whole song (syllable i lies `shift`
// pixels right of its tick's x), so paging and scrolling move the words exactly with the notes
// and a paint only looks up the few syllables inside the time window. The text widths come
// from the view, which measures them with its font.
//
// A song of several verses shows them as lines of the band, one under the other, each laid
// out on its own. Words that stand well before the shown track's first note are the song's
// credits, not the first syllable held through the introduction: the band starts at
// wordsSungFrom.
#pragma once

#include "TabLayout.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qorvina::harp {

/// What ends after a syllable.
enum class WordEnd : uint8_t { None, Line, Paragraph };

/// One syllable as the view keeps it.
struct Word {
    int32_t tick = 0;      ///< when it is sung
    std::string text;      ///< UTF-8
    WordEnd end = WordEnd::None;
    int verse = 0;         ///< the line of the band it is sung on
};

/// The tick the shown track's words start at: an eighth note before its first note (karaoke
/// editors often set a syllable a little ahead of its note); INT32_MIN, every word, for a
/// track without notes. The words before it are the song's credits.
int32_t wordsSungFrom(int32_t firstNoteTick, int division, bool trackHasNotes);
/// wordsSungFrom for the display note list, the shown track.
int32_t shownTrackWordsFrom(int division);

/// The words of one verse from tick `from` on, in their order.
std::vector<Word> verseWords(const std::vector<Word> &words, int verse, int32_t from);
/// The number of verses among the words from tick `from` on: one past the highest verse, 0
/// without words.
int verseCount(const std::vector<Word> &words, int32_t from = INT32_MIN);

/// Pixels kept free between two syllables that would otherwise touch; more after the end of a
/// line or a paragraph, so that the lines of the song stay apart.
inline constexpr int kWordGap = 3;
inline constexpr int kLineEndGap = 12;
inline constexpr int kParagraphEndGap = 24;
/// The widest a syllable is drawn at 100 %, four quarter notes; a longer one is cut short
/// with an ellipsis. maxWordWidth gives it at the geometry's zoom.
inline constexpr int kMaxWordWidth = 4 * kPixelsPerBeat;
int maxWordWidth(const ViewGeometry &g);
/// The words line starts this far below the ruler (clear of the progress line under it).
inline constexpr int kWordsLineOffset = 6;

/// The syllables of a song laid out at one scale.
struct WordsLayout {
    std::vector<int32_t> ticks;
    std::vector<int32_t> widths;  ///< text widths in pixels, as drawn
    std::vector<int64_t> lefts;   ///< x from tick 0 of the song, strictly increasing
    std::vector<int32_t> shifts;  ///< lefts[i] minus the x of ticks[i]: how far it was moved
    int division = 0;
    int zoomPercent = kZoomNormal;  ///< the view's zoom the layout was made for
    bool empty() const { return ticks.empty(); }
};

/// Lays out syllables (ordered by tick) whose texts are widths[i] pixels wide (held to
/// 4 quarter notes) at the view's zoom, with x as tickToX has it: each at its tick's x, or just right of the one before when that one would reach it, with
/// kWordGap between them (kLineEndGap / kParagraphEndGap after an end). Nothing without a
/// division.
WordsLayout layoutWords(const std::vector<Word> &words, const std::vector<int32_t> &widths,
                        int division, int zoomPercent = kZoomNormal);

/// The band of the words line: from the ruler's kWordsLineOffset downward, one text line and
/// the highlight's border high for each verse, across the view.
NoteRect wordsLineRect(const ViewGeometry &g, int textHeight, int verses = 1);

/// Index range [first, end) of the syllables inside the time window; first = end when none.
struct VisibleWords {
    int first = 0;
    int end = 0;
};
VisibleWords visibleWords(const TabViewState &state, const WordsLayout &layout);

/// Index of the syllable being sung at songPosition: the last one at or before it; -1 before
/// the first.
int sungWord(const WordsLayout &layout, int32_t songPosition);

/// How a syllable is drawn: ahead in black, the one being sung white on the blue of sounded
/// notes, sung ones grey.
enum class WordState : uint8_t { Ahead, Singing, Sung };
WordState wordState(int index, int sung);

struct WordLook {
    NoteRect box;        ///< the highlight's box; the text starts at (box.left + 1, box.top + 1)
    WordState state;
    Rgb ink;             ///< text colour
    bool filled;         ///< the box is filled with `fill` (the syllable being sung)
    Rgb fill;
};
/// The look of syllable index of a verse's layout in the view now: on the band's line verse.
WordLook wordLook(const TabViewState &state, const WordsLayout &layout, int index, int sung,
                  int textHeight, int verse = 0);

} // namespace qorvina::harp
