#include "SheetLayout.h"
#include "Tempo.h"

#include "HarpFinder.h"
#include "NumberText.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace qorvina::sheet {
namespace {

// A hostile file can ask for billions of tiny bars; past this many the last bar simply runs
// to the end of the song, so the sheet stays bounded by its notes.
constexpr std::size_t kMaxBars = 100000;

bool validSignature(const TimeSignature &s)
{
    if (s.numerator < 1 || s.numerator > 255 || s.denominator < 1 || s.denominator > 64)
        return false;
    return (s.denominator & (s.denominator - 1)) == 0;
}

int verseRow(const Syllable &s) { return std::clamp(s.verse, 0, kMaxSheetVerses - 1); }

int32_t barLength(int numerator, int denominator, int division)
{
    const int64_t ticks = int64_t{division} * 4 * numerator / denominator;
    return static_cast<int32_t>(std::clamp<int64_t>(ticks, 1, INT32_MAX));
}

// Walks the bars of splitBars one at a time, and steps over a run of whole bars under one
// signature at once: a long stretch of the song in which nothing starts costs as much as one
// bar, so laying out a sheet costs what its notes, words and signatures cost, not its length.
class BarWalk {
public:
    BarWalk(const std::vector<TimeSignature> &signatures, int division, int32_t lastTick)
        : m_division(division), m_lastTick(lastTick)
    {
        for (const TimeSignature &s : signatures)
            if (validSignature(s) && s.tick >= 0)
                m_signatures.push_back(s);
        std::stable_sort(m_signatures.begin(), m_signatures.end(),
                         [](const TimeSignature &a, const TimeSignature &b) { return a.tick < b.tick; });
        m_done = lastTick < 0 || division <= 0;
        if (!m_done)
            place();
    }

    bool done() const { return m_done; }
    BarSpan bar() const
    {
        return {static_cast<int32_t>(m_start), static_cast<int32_t>(m_end), m_current.numerator,
                m_current.denominator};
    }
    /// 0-based: the bar's number less one.
    std::size_t index() const { return m_index; }
    bool last() const { return m_end > m_lastTick || m_end == INT32_MAX; }

    /// How many bars from this one on are whole bars of its signature that end by `limit`
    /// and are not the last bar (0 when this one is not such a bar).
    int64_t wholeBarsBy(int64_t limit) const
    {
        int64_t bound = std::min<int64_t>(limit, m_lastTick);
        if (m_next < m_signatures.size())
            bound = std::min<int64_t>(bound, m_signatures[m_next].tick);
        if (bound < m_start + m_length)
            return 0;
        const int64_t whole = (bound - m_start) / m_length;
        return std::min<int64_t>(whole, static_cast<int64_t>(kMaxBars - 1 - m_index));
    }
    /// The end tick of the count-th bar from this one, for a count wholeBarsBy allowed.
    int32_t endAfter(int64_t count) const
    {
        return count <= 1 ? static_cast<int32_t>(m_end)
                          : static_cast<int32_t>(m_start + count * m_length);
    }
    /// Moves on by one bar, or by a count that wholeBarsBy allowed.
    void advance(int64_t count)
    {
        if (count <= 1 && m_end == INT32_MAX) {
            m_done = true;
            return;
        }
        m_start = endAfter(count);
        m_index += static_cast<std::size_t>(std::max<int64_t>(count, 1));
        if (m_start > m_lastTick)
            m_done = true;
        else
            place();
    }

private:
    // The bar that starts at m_start, as splitBars cuts it.
    void place()
    {
        // Every signature up to here applies; the last one read wins.
        while (m_next < m_signatures.size() && m_signatures[m_next].tick <= m_start)
            m_current = m_signatures[m_next++];
        m_length = barLength(m_current.numerator, m_current.denominator, m_division);
        m_end = m_start + m_length;
        if (m_next < m_signatures.size() && m_signatures[m_next].tick < m_end)
            m_end = m_signatures[m_next].tick;
        if (m_index + 1 >= kMaxBars)
            m_end = std::max<int64_t>(m_end, int64_t{m_lastTick} + 1);
        m_end = std::min<int64_t>(m_end, INT32_MAX);
    }

