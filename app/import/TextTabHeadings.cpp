// The readers of a text tab's heading lines: the harp's key and tuning, the title, the tempo
// and the sheet's bar numbers with its metre, and the character helpers they and the tab
// line reader share. Apart from TextTab.cpp, which walks the lines and builds the song.
#include "TextTabParts.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace qorvina::import::texttab {

char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

std::string lowerText(std::string_view s)
{
    std::string out(s);
    for (char &c : out)
        c = lower(c);
    return out;
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && (isSpace(s.front()) || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (isSpace(s.back()) || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Column (from 1) of byte offset in line, counting characters rather than bytes.
int columnOf(std::string_view line, std::size_t offset)
{
    int column = 1;
    for (std::size_t i = 0; i < offset && i < line.size(); ++i)
        if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80)
            ++column;
    return column;
}

namespace {

// ---- Key, title and tempo lines

// ---- Key, title and tempo lines

// The harp key named at s[at] ("G", "Bb", "F#"): semitones against a C harp, -5 (G) to
// +6 (F#), as harps are pitched; the length read, 0 when no key name stands there.
std::size_t readKeyName(std::string_view s, std::size_t at, int &offset)
{
    static constexpr int kPitch[7] = {9, 11, 0, 2, 4, 5, 7}; // A..G
    if (at >= s.size())
        return 0;
    const char letter = lower(s[at]);
    if (letter < 'a' || letter > 'g')
        return 0;
    int pitch = kPitch[letter - 'a'];
    std::size_t n = 1;
    if (at + 1 < s.size() && (s[at + 1] == '#' || s[at + 1] == 'b')) {
        pitch += s[at + 1] == '#' ? 1 : -1;
        n = 2;
    }
    // The name must end there: "Db harp", not "Dbx".
    if (at + n < s.size() && std::isalnum(static_cast<unsigned char>(s[at + n])))
        return 0;
    offset = ((pitch + 5) % 12 + 12) % 12 - 5;
    return n;
}

// "low " or "high ": the harp an octave below or above its usual pitch.
std::size_t readOctaveWord(std::string_view lowered, std::size_t at, int &octave)
{
    if (startsWith(lowered, at, "low ")) {
        octave = -12;
        return skipSpaces(lowered, at + 4);
    }
    if (startsWith(lowered, at, "high ")) {
        octave = 12;
        return skipSpaces(lowered, at + 5);
    }
    return at;
}

// The tuning's name after the sheet's octave tag at line[at]: up to the position's comma or the
// blanks before the tempo.
void readTuningName(std::string_view line, std::size_t at, KeyLine &key)
{
    const std::size_t close = line.find(')', at);
    if (close == std::string_view::npos)
        return;
    const std::size_t start = skipSpaces(line, close + 1);
    const std::size_t end = std::min({line.find(',', start), line.find("  ", start), line.size()});
    key.tuning = trim(line.substr(start, end - start));
    key.tuningAt = start;
}

} // namespace

// The key line's harp ("Key: G", "Harp: Low D", "G harp", the sheet's "C Harp (+0va), 1st
// position"); nothing for any other line.
std::optional<KeyLine> keyLine(std::string_view line)
{
    const std::string lowered = lowerText(line);
    const std::string_view s = lowered;
    int octave = 0, offset = 0;
    for (std::string_view word : {"key", "harp"}) {
        if (!startsWith(s, 0, word))
            continue;
        std::size_t at = skipSpaces(s, word.size());
        if (at < s.size() && (s[at] == ':' || s[at] == '='))
            at = skipSpaces(s, at + 1);
        at = readOctaveWord(s, at, octave);
        if (at < s.size() && readKeyName(line, at, offset) > 0)
            return KeyLine{60 + offset + octave, {}, 0};
        return std::nullopt;
    }
    std::size_t at = readOctaveWord(s, 0, octave);
    const std::size_t n = readKeyName(line, at, offset);
    if (n == 0)
        return std::nullopt;
    at = skipSpaces(s, at + n);
    if (!startsWith(s, at, "harp"))
        return std::nullopt;
    at = skipSpaces(s, at + 4);
    // The sheet's octave tag: "(+1va)".
    KeyLine key;
    if (startsWith(s, at, "(+") || startsWith(s, at, "(-")) {
        const int sign = s[at + 1] == '+' ? 1 : -1;
        if (at + 2 < s.size() && isDigit(s[at + 2]))
            octave += sign * 12 * (s[at + 2] - '0');
        readTuningName(line, at, key);
    }
    key.lowKey = 60 + offset + octave;
    return key;
}

// "Tempo 100 BPM" anywhere on a line of text: beats a minute.
std::optional<int> tempoOf(std::string_view line)
{
    const std::string lowered = lowerText(line);
    const std::size_t at = lowered.find("tempo");
    if (at == std::string::npos)
        return std::nullopt;
    std::size_t i = skipSpaces(lowered, at + 5);
    if (i < lowered.size() && (lowered[i] == ':' || lowered[i] == '='))
        i = skipSpaces(lowered, i + 1);
    int bpm = 0;
    while (i < lowered.size() && isDigit(lowered[i]) && bpm < 1000)
        bpm = bpm * 10 + (lowered[i++] - '0');
    if (bpm < 10 || bpm > 500)
        return std::nullopt;
    return bpm;
}

std::optional<std::string> titleLine(std::string_view line)
{
    const std::string lowered = lowerText(line.substr(0, 6));
    if (lowered != "title:")
        return std::nullopt;
    return std::string(trim(line.substr(6)));
}

// The sheet's bar numbers above a tab line: numbers and a metre ("1 3/4   2   3").
bool barNumberLine(std::string_view line)
{
    bool any = false;
    for (char c : line) {
        if (isDigit(c))
            any = true;
        else if (!isSpace(c) && c != '/' && c != '\r')
            return false;
    }
    return any;
}

// The sheet's metre on its first numbers line ("1 3/4"): the song's, when it has none yet.
void readMetre(std::string_view line, ImportSong &song)
{
    const std::size_t slash = line.find('/');
    if (slash == std::string_view::npos || slash == 0 || !song.metres.empty())
        return;
    std::size_t start = slash;
    while (start > 0 && isDigit(line[start - 1]))
        --start;
    const int beats = std::atoi(std::string(line.substr(start, slash - start)).c_str());
    const int unit = std::atoi(std::string(line.substr(slash + 1)).c_str());
    if (beats > 0 && beats < 64 && unit > 0 && unit <= 64 && (unit & (unit - 1)) == 0)
        song.metres.push_back({0, beats, unit});
}

} // namespace qorvina::import::texttab
