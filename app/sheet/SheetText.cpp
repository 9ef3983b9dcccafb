#include "SheetText.h"

#include <algorithm>

namespace qorvina::sheet {
namespace {

// A line of character cells, each holding one UTF-8 code point.
class CellLine {
public:
    void put(int column, const std::string &utf8)
    {
        if (column < 0)
            return;
        std::size_t i = 0;
        int c = column;
        while (i < utf8.size()) {
            std::size_t n = 1;
            while (i + n < utf8.size() && (static_cast<unsigned char>(utf8[i + n]) & 0xC0) == 0x80)
                ++n;
            if (cells_.size() <= static_cast<std::size_t>(c))
                cells_.resize(static_cast<std::size_t>(c) + 1, " ");
            cells_[static_cast<std::size_t>(c)] = utf8.substr(i, n);
            i += n;
            ++c;
        }
    }
    std::string text() const
    {
        std::size_t end = cells_.size();
        while (end > 0 && cells_[end - 1] == " ")
            --end;
        std::string s;
        for (std::size_t i = 0; i < end; ++i)
            s += cells_[i];
        return s;
    }

private:
    std::vector<std::string> cells_;
};

} // namespace

std::vector<std::string> systemTextLines(const SheetSystem &system)
{
    CellLine numbers;
    for (const SheetBar &bar : system.bars)
        numbers.put(bar.column, bar.label);

    std::vector<CellLine> rows(static_cast<std::size_t>(std::max(system.chordRows, 1)));
    for (CellLine &row : rows) {
        for (const SheetBar &bar : system.bars)
            row.put(bar.column, "|");
        row.put(system.width - 1, "|");
    }
    for (const SheetBar &bar : system.bars)
        if (!bar.restText.empty())
            rows[0].put(bar.column + 2, bar.restText);
    for (const PlacedText &t : system.notes)
        if (t.row >= 0 && static_cast<std::size_t>(t.row) < rows.size())
            rows[static_cast<std::size_t>(t.row)].put(t.column, t.text);

    std::vector<std::string> lines{numbers.text()};
    for (const CellLine &row : rows)
        lines.push_back(row.text());
    if (!system.words.empty()) {
        CellLine words;
        for (const PlacedText &t : system.words)
            words.put(t.column, t.text);
        lines.push_back(words.text());
    }
    return lines;
}

std::string renderText(const SheetLayout &layout)
{
    std::string out = layout.title + "\n" + layout.harpLine + "\n";
    for (const SheetSystem &system : layout.systems) {
        out += "\n";
        for (const std::string &line : systemTextLines(system))
            out += line + "\n";
    }
    out += "\nSymbols\n";
    for (const std::string &line : layout.legend)
        out += line + "\n";
    return out;
}

} // namespace qorvina::sheet
