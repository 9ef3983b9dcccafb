// The reader of one tab line: notes and chords in any of the usual notations, their lengths,
// rests and repeat marks, and the notation a whole text is written in. Apart from the heading
// lines and from the song built of the lines (TextTab.cpp).
#include "TextTabParts.h"

#include <algorithm>
#include <cctype>

namespace qorvina::import::texttab {
namespace {

class LineReader {
public:
    LineReader(std::string_view line, int lineNumber, TabNotation notation, const TabHarp &harp)
        : line_(line), lineNumber_(lineNumber), notation_(notation), harp_(harp)
    {
    }

    void read()
    {
        std::size_t at = 0;
        while ((at = skipSpaces(line_, at)) < line_.size())
            at = readItem(at);
    }
    std::vector<Element> elements;
    std::vector<TabProblem> problems;
    int tokens = 0;      ///< items that are not bar lines
    int readTokens = 0;  ///< of them, the ones read

private:
    std::size_t readItem(std::size_t at)
    {
        const char c = line_[at];
        if (c == '|' || c == ':') {
            if (startsWith(line_, at, "|:"))
                elements.push_back(Element::of(Element::RepeatStart));
            else if (startsWith(line_, at, ":|"))
                elements.push_back(Element::of(Element::RepeatEnd));
            else if (c == ':')
                return fail(at, at + 1);
            return at + (startsWith(line_, at, "|:") || startsWith(line_, at, ":|") ? 2 : 1);
        }
        ++tokens;
        if (c == '(' || c == '[' || (c == '<' && chordEnd(at) != 0))
            return readChord(at);
        std::size_t end = at;
        while (end < line_.size() && !isSpace(line_[end]) && line_[end] != '|' && line_[end] != '(' &&
               line_[end] != '[' && !startsWith(line_, end, ":|"))
            ++end;
        readToken(at, end);
        return end;
    }

    // Where the chord opened at `at` closes (one past it); 0 when it does not on this line.
    std::size_t chordEnd(std::size_t at) const
    {
        const char open = line_[at];
        const char close = open == '(' ? ')' : open == '[' ? ']' : '>';
        const std::size_t end = line_.find(close, at + 1);
        if (end == std::string_view::npos)
            return 0;
        if (open == '<') // an arrow "<4" unless the brackets hold only holes
            for (std::size_t i = at + 1; i < end; ++i)
                if (!isDigit(line_[i]) && !isSpace(line_[i]) && line_[i] != '+' && line_[i] != '-')
                    return 0;
        return end + 1;
    }

    // The sheet's note that the harp cannot play, its pitch and octave from middle C in
    // brackets ("[C#+1]", "[Bb-1]"): its key, or nothing for any other text.
    std::optional<int> offHarpNote(std::string_view text) const
    {
        static constexpr int kPitch[7] = {9, 11, 0, 2, 4, 5, 7}; // A..G
        if (text.size() < 3 || text[0] < 'A' || text[0] > 'G')
            return std::nullopt;
        int pitch = kPitch[text[0] - 'A'];
        std::size_t i = 1;
        if (text[i] == '#' || text[i] == 'b')
            pitch += text[i++] == '#' ? 1 : -1;
        if (i + 2 != text.size() || (text[i] != '+' && text[i] != '-') || !isDigit(text[i + 1]))
            return std::nullopt;
        const int octave = (text[i] == '+' ? 1 : -1) * (text[i + 1] - '0');
        const int key = (octave + 5) * 12 + pitch;
        if (key < 0 || key > 127)
            return std::nullopt;
        return key;
    }

    std::size_t readChord(std::size_t at)
    {
        const std::size_t end = chordEnd(at);
        if (end == 0)
            return fail(at, line_.size());
        Element chord = Element::of(Element::Note);
        chord.column = columnOf(line_, at);
        const std::optional<int> offHarp =
            line_[at] == '[' ? offHarpNote(line_.substr(at + 1, end - at - 2)) : std::nullopt;
        if (offHarp) {
            chord.keys.push_back(*offHarp);
            return addChord(chord, end);
        }
        std::size_t i = at + 1;
        while (i < end - 1) {
            if (isSpace(line_[i]) || line_[i] == ',') {
                ++i;
                continue;
            }
            std::size_t next = i;
            const std::optional<int> key = readNote(next, end - 1);
            if (!key)
                return fail(at, end);
            chord.keys.push_back(*key);
            i = next;
        }
        if (chord.keys.empty())
            return fail(at, end);
        return addChord(chord, end);
    }

