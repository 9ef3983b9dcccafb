#include "SheetLayout.h"
#include "Tempo.h"

#include "HarpFinder.h"

#include <algorithm>
#include <cstdio>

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

// The notes and the syllable that start at one tick.
struct Onset {
    int32_t tick = 0;
    std::vector<const SheetNote *> chord;   // highest key first
    const Syllable *syllable = nullptr;
};

// A bar with what starts in it, before it is placed in a system.
struct BarContent {
    BarSpan span;
    int number = 1;
    int lastNumber = 1;
    bool empty = false;     // nothing starts in it
    bool held = false;      // a note started before it still sounds at its start
    std::vector<Onset> onsets;
};

std::string signatureText(const BarSpan &b)
{
    return std::to_string(b.numerator) + "/" + std::to_string(b.denominator);
}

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
        line += "    Tempo " + std::to_string(midifile::wholeBpmOf(input.tempo)) + " BPM";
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

SheetLayout layoutSheet(const SheetInput &input, const SheetStyle &style)
{
    SheetLayout layout;
    layout.title = input.title;
    layout.harpLine = harpLine(input);
    layout.legend = legendLines();

    const int division = input.division > 0 ? input.division : 96;
    int32_t lastTick = -1;
    for (const SheetNote &n : input.notes)
        lastTick = std::max({lastTick, n.startTick, n.endTick - 1});
    for (const Syllable &s : input.words)
        lastTick = std::max(lastTick, s.tick);
    BarWalk walk(input.timeSignatures, division, lastTick);
    if (walk.done())
        return layout;

    // What starts in each bar: the notes by start, the words by tick, merged by tick.
    std::vector<const SheetNote *> notes;
    for (const SheetNote &n : input.notes)
        if (n.startTick >= 0)
            notes.push_back(&n);
    std::stable_sort(notes.begin(), notes.end(), [](const SheetNote *a, const SheetNote *b) {
        return a->startTick < b->startTick;
    });
    std::vector<const Syllable *> words;
    for (const Syllable &s : input.words)
        if (s.tick >= 0 && !s.text.empty())
            words.push_back(&s);
    std::stable_sort(words.begin(), words.end(),
                     [](const Syllable *a, const Syllable *b) { return a->tick < b->tick; });

    // Runs of two or more bars in which nothing starts become one bar: of rest, or of a note
    // held on (a note without its end can sound for the rest of the song). The run being
    // gathered is written out when a bar with something in it, or of the other kind, comes.
    std::vector<BarContent> merged;
    BarContent run;
    bool inRun = false;
    auto endRun = [&] {
        if (inRun)
            merged.push_back(std::move(run));
        inRun = false;
    };
    auto addEmpty = [&](const BarSpan &first, int number, int lastNumber, int32_t endTick,
                        bool held) {
        if (inRun && run.held == held) {
            run.lastNumber = lastNumber;
            run.span.endTick = endTick;
            return;
        }
        endRun();
        run = BarContent{};
        run.span = first;
        run.span.endTick = endTick;
        run.number = number;
        run.lastNumber = lastNumber;
        run.empty = true;
        run.held = held;
        inRun = true;
    };

    std::size_t ni = 0, wi = 0;
    int32_t soundingUntil = INT32_MIN;   // the latest end of the notes started so far
    for (; !walk.done(); ) {
        const BarSpan span = walk.bar();
        const int number = static_cast<int>(walk.index()) + 1;
        const bool heldInto = soundingUntil > span.startTick;
        const bool lastBar = walk.last();
        int64_t nextOnset = INT64_MAX;
        if (ni < notes.size())
            nextOnset = notes[ni]->startTick;
        if (wi < words.size())
            nextOnset = std::min<int64_t>(nextOnset, words[wi]->tick);
        if (!lastBar && nextOnset >= span.endTick) {
            // Nothing starts until the next onset: step over the whole bars before it at
            // once, as long as the held note (if any) sounds into each of them.
            const int64_t count = std::max<int64_t>(
                1, walk.wholeBarsBy(heldInto ? std::min<int64_t>(nextOnset, soundingUntil)
                                             : nextOnset));
            addEmpty(span, number, number + static_cast<int>(count) - 1, walk.endAfter(count),
                     heldInto);
            walk.advance(count);
            continue;
        }
        BarContent bar;
        bar.span = span;
        bar.number = bar.lastNumber = number;
        auto inBar = [&](int32_t tick) { return lastBar || tick < bar.span.endTick; };
        while ((ni < notes.size() && inBar(notes[ni]->startTick)) ||
               (wi < words.size() && inBar(words[wi]->tick))) {
            int32_t tick = INT32_MAX;
            if (ni < notes.size() && inBar(notes[ni]->startTick))
                tick = notes[ni]->startTick;
            if (wi < words.size() && inBar(words[wi]->tick))
                tick = std::min(tick, words[wi]->tick);
            Onset onset;
            onset.tick = tick;
            while (ni < notes.size() && notes[ni]->startTick == tick) {
                onset.chord.push_back(notes[ni]);
                soundingUntil = std::max(soundingUntil, notes[ni]->endTick);
                ++ni;
            }
            // Two syllables at one tick: the first is sung there, the next waits its turn
            // at the following onset, so that no word is lost.
            if (wi < words.size() && words[wi]->tick <= tick)
                onset.syllable = words[wi++];
            std::stable_sort(onset.chord.begin(), onset.chord.end(),
                             [](const SheetNote *a, const SheetNote *b) { return a->key > b->key; });
            bar.onsets.push_back(std::move(onset));
        }
        if (bar.onsets.empty()) {
            addEmpty(span, number, number, span.endTick, heldInto);
        } else {
            endRun();
            bar.held = heldInto;
            merged.push_back(std::move(bar));
        }
        walk.advance(1);
    }
    endRun();

    // Each bar's own columns, then systems of up to barsPerLine bars that fit the line.
    struct PlacedBar {
        SheetBar bar;
        std::vector<PlacedText> notes, words;  // columns relative to the bar line
        int chordRows = 1;
    };
    std::vector<PlacedBar> placed;
    placed.reserve(merged.size());
    const BarSpan *previousSpan = nullptr;
    for (const BarContent &bc : merged) {
        PlacedBar pb;
        pb.bar.number = bc.number;
        pb.bar.lastNumber = bc.lastNumber;
        const int32_t ticks = bc.span.endTick - bc.span.startTick;
        int content = nominalColumns(
            bc.number == bc.lastNumber ? ticks
                                       : barLength(bc.span.numerator, bc.span.denominator, division),
            division, style.columnsPerQuarter);
        if (bc.number != bc.lastNumber) {
            const std::string count = std::to_string(bc.lastNumber - bc.number + 1);
            pb.bar.restText = bc.held ? "held " + count + " bars" : count + " bars rest";
            content = std::max(content, textColumns(pb.bar.restText) + 2);
        }
        int end = -1;   // one past the last column used
        for (const Onset &o : bc.onsets) {
            const int64_t offset = int64_t{o.tick - bc.span.startTick};
            int proportional = ticks > 0 ? static_cast<int>(std::min<int64_t>(
                                               offset * content / ticks, 1 << 20))
                                         : 0;
            const int x = std::max(proportional, end + 1);
            int width = 0;
            for (std::size_t r = 0; r < o.chord.size(); ++r) {
                width = std::max(width, textColumns(o.chord[r]->text));
                pb.notes.push_back({2 + x, static_cast<int>(r), o.chord[r]->text,
                                    o.chord[r]->playable});
            }
            if (o.syllable) {
                width = std::max(width, textColumns(o.syllable->text));
                pb.words.push_back({2 + x, 0, o.syllable->text, true});
            }
            pb.chordRows = std::max(pb.chordRows, static_cast<int>(o.chord.size()));
            end = x + std::max(width, 1);
        }
        content = std::max(content, end + 1);
        pb.bar.width = 2 + content;
        pb.bar.label = bc.number == bc.lastNumber
                           ? std::to_string(bc.number)
                           : std::to_string(bc.number) + "-" + std::to_string(bc.lastNumber);
        const bool newSignature = !previousSpan ||
                                  previousSpan->numerator != bc.span.numerator ||
                                  previousSpan->denominator != bc.span.denominator;
        if (newSignature) {
            const std::string withSignature = pb.bar.label + " " + signatureText(bc.span);
            if (textColumns(withSignature) < pb.bar.width)
                pb.bar.label = withSignature;
        }
        previousSpan = &bc.span;
        placed.push_back(std::move(pb));
    }

    const int lineColumns = style.lineColumns();
    SheetSystem system;
    auto closeSystem = [&] {
        if (system.bars.empty())
            return;
        system.width += 1;   // the closing bar line
        layout.systems.push_back(std::move(system));
        system = SheetSystem{};
    };
    for (PlacedBar &pb : placed) {
        const bool fits = static_cast<int>(system.bars.size()) < style.barsPerLine &&
                          system.width + pb.bar.width + 1 <= lineColumns;
        if (!system.bars.empty() && !fits)
            closeSystem();
        pb.bar.column = system.width;
        for (PlacedText &t : pb.notes) {
            t.column += pb.bar.column;
            system.notes.push_back(std::move(t));
        }
        for (PlacedText &t : pb.words) {
            t.column += pb.bar.column;
            system.words.push_back(std::move(t));
        }
        system.chordRows = std::max(system.chordRows, pb.chordRows);
        system.width += pb.bar.width;
        system.bars.push_back(std::move(pb.bar));
    }
    closeSystem();
    return layout;
}

void paginate(SheetLayout &layout, int linesPerPage)
{
    layout.pages.clear();
    SheetPage page;
    page.header = true;
    int used = kHeaderLines;
    for (std::size_t s = 0; s < layout.systems.size(); ++s) {
        const int need = layout.systems[s].lines() + (page.systemCount > 0 ? kSystemGap : 0);
        if (used + need > linesPerPage && (page.systemCount > 0 || !page.header)) {
            layout.pages.push_back(page);
            page = SheetPage{};
            page.number = static_cast<int>(layout.pages.size()) + 1;
            page.firstSystem = static_cast<int>(s);
            used = 0;
            used += layout.systems[s].lines();
        } else {
            used += need;
        }
        ++page.systemCount;
    }
    // The legend: a blank line, its heading and its lines.
    const int legendNeed = 2 + static_cast<int>(layout.legend.size());
    if (used + legendNeed > linesPerPage && (page.systemCount > 0 || page.header)) {
        layout.pages.push_back(page);
        page = SheetPage{};
        page.number = static_cast<int>(layout.pages.size()) + 1;
        page.firstSystem = static_cast<int>(layout.systems.size());
    }
    page.legend = true;
    layout.pages.push_back(page);
}

} // namespace qorvina::sheet
