#include "TextDecoding.h"

#include <cstdint>

namespace qorvina::midifile {
namespace {

// Length of the UTF-8 text at s: n when all n bytes are UTF-8, or, when the text was cut,
// the start of a last character that the end cuts short; -1 when the bytes are not UTF-8.
long utf8Length(const unsigned char *s, std::size_t n, TextEnd end)
{
    std::size_t i = 0;
    while (i < n) {
        const unsigned c = s[i];
        std::size_t len = 1;
        uint32_t cp = c, least = 0;
        if (c < 0x80) {
            ++i;
            continue;
        }
        if (c >= 0xC2 && c <= 0xDF)
            len = 2, cp = c & 0x1F, least = 0x80;
        else if (c >= 0xE0 && c <= 0xEF)
            len = 3, cp = c & 0x0F, least = 0x800;
        else if (c >= 0xF0 && c <= 0xF4)
            len = 4, cp = c & 0x07, least = 0x10000;
        else
            return -1;
        std::size_t k = 1;
        for (; k < len && i + k < n; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                return -1;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        if (k < len)
            return end == TextEnd::Cut ? static_cast<long>(i) : -1;
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return -1;
        i += len;
    }
    return static_cast<long>(n);
}

void appendUtf8(std::string &out, uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

std::string decodeText(const char *text, std::size_t n, TextEnd end)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(text);
    const long valid = utf8Length(bytes, n, end);
    if (valid >= 0)
        return std::string(text, static_cast<std::size_t>(valid));
    // 0x80..0x9F of Windows-1252; the other bytes are Latin-1.
    static constexpr uint16_t k1252[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned c = bytes[i];
        appendUtf8(out, c >= 0x80 && c < 0xA0 ? k1252[c - 0x80] : c);
    }
    return out;
}

} // namespace qorvina::midifile