    std::vector<TimeSignature> m_signatures;
    int m_division;
    int32_t m_lastTick;
    TimeSignature m_current{0, 4, 4};
    std::size_t m_next = 0;
    std::size_t m_index = 0;
    int64_t m_start = 0;
    int64_t m_length = 1;
    int64_t m_end = 0;
    bool m_done = false;
};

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

// The notes and the syllables (one a verse) that start at one tick: the chord is
// SheetContent::chordNotes[firstNote, firstNote + noteCount), highest key first, the
// syllables SheetContent::onsetWords[firstWord, firstWord + wordCount).
struct Onset {
    int32_t tick = 0;
    std::size_t firstNote = 0;
    std::size_t noteCount = 0;
    std::size_t firstWord = 0;
    std::size_t wordCount = 0;
};

// A bar with what starts in it, before it is placed in a system: its onsets are
// SheetContent::onsets[firstOnset, firstOnset + onsetCount).
struct BarContent {
    BarSpan span;
    int number = 1;
    int lastNumber = 1;
    bool held = false;      // a note started before it still sounds at its start
    std::size_t firstOnset = 0;
    std::size_t onsetCount = 0;
};

// What starts where in the whole sheet, in flat lists: one allocation each, not one per
// bar and per chord.
struct SheetContent {
    std::vector<const SheetNote *> chordNotes;
    std::vector<const Syllable *> onsetWords;
    std::vector<Onset> onsets;
    std::vector<BarContent> bars;   // in time order, runs of empty bars merged
};

std::string signatureText(const BarSpan &b)
{
    return settings::integerText(b.numerator) + "/" + settings::integerText(b.denominator);
}

// Pointers to the items that pass keep, stably sorted by their tick (a list already in
// order, as a song's notes nearly always are, is left as it is).
template <class Item, class Keep, class Tick>
std::vector<const Item *> inTimeOrder(const std::vector<Item> &items, Keep keep, Tick tick)
{
    std::vector<const Item *> out;
    out.reserve(items.size());
    for (const Item &i : items)
        if (keep(i))
            out.push_back(&i);
    const auto earlier = [&tick](const Item *a, const Item *b) { return tick(*a) < tick(*b); };
    if (!std::is_sorted(out.begin(), out.end(), earlier))
        std::stable_sort(out.begin(), out.end(), earlier);
    return out;
}

// Walks the bars and gathers what starts in each. Runs of two or more bars in which nothing
// starts become one bar: of rest, or of a note held on (a note without its end can sound for
// the rest of the song). The run being gathered is written out when a bar with something in
// it, or of the other kind, comes.
class ContentGatherer {
public:
    explicit ContentGatherer(const SheetInput &input)
        : m_notes(inTimeOrder(input.notes, [](const SheetNote &n) { return n.startTick >= 0; },
                              [](const SheetNote &n) { return n.startTick; })),
          m_words(inTimeOrder(input.words,
                              [](const Syllable &s) { return s.tick >= 0 && !s.text.empty(); },
                              [](const Syllable &s) { return s.tick; }))
    {
        m_content.chordNotes.reserve(m_notes.size());
        m_content.onsetWords.reserve(m_words.size());
        m_content.onsets.reserve(m_notes.size() + m_words.size());
    }

    SheetContent gather(BarWalk &walk);

private:
    int64_t nextOnset() const;
    void gatherOnsets(int32_t barEnd, bool lastBar);
    void gatherWords(int32_t tick, Onset &onset);
    void addEmpty(const BarSpan &first, int number, int lastNumber, int32_t endTick, bool held);
    void endRun();

