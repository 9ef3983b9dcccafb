// The printable tab sheet, laid out without any drawing toolkit: a title, a line naming the
// harp and the tempo, then systems of bars in which every note's tab text stands at its time
// within the bar, chords stacked, words under their notes, bar lines and bar numbers; the
// systems are then cut into pages, the last of which carries a legend of the symbols.
//
// Everything is measured in character cells: a column is one character of a monospaced font,
// a line one line of text. The text renderer prints the cells as they are; the PDF and image
// renderers scale a cell to the page. So the three outputs always agree on what stands where.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qorvina::sheet {

/// One note of the shown track, with its text already chosen the way the view writes it.
struct SheetNote {
    int32_t startTick = 0;
    int32_t endTick = 0;
    uint8_t key = 0;
    std::string text;       ///< "+4", "3''", "6o", a note name, or "[C#+1]" off the harp
    bool playable = true;   ///< false: the harp cannot play it (text is its bracketed pitch)
};

/// A time signature from the tick where it takes effect; denominator as a note value (4, 8).
struct TimeSignature {
    int32_t tick = 0;
    int numerator = 4;
    int denominator = 4;
    bool operator==(const TimeSignature &) const = default;
};

/// One sung syllable at the tick it is sung (UTF-8), on the words line of its verse.
struct Syllable {
    int32_t tick = 0;
    std::string text;
    int verse = 0;          ///< 0 the first verse; at most kMaxSheetVerses - 1
};

/// The most verses a sheet prints, one words line each; later ones share the last line.
inline constexpr int kMaxSheetVerses = 4;

/// Everything the sheet shows about a song. The optional fields stay empty when the song
/// or the program has nothing to say (no finder estimate, standard tuning, no words).
struct SheetInput {
    std::string title;                     ///< the song's title, or its file name
    std::string harpName;                  ///< as the harp caption: "C Harp (+0va)"
    std::optional<std::string> tuningName; ///< written after the harp name when not standard
    std::optional<int> position;           ///< 1 = 1st position .. 12, when estimated
    int32_t tempo = 500000;                ///< microseconds per quarter note at the start
    int division = 96;                     ///< ticks per quarter note, above 0
    std::vector<TimeSignature> timeSignatures; ///< by tick; none: 4/4 throughout
    std::vector<SheetNote> notes;          ///< by startTick
    std::vector<Syllable> words;           ///< by tick
};

/// The sizes the layout works to, in character cells.
struct SheetStyle {
    int barsPerLine = 4;      ///< most bars a system holds
    int columnsPerQuarter = 4; ///< nominal width of a quarter note (a sixteenth per column)
    /// Widest system: barsPerLine bars of 4/4 and the closing bar line.
    int lineColumns() const { return barsPerLine * (2 + 4 * columnsPerQuarter) + 1; }
};

/// One bar as it falls in the song: [startTick, endTick) under one time signature.
struct BarSpan {
    int32_t startTick = 0;
    int32_t endTick = 0;
    int numerator = 4;
    int denominator = 4;
    bool operator==(const BarSpan &) const = default;
};

/// A text placed in a system: column from the system's left edge; row 0 is the top of a
/// chord's stack (the highest note); a syllable's row is the words line of its verse.
struct PlacedText {
    int column = 0;
    int row = 0;
    std::string text;
    bool playable = true;
    bool operator==(const PlacedText &) const = default;
};

/// A bar as laid out: its bar line stands at `column`, its notes from column + 2 on.
struct SheetBar {
    int number = 1;         ///< 1-based; a merged rest carries the number of its first bar
    int lastNumber = 1;     ///< the last bar it stands for (above number for a merged rest)
    int column = 0;
    int width = 0;          ///< columns from its bar line to the next one
    std::string label;      ///< the numbers line's text above the bar line: "5", "1 3/4", "5-8"
    std::string restText;   ///< "4 bars rest", or "held 4 bars" while a note sounds on, for
                            ///< merged bars in which nothing starts; else empty
};

struct SheetSystem {
    std::vector<SheetBar> bars;
    std::vector<PlacedText> notes;
    std::vector<PlacedText> words;
    int width = 0;       ///< columns including the closing bar line
    int chordRows = 1;   ///< lines the tab takes: the largest chord
    int wordRows = 0;    ///< words lines: one per verse sung in it, none without words
    /// Lines of text: the bar numbers, the tab rows and the words lines.
    int lines() const { return 1 + chordRows + wordRows; }
};

/// A page: systems [firstSystem, firstSystem + systemCount).
struct SheetPage {
    int number = 1;
    int firstSystem = 0;
    int systemCount = 0;
    bool header = false;   ///< the first page: title and harp line on top
    bool legend = false;   ///< the last page: the legend after the systems
};

struct SheetLayout {
    std::string title;
    std::string harpLine;  ///< "C Harp (+0va), 2nd position    Tempo 120 BPM"
    std::vector<SheetSystem> systems;
    std::vector<std::string> legend;
    std::vector<SheetPage> pages;   ///< filled by paginate(); empty until then
};

/// Lines the header takes on the first page: the title (two lines high), the harp line and
/// a blank line.
inline constexpr int kHeaderLines = 4;
/// Lines between two systems.
inline constexpr int kSystemGap = 1;

/// Width in columns of a UTF-8 text: its code points.
int textColumns(const std::string &utf8);

/// The bars from tick 0 until the bar holding lastTick. A time signature that takes effect
/// inside a bar ends that bar early and starts a new one there. Signatures with a numerator
/// below 1 or a denominator that is not a power of two up to 64 are ignored.
std::vector<BarSpan> splitBars(const std::vector<TimeSignature> &signatures, int division,
                               int32_t lastTick);

/// The harp line: name, tuning, position, and the tempo in beats per minute.
std::string harpLine(const SheetInput &input);

/// The legend of the tab symbols, one line each.
std::vector<std::string> legendLines();
/// The lines of the legend that the notes' texts use (the bar line's always), in the
/// legend's order: a short song's sheet keeps its legend on its one page.
std::vector<std::string> legendLines(const std::vector<SheetNote> &notes);

/// Lays out the whole sheet (without pages).
SheetLayout layoutSheet(const SheetInput &input, const SheetStyle &style = {});

/// Cuts the systems into pages of linesPerPage lines: a system never breaks, the first page
/// starts with the header, the legend follows the last system. Where it does not fit there,
/// the last system goes over to the next page with it, so that the legend never stands on a
/// page of its own while a page of tab can take it. A system taller than a page gets a page
/// to itself.
void paginate(SheetLayout &layout, int linesPerPage);

} // namespace qorvina::sheet
