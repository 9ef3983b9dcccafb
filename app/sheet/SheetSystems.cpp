// The tab sheet's bars placed in systems: each bar's columns and texts (its notes at their
// proportional columns, chords stacked, words under them, its number and rest text), and the
// bars filled into systems that fit the line. What starts in each bar comes from
// SheetContent.cpp; the fixed texts and the pages are in SheetLayout.cpp.
#include "SheetLayoutParts.h"

#include "NumberText.h"

#include <algorithm>

namespace qorvina::sheet {
using namespace layoutparts;
namespace {

// A bar is never laid out wider than this at its nominal spacing (a bar of 64 whole notes):
// the longest real bars fit, and a damaged file's bar of millions of ticks does not become a
// line of millions of blanks. Its notes still stand in time order and never overlap.
constexpr int kMaxNominalColumns = 1024;

// Columns a stretch of ticks is worth at the nominal spacing, rounded up, at least 2.
int nominalColumns(int32_t ticks, int division, int columnsPerQuarter)
{
    const int64_t c = (int64_t{ticks} * columnsPerQuarter + division - 1) / division;
    return static_cast<int>(std::clamp<int64_t>(c, 2, kMaxNominalColumns));
}

std::string signatureText(const BarSpan &b)
{
    return settings::integerText(b.numerator) + "/" + settings::integerText(b.denominator);
}

// A bar's own texts, their columns from its bar line; reused from bar to bar.
struct BarTexts {
    std::vector<PlacedText> notes, words;
    int chordRows = 1;
    int wordRows = 0;
};

// The columns a bar takes before its notes: its length at the nominal spacing (a merged run
// counts as one bar of its signature) and, for a run, its rest text, which it sets.
int nominalContent(const BarContent &bc, int division, const SheetStyle &style, SheetBar &bar)
{
    const int32_t ticks = bc.span.endTick - bc.span.startTick;
    int content = nominalColumns(
        bc.number == bc.lastNumber ? ticks
                                   : barLength(bc.span.numerator, bc.span.denominator, division),
        division, style.columnsPerQuarter);
    if (bc.number != bc.lastNumber) {
        const std::string count = settings::integerText(bc.lastNumber - bc.number + 1);
        bar.restText = bc.held ? "held " + count + " bars" : count + " bars rest";
        content = std::max(content, textColumns(bar.restText) + 2);
    }
    return content;
}

// Places the bar's onsets in time order, each at its proportional column or just after the
// one before, chords stacked. Returns one past the last column used (-1 with no onset).
int placeOnsets(const BarContent &bc, const SheetContent &c, int content, BarTexts &texts)
{
    const int32_t ticks = bc.span.endTick - bc.span.startTick;
    int end = -1;
    for (std::size_t k = bc.firstOnset; k < bc.firstOnset + bc.onsetCount; ++k) {
        const Onset &o = c.onsets[k];
        const int64_t offset = int64_t{o.tick - bc.span.startTick};
        int proportional = ticks > 0 ? static_cast<int>(std::min<int64_t>(
                                           offset * content / ticks, 1 << 20))
                                     : 0;
        const int x = std::max(proportional, end + 1);
        int width = 0;
        for (std::size_t r = 0; r < o.noteCount; ++r) {
            const SheetNote &n = *c.chordNotes[o.firstNote + r];
            width = std::max(width, textColumns(n.text));
            texts.notes.push_back({2 + x, static_cast<int>(r), n.text, n.playable});
        }
        for (std::size_t w = o.firstWord; w < o.firstWord + o.wordCount; ++w) {
            const Syllable &syllable = *c.onsetWords[w];
            width = std::max(width, textColumns(syllable.text));
            texts.words.push_back({2 + x, verseRow(syllable), syllable.text, true});
            texts.wordRows = std::max(texts.wordRows, verseRow(syllable) + 1);
        }
        texts.chordRows = std::max(texts.chordRows, static_cast<int>(o.noteCount));
        end = x + std::max(width, 1);
    }
    return end;
}

// The numbers line's text of a bar: its number or range, with the time signature where it
// changes if that fits the bar.
std::string barLabel(const BarContent &bc, const BarSpan *previousSpan, int barWidth)
{
    std::string label = bc.number == bc.lastNumber
                            ? settings::integerText(bc.number)
                            : settings::integerText(bc.number) + "-" + settings::integerText(bc.lastNumber);
    const bool newSignature = !previousSpan || previousSpan->numerator != bc.span.numerator ||
                              previousSpan->denominator != bc.span.denominator;
    if (newSignature) {
        std::string withSignature = label + " " + signatureText(bc.span);
        if (textColumns(withSignature) < barWidth)
            label = std::move(withSignature);
    }
    return label;
}

// Lays out one bar: its width, label and rest text, and its texts into `texts` (cleared).
SheetBar placeBar(const BarContent &bc, const SheetContent &c, const BarSpan *previousSpan,
                  int division, const SheetStyle &style, BarTexts &texts)
{
    texts.notes.clear();
    texts.words.clear();
    texts.chordRows = 1;
    texts.wordRows = 0;
    SheetBar bar;
    bar.number = bc.number;
    bar.lastNumber = bc.lastNumber;
    int content = nominalContent(bc, division, style, bar);
    content = std::max(content, placeOnsets(bc, c, content, texts) + 1);
    bar.width = 2 + content;
    bar.label = barLabel(bc, previousSpan, bar.width);
    return bar;
}

// Fills systems of up to barsPerLine bars that fit the line, bar by bar.
class SystemFiller {
public:
    SystemFiller(SheetLayout &layout, const SheetStyle &style)
        : m_layout(layout), m_barsPerLine(style.barsPerLine), m_lineColumns(style.lineColumns())
    {
        startSystem();
    }