    std::vector<const SheetNote *> m_notes;
    std::vector<const Syllable *> m_words;
    std::size_t m_ni = 0, m_wi = 0;
    int32_t m_soundingUntil = INT32_MIN;   // the latest end of the notes started so far
    SheetContent m_content;
    BarContent m_run;
    bool m_inRun = false;
};

SheetContent ContentGatherer::gather(BarWalk &walk)
{
    while (!walk.done()) {
        const BarSpan span = walk.bar();
        const int number = static_cast<int>(walk.index()) + 1;
        const bool heldInto = m_soundingUntil > span.startTick;
        const bool lastBar = walk.last();
        const int64_t next = nextOnset();
        if (!lastBar && next >= span.endTick) {
            // Nothing starts until the next onset: step over the whole bars before it at
            // once, as long as the held note (if any) sounds into each of them.
            const int64_t count = std::max<int64_t>(
                1, walk.wholeBarsBy(heldInto ? std::min<int64_t>(next, m_soundingUntil) : next));
            addEmpty(span, number, number + static_cast<int>(count) - 1, walk.endAfter(count),
                     heldInto);
            walk.advance(count);
            continue;
        }
        BarContent bar;
        bar.span = span;
        bar.number = bar.lastNumber = number;
        bar.held = heldInto;
        bar.firstOnset = m_content.onsets.size();
        gatherOnsets(span.endTick, lastBar);
        bar.onsetCount = m_content.onsets.size() - bar.firstOnset;
        if (bar.onsetCount == 0) {
            addEmpty(span, number, number, span.endTick, heldInto);
        } else {
            endRun();
            m_content.bars.push_back(bar);
        }
        walk.advance(1);
    }
    endRun();
    return std::move(m_content);
}

int64_t ContentGatherer::nextOnset() const
{
    int64_t next = INT64_MAX;
    if (m_ni < m_notes.size())
        next = m_notes[m_ni]->startTick;
    if (m_wi < m_words.size())
        next = std::min<int64_t>(next, m_words[m_wi]->tick);
    return next;
}

// The onsets of the bar that ends at barEnd (the last bar takes everything left).
void ContentGatherer::gatherOnsets(int32_t barEnd, bool lastBar)
{
    auto inBar = [&](int32_t tick) { return lastBar || tick < barEnd; };
    while ((m_ni < m_notes.size() && inBar(m_notes[m_ni]->startTick)) ||
           (m_wi < m_words.size() && inBar(m_words[m_wi]->tick))) {
        int32_t tick = INT32_MAX;
        if (m_ni < m_notes.size() && inBar(m_notes[m_ni]->startTick))
            tick = m_notes[m_ni]->startTick;
        if (m_wi < m_words.size() && inBar(m_words[m_wi]->tick))
            tick = std::min(tick, m_words[m_wi]->tick);
        Onset onset;
        onset.tick = tick;
        onset.firstNote = m_content.chordNotes.size();
        while (m_ni < m_notes.size() && m_notes[m_ni]->startTick == tick) {
            m_content.chordNotes.push_back(m_notes[m_ni]);
            m_soundingUntil = std::max(m_soundingUntil, m_notes[m_ni]->endTick);
            ++m_ni;
        }
        onset.noteCount = m_content.chordNotes.size() - onset.firstNote;
        gatherWords(tick, onset);
        if (onset.noteCount > 1)
            std::stable_sort(m_content.chordNotes.begin() + static_cast<std::ptrdiff_t>(onset.firstNote),
                             m_content.chordNotes.end(),
                             [](const SheetNote *a, const SheetNote *b) { return a->key > b->key; });
        m_content.onsets.push_back(onset);
    }
}

// The syllables sung at an onset: those due by its tick, one a verse. A second syllable of
// a verse at one tick waits its turn at the following onset, so that no word is lost.
void ContentGatherer::gatherWords(int32_t tick, Onset &onset)
{
    onset.firstWord = m_content.onsetWords.size();
    unsigned taken = 0; // a bit per verse
    while (m_wi < m_words.size() && m_words[m_wi]->tick <= tick) {
        const unsigned bit = 1u << verseRow(*m_words[m_wi]);
        if (taken & bit)
            break;
        taken |= bit;
        m_content.onsetWords.push_back(m_words[m_wi++]);
    }
    onset.wordCount = m_content.onsetWords.size() - onset.firstWord;
}

void ContentGatherer::addEmpty(const BarSpan &first, int number, int lastNumber, int32_t endTick,
                               bool held)
{
    if (m_inRun && m_run.held == held) {
        m_run.lastNumber = lastNumber;
        m_run.span.endTick = endTick;
        return;
    }
    endRun();
    m_run = BarContent{};
    m_run.span = first;
    m_run.span.endTick = endTick;
    m_run.number = number;
    m_run.lastNumber = lastNumber;
    m_run.held = held;
    m_inRun = true;
}

void ContentGatherer::endRun()
{
    if (m_inRun)
        m_content.bars.push_back(m_run);
    m_inRun = false;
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

int textColumns(const std::string &utf8)
{
    int n = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

std::vector<BarSpan> splitBars(const std::vector<TimeSignature> &signatures, int division,
                               int32_t lastTick)
{
    std::vector<BarSpan> bars;
    for (BarWalk walk(signatures, division, lastTick); !walk.done(); walk.advance(1))
        bars.push_back(walk.bar());
    return bars;
}

std::string harpLine(const SheetInput &input)
{
    std::string line = input.harpName;
    if (input.tuningName && !input.tuningName->empty())
        line += " " + *input.tuningName;
    if (input.position && *input.position >= 1)
        line += ", " + harp::positionName(*input.position) + " position";
    if (input.tempo > 0)
        line += "    Tempo " + settings::integerText(midifile::wholeBpmOf(input.tempo)) + " BPM";
    return line;
}

std::vector<std::string> legendLines()
{
    return {
        "+4      blow hole 4",
        "4       draw hole 4",
        "4'      draw bend, a semitone down (3'' two, 3''' three semitones)",
        "8'      blow bend on holes 7 to 10 (10'' two semitones)",
        "6o      overblow on holes 1 to 6; 7o overdraw on holes 7 to 10",
        "[C#+1]  a note this harp cannot play: its pitch and octave (+0 from middle C)",
        "|       bar line; the numbers above count the bars",
    };
}

namespace {

// The legend's lines by what they explain, in legendLines' order.
enum LegendLine { LegendBlow, LegendDraw, LegendDrawBend, LegendBlowBend, LegendOver,
                  LegendOffHarp, LegendBarLine, LegendLineCount };

// The legend line a note's text calls for; LegendLineCount for a note name (no tab symbol).
LegendLine legendLineOf(const SheetNote &n)
{
    if (!n.playable)
        return LegendOffHarp;
    const std::string &t = n.text;
    const std::size_t digits = t.find_first_of("0123456789");
    if (t.empty() || digits == std::string::npos || digits > 1 || (digits == 1 && t[0] != '+'))
        return LegendLineCount;
    if (t.back() == 'o')
        return LegendOver;
    if (t.find('\'') != std::string::npos)
        return std::atoi(t.c_str() + digits) >= 7 ? LegendBlowBend : LegendDrawBend;
    return t[0] == '+' ? LegendBlow : LegendDraw;
}

} // namespace

std::vector<std::string> legendLines(const std::vector<SheetNote> &notes)
{
    bool used[LegendLineCount + 1] = {};
    used[LegendBarLine] = true;
    for (const SheetNote &n : notes)
        used[legendLineOf(n)] = true;
    const std::vector<std::string> all = legendLines();
    std::vector<std::string> out;
    for (int i = 0; i < LegendLineCount; ++i)
        if (used[i])
            out.push_back(all[static_cast<std::size_t>(i)]);
    return out;
}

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
    BarWalk walk(input.timeSignatures, division, lastTick);
    if (walk.done())
        return layout;

    // What starts in each bar, then each bar's own columns, then systems.
    const SheetContent content = ContentGatherer(input).gather(walk);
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

void paginate(SheetLayout &layout, int linesPerPage)
{
    layout.pages.clear();
    SheetPage page;
    page.header = true;
    int used = kHeaderLines;
    int lastUsed = 0; // lines the page's last system took, with the gap before it
    for (std::size_t s = 0; s < layout.systems.size(); ++s) {
        const int need = layout.systems[s].lines() + (page.systemCount > 0 ? kSystemGap : 0);
        if (used + need > linesPerPage && (page.systemCount > 0 || !page.header)) {
            layout.pages.push_back(page);
            page = SheetPage{};
            page.number = static_cast<int>(layout.pages.size()) + 1;
            page.firstSystem = static_cast<int>(s);
            used = layout.systems[s].lines();
            lastUsed = used;
        } else {
            used += need;
            lastUsed = need;
        }
        ++page.systemCount;
    }
    // The legend: a blank line, its heading and its lines.
    const int legendNeed = 2 + static_cast<int>(layout.legend.size());
    if (used + legendNeed > linesPerPage && (page.systemCount > 0 || page.header)) {
        // Rather than a page of the legend alone, the last system goes over with it when
        // both fit on a page and the system leaves tab behind.
        const int carried = page.systemCount > 1 ? lastUsed - kSystemGap : 0;
        const bool carry = carried > 0 && carried + legendNeed <= linesPerPage;
        if (carry)
            --page.systemCount;
        layout.pages.push_back(page);
        page = SheetPage{};
        page.number = static_cast<int>(layout.pages.size()) + 1;
        page.firstSystem = static_cast<int>(layout.systems.size()) - (carry ? 1 : 0);
        page.systemCount = carry ? 1 : 0;
    }
    page.legend = true;
    layout.pages.push_back(page);
}

} // namespace qorvina::sheet
