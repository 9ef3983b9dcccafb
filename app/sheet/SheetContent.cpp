// What starts in each bar of the tab sheet: the bars of the song cut by its time signatures,
// walked a run of empty bars at a time, and the chords and syllables gathered into them.
// Apart from placing the bars in systems (SheetSystems.cpp), which needs only this.
#include "SheetLayoutParts.h"

#include <algorithm>

namespace qorvina::sheet {
namespace layoutparts {

int32_t barLength(int numerator, int denominator, int division)
{
    const int64_t ticks = int64_t{division} * 4 * numerator / denominator;
    return static_cast<int32_t>(std::clamp<int64_t>(ticks, 1, INT32_MAX));
}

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

} // namespace

bool gatherContent(const SheetInput &input, int division, int32_t lastTick, SheetContent &content)
{
    BarWalk walk(input.timeSignatures, division, lastTick);
    if (walk.done())
        return false;
    content = ContentGatherer(input).gather(walk);
    return true;
}

} // namespace layoutparts

std::vector<BarSpan> splitBars(const std::vector<TimeSignature> &signatures, int division,
                               int32_t lastTick)
{
    std::vector<BarSpan> bars;
    for (layoutparts::BarWalk walk(signatures, division, lastTick); !walk.done(); walk.advance(1))
        bars.push_back(walk.bar());
    return bars;
}

} // namespace qorvina::sheet