    void add(SheetBar bar, BarTexts &texts)
    {
        const bool fits = static_cast<int>(m_system.bars.size()) < m_barsPerLine &&
                          m_system.width + bar.width + 1 <= m_lineColumns;
        if (!m_system.bars.empty() && !fits)
            close();
        bar.column = m_system.width;
        for (PlacedText &t : texts.notes) {
            t.column += bar.column;
            m_system.notes.push_back(std::move(t));
        }
        for (PlacedText &t : texts.words) {
            t.column += bar.column;
            m_system.words.push_back(std::move(t));
        }
        m_system.chordRows = std::max(m_system.chordRows, texts.chordRows);
        m_system.wordRows = std::max(m_system.wordRows, texts.wordRows);
        m_system.width += bar.width;
        m_system.bars.push_back(std::move(bar));
    }

    void close()
    {
        if (m_system.bars.empty())
            return;
        m_system.width += 1;   // the closing bar line
        m_layout.systems.push_back(std::move(m_system));
        startSystem();
    }

private:
    void startSystem()
    {
        m_system = SheetSystem{};
        m_system.bars.reserve(static_cast<std::size_t>(std::clamp(m_barsPerLine, 1, 64)));
    }

    SheetLayout &m_layout;
    int m_barsPerLine;
    int m_lineColumns;
    SheetSystem m_system;
};

} // namespace

SheetLayout layoutSheet(const SheetInput &input, const SheetStyle &style)
{
    SheetLayout layout;
    layout.title = input.title;
    layout.harpLine = harpLine(input);
    layout.legend = legendLines(input.notes);

    const int division = input.division > 0 ? input.division : 96;
    int32_t lastTick = -1;
    for (const SheetNote &n : input.notes)
        lastTick = std::max({lastTick, n.startTick, n.endTick - 1});
    for (const Syllable &s : input.words)
        lastTick = std::max(lastTick, s.tick);
    // What starts in each bar, then each bar's own columns, then systems.
    SheetContent content;
    if (!gatherContent(input, division, lastTick, content))
        return layout;
    SystemFiller systems(layout, style);
    BarTexts texts;
    const BarSpan *previousSpan = nullptr;
    for (const BarContent &bc : content.bars) {
        systems.add(placeBar(bc, content, previousSpan, division, style, texts), texts);
        previousSpan = &bc.span;
    }
    systems.close();
    return layout;
}

} // namespace qorvina::sheet
