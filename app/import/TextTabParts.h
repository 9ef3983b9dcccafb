// The pieces of the text tab reader that its files share: the character and line helpers,
// the readers of the sheet's heading lines (key, title, tempo, bar numbers) and the reader of
// one tab line. Private to the import library; TextTab.h is its face.
#pragma once

#include "SmfWriter.h"
#include "TextTabTypes.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qorvina::import::texttab {

// ---- Characters and lines

inline bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\v'; }
inline bool isDigit(char c) { return c >= '0' && c <= '9'; }
char lower(char c);
std::string lowerText(std::string_view s);
std::string_view trim(std::string_view s);
/// Column (from 1) of byte offset in line, counting characters rather than bytes.
int columnOf(std::string_view line, std::size_t offset);
inline bool startsWith(std::string_view s, std::size_t at, std::string_view prefix)
{
    return s.substr(at, prefix.size()) == prefix;
}
inline std::size_t skipSpaces(std::string_view s, std::size_t at)
{
    while (at < s.size() && isSpace(s[at]))
        ++at;
    return at;
}

// ---- Key, title and tempo lines (TextTabHeadings.cpp)

// What a key line names: the hole 1 blow key, and on the sheet's harp line the tuning written
// after the octave tag ("C Harp (+0va) Country, 1st position"), with its offset in the line.
struct KeyLine {
    int lowKey = 60;
    std::string_view tuning;
    std::size_t tuningAt = 0;
};

/// The key line's harp ("Key: G", "Harp: Low D", "G harp", the sheet's "C Harp (+0va), 1st
/// position"); nothing for any other line.
std::optional<KeyLine> keyLine(std::string_view line);
/// "Tempo 100 BPM" anywhere on a line of text: beats a minute.
std::optional<int> tempoOf(std::string_view line);
/// "Title: ..." : the title.
std::optional<std::string> titleLine(std::string_view line);
/// The sheet's bar numbers above a tab line: numbers and a metre ("1 3/4   2   3").
bool barNumberLine(std::string_view line);
/// The sheet's metre on its first numbers line ("1 3/4"): the song's, when it has none yet.
void readMetre(std::string_view line, ImportSong &song);

// ---- Tab lines (TextTabLine.cpp)

// One thing a tab line holds: a note or chord, a rest, or a repeat mark.
struct Element {
    enum Kind { Note, Rest, RepeatStart, RepeatEnd } kind = Note;
    std::vector<int> keys;
    double beats = 1;
    int column = 0;
    std::string syllable;

    static Element of(Kind kind)
    {
        Element e;
        e.kind = kind;
        return e;
    }
};

/// What one line read as tab gave.
struct TabLine {
    std::vector<Element> elements;
    std::vector<TabProblem> problems;
    int tokens = 0;      ///< items that are not bar lines
    int readTokens = 0;  ///< of them, the ones read
};
/// Reads one line (lineNumber from 1, for the problems) as tab for harp.
TabLine readTabLine(std::string_view line, int lineNumber, TabNotation notation, const TabHarp &harp);
// The notation a text is in, from how its holes are marked: a '+' after a hole says "4+ 4";
// a D after a hole the letters; a '+' before holes with no '-' before any says that plain
// numbers are draws (this program's sheet); anything else reads plain numbers as blows.
TabNotation guessNotation(std::string_view text);

} // namespace qorvina::import::texttab