    // Takes the length marks after a chord that closed before end; where reading goes on.
    std::size_t addChord(Element &chord, std::size_t end)
    {
        readLength(end, line_.size(), chord.beats);
        elements.push_back(chord);
        ++readTokens;
        return end;
    }

    void readToken(std::size_t at, std::size_t end)
    {
        const std::string_view token = line_.substr(at, end - at);
        if (token == "-" || token == "_") {
            // Held on after a note, else a rest.
            if (!elements.empty() && elements.back().kind == Element::Note && token == "-")
                elements.back().beats += 1;
            else if (!elements.empty() && elements.back().kind != Element::RepeatStart && token == "_")
                elements.back().beats += 1;
            else
                elements.push_back(Element::of(Element::Rest));
            ++readTokens;
            return;
        }
        if (token == "x" || token == "X") {
            elements.push_back(Element::of(Element::Rest));
            ++readTokens;
            return;
        }
        std::size_t i = at;
        bool any = false;
        const std::size_t before = elements.size();
        while (i < end) {
            Element note = Element::of(Element::Note);
            note.column = columnOf(line_, i);
            const std::size_t start = i;
            // Notes run together only when each says its direction ("-4-4+5"): "+11" is no
            // hole 1 followed by another.
            const std::optional<int> key =
                any && isDigit(line_[i]) ? std::nullopt : readNote(i, end);
            if (!key) {
                // A token read in part is wrong as a whole ("+11", "4x").
                elements.resize(before);
                fail(any ? at : start, end);
                return;
            }
            note.keys.push_back(*key);
            readLength(i, end, note.beats);
            elements.push_back(note);
            any = true;
        }
        if (any)
            ++readTokens;
    }

    // Length marks after a note: '.' halves it, '-' (not starting the next draw) and '_'
    // hold it a beat more, '~' (vibrato) changes nothing.
    void readLength(std::size_t &i, std::size_t end, double &beats) const
    {
        while (i < end) {
            const char c = line_[i];
            if (c == '.')
                beats /= 2;
            else if (c == '_' || (c == '-' && !(i + 1 < end && isDigit(line_[i + 1]))))
                beats += 1;
            else if (c != '~')
                return;
            ++i;
        }
    }

    enum class Direction { Unsaid, Blow, Draw };

    Direction readPrefix(std::size_t &i, std::size_t end) const
    {
        if (i >= end)
            return Direction::Unsaid;
        const char c = line_[i];
        if (c == '+' || c == '^' || c == '>') {
            ++i;
            return Direction::Blow;
        }
        if (c == '-' || c == '<' || (c == 'v' && i + 1 < end && isDigit(line_[i + 1]))) {
            ++i;
            return Direction::Draw;
        }
        if (startsWith(line_, i, "\u2191")) { // ↑
            i += 3;
            return Direction::Blow;
        }
        if (startsWith(line_, i, "\u2193")) { // ↓
            i += 3;
            return Direction::Draw;
        }
        return Direction::Unsaid;
    }

    // Letters after the hole: "B"/"D" (any notation), "b"/"d" in the letter notation, the
    // '+' of "4+", and the arrows written after the hole.
    Direction readSuffix(std::size_t &i, std::size_t end) const
    {
        if (i >= end)
            return Direction::Unsaid;
        const char c = line_[i];
        const bool letters = notation_ == TabNotation::Letters;
        if (c == 'B' || (letters && c == 'b' && !startsWith(line_, i, "bb"))) {
            ++i;
            return Direction::Blow;
        }
        if (c == 'D' || c == 'd') {
            ++i;
            return Direction::Draw;
        }
        if (c == '+' || c == '^') {
            ++i;
            return Direction::Blow;
        }
        if (c == 'v') {
            ++i;
            return Direction::Draw;
        }
        return Direction::Unsaid;
    }

    // An overblow or overdraw mark: o, ob, od (any case), ° or #.
    bool readOver(std::size_t &i, std::size_t end) const
    {
        if (i >= end)
            return false;
        if (startsWith(line_, i, "\u00B0")) {
            i += 2;
            return true;
        }
        const char c = lower(line_[i]);
        if (c == '#') {
            ++i;
            return true;
        }
        if (c != 'o')
            return false;
        ++i;
        if (i < end && (lower(line_[i]) == 'b' || lower(line_[i]) == 'd'))
            ++i;
        return true;
    }

    int readBends(std::size_t &i, std::size_t end) const
    {
        int bends = 0;
        while (i < end) {
            if (line_[i] == '\'' || line_[i] == '/' || line_[i] == 'b') {
                ++i;
            } else if (startsWith(line_, i, "\u2019")) { // ’ as typed by word processors
                i += 3;
            } else {
                break;
            }
            ++bends;
        }
        return bends;
    }

