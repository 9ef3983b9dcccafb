// The tab sheet's fixed texts (the harp line and the legend of the symbols it uses) and the
// systems cut into pages. The bars and their systems are laid out in SheetContent.cpp and
// SheetSystems.cpp.
#include "SheetLayout.h"
#include "Tempo.h"

#include "HarpFinder.h"
#include "NumberText.h"

#include <cstdlib>

namespace qorvina::sheet {

int textColumns(const std::string &utf8)
{
    int n = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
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
