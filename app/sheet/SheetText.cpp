#include "SheetText.h"

#include <algorithm>
#include <string>

namespace qorvina::sheet {
namespace {

// A line of character cells, each holding one code point; UTF-8 in, UTF-8 out. A line of
// plain ASCII (tab texts, bar lines, numbers: nearly every line) is kept as its bytes; the
// first other character turns it into code points.
class CellLine {
public:
    void put(int column, const std::string &utf8)
    {
        if (column < 0)
            return;
        const auto c = static_cast<std::size_t>(column);
        if (cells_.empty() && isAscii(utf8)) {
            if (bytes_.size() < c + utf8.size())
                bytes_.resize(c + utf8.size(), ' ');
            bytes_.replace(c, utf8.size(), utf8);
            return;
        }
        if (cells_.empty())
            cells_.assign(bytes_.begin(), bytes_.end());
        putCodePoints(c, utf8);
    }
    std::string text() const
    {
        if (cells_.empty()) {
            const std::size_t end = bytes_.find_last_not_of(' ');
            return end == std::string::npos ? std::string{} : bytes_.substr(0, end + 1);
        }
        std::size_t end = cells_.size();
        while (end > 0 && cells_[end - 1] == U' ')
            --end;
        std::string s;
        s.reserve(end);
        for (std::size_t i = 0; i < end; ++i)
            appendUtf8(s, cells_[i]);
        return s;
    }

private:
    static bool isAscii(const std::string &s)
    {
        for (const char ch : s)
            if (static_cast<unsigned char>(ch) >= 0x80)
                return false;
        return true;
    }
    void putCodePoints(std::size_t c, const std::string &utf8)
    {
        for (std::size_t i = 0; i < utf8.size();) {
            const auto lead = static_cast<unsigned char>(utf8[i]);
            const std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            char32_t cp = n == 1 ? lead : lead & (0x7F >> n);
            std::size_t k = 1;
            for (; k < n && i + k < utf8.size(); ++k)
                cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
            if (cells_.size() <= c)
                cells_.resize(c + 1, U' ');
            cells_[c++] = cp;
            i += k;
        }
    }
    static void appendUtf8(std::string &s, char32_t cp)
    {
        if (cp < 0x80) {
            s += static_cast<char>(cp);
        } else if (cp < 0x800) {
            s += static_cast<char>(0xC0 | (cp >> 6));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            s += static_cast<char>(0xE0 | (cp >> 12));
            s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            s += static_cast<char>(0xF0 | (cp >> 18));
            s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    std::string bytes_;     // while every character put was ASCII
    std::u32string cells_;  // from the first other one on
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
    std::vector<CellLine> words(static_cast<std::size_t>(std::max(system.wordRows, 0)));
    for (const PlacedText &t : system.words)
        if (t.row >= 0 && static_cast<std::size_t>(t.row) < words.size())
            words[static_cast<std::size_t>(t.row)].put(t.column, t.text);
    for (const CellLine &line : words)
        lines.push_back(line.text());
    return lines;
}

std::string renderText(const SheetLayout &layout)
{
    std::string out = layout.title + "\n" + layout.harpLine + "\n";
    for (const SheetSystem &system : layout.systems) {
        out += '\n';
        for (const std::string &line : systemTextLines(system)) {
            out += line;
            out += '\n';
        }
    }
    out += "\nSymbols\n";
    for (const std::string &line : layout.legend) {
        out += line;
        out += '\n';
    }
    return out;
}

} // namespace qorvina::sheet