    // One note from line_[i, end): its MIDI key, i moved past it; nothing when none is there.
    std::optional<int> readNote(std::size_t &i, std::size_t end) const
    {
        Direction direction = readPrefix(i, end);
        if (i >= end || !isDigit(line_[i]) || line_[i] == '0')
            return std::nullopt;
        int hole = line_[i] - '0';
        ++i;
        if (hole == 1 && i < end && line_[i] == '0') {
            hole = 10;
            ++i;
        }
        // "-4+5" is two notes: a direction said before the hole is not said again after it.
        if (direction == Direction::Unsaid)
            direction = readSuffix(i, end);
        const bool over = readOver(i, end);
        const int bends = over ? 0 : readBends(i, end);
        if (i < end && std::isalnum(static_cast<unsigned char>(line_[i])) && !isDigit(line_[i]))
            return std::nullopt; // "4x", "4q": no note of any notation
        const int blow = harp_.blow[static_cast<std::size_t>(hole - 1)];
        const int draw = harp_.draw[static_cast<std::size_t>(hole - 1)];
        const int higher = std::max(blow, draw);
        if (over)
            return harp_.lowKey + higher + 1;
        if (direction == Direction::Unsaid) {
            // A bend is played on the higher reed whatever the plain number means, but where
            // a blow is marked after the hole a valved hole's blow bend is too ("8+'"), so
            // one without the mark is its draw reed's ("8'").
            const bool drawnBend = notation_ == TabNotation::DrawPlain && harp_.valved[std::size_t(hole - 1)];
            if (bends > 0 && !drawnBend)
                return harp_.lowKey + higher - bends;
            direction = notation_ == TabNotation::Classic || notation_ == TabNotation::DrawPlain
                            ? Direction::Draw
                            : Direction::Blow;
        }
        return harp_.lowKey + (direction == Direction::Blow ? blow : draw) - bends;
    }

    std::size_t fail(std::size_t at, std::size_t end)
    {
        problems.push_back({lineNumber_, columnOf(line_, at), std::string(line_.substr(at, end - at))});
        return std::max(end, at + 1);
    }

    std::string_view line_;
    int lineNumber_;
    TabNotation notation_;
    const TabHarp &harp_;
};

} // namespace

TabLine readTabLine(std::string_view line, int lineNumber, TabNotation notation, const TabHarp &harp)
{
    LineReader reader(line, lineNumber, notation, harp);
    reader.read();
    return {std::move(reader.elements), std::move(reader.problems), reader.tokens, reader.readTokens};
}

// ---- Notation

// The notation a text is in, from how its holes are marked: a '+' after a hole says "4+ 4";
// a D after a hole the letters; a '+' before holes with no '-' before any says that plain
// numbers are draws (this program's sheet); anything else reads plain numbers as blows.
TabNotation guessNotation(std::string_view text)
{
    int plusBefore = 0, minusBefore = 0, plusAfter = 0, letterD = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!isDigit(text[i]) || text[i] == '0')
            continue;
        const char before = i > 0 ? text[i - 1] : ' ';
        const char after = i + 1 < text.size() ? text[i + 1] : ' ';
        const bool startsToken = i == 0 || isSpace(text[i - 1]) || text[i - 1] == '\n' ||
                                 text[i - 1] == '|' || text[i - 1] == '(' || text[i - 1] == '[';
        // The sheet's off-harp notes ("[C#+1]") sign an octave, not a breath.
        const bool pitchTag =
            i >= 2 && (std::isalpha(static_cast<unsigned char>(text[i - 2])) || text[i - 2] == '#');
        plusBefore += before == '+' && !pitchTag;
        minusBefore += before == '-' && !pitchTag && (i < 2 || !isDigit(text[i - 2]));
        plusAfter += after == '+' && (startsToken || before == '0');
        letterD += (after == 'D' || after == 'd') && (startsToken || before == '1');
    }
    // The sheet's legend says that a plain number is drawn; the blows say whether in the
    // classic notation or with the blow marked after the hole.
    if (text.find("\n4       draw hole 4") != std::string_view::npos)
        return plusAfter > 0 && plusAfter >= plusBefore ? TabNotation::DrawPlain : TabNotation::Classic;
    if (letterD > 0 && plusAfter == 0 && minusBefore == 0)
        return TabNotation::Letters;
    if (plusAfter > 0 && plusAfter >= plusBefore)
        return TabNotation::DrawPlain;
    if (plusBefore > 0 && minusBefore == 0)
        return TabNotation::Classic;
    return TabNotation::Signs;
}

} // namespace qorvina::import::texttab
