#include "TextTab.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace qorvina::import {
namespace {

// ---- Characters and lines

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\v'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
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

bool startsWith(std::string_view s, std::size_t at, std::string_view prefix)
{
    return s.substr(at, prefix.size()) == prefix;
}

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

std::size_t skipSpaces(std::string_view s, std::size_t at)
{
    while (at < s.size() && isSpace(s[at]))
        ++at;
    return at;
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

// What a key line names: the hole 1 blow key, and on the sheet's harp line the tuning written
// after the octave tag ("C Harp (+0va) Country, 1st position"), with its offset in the line.
struct KeyLine {
    int lowKey = 60;
    std::string_view tuning;
    std::size_t tuningAt = 0;
};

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

// ---- Tab lines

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

// ---- Words

struct Syllable {
    int column;
    std::string text;
};

std::vector<Syllable> syllablesOf(std::string_view line)
{
    std::vector<Syllable> out;
    std::size_t i = 0;
    while ((i = skipSpaces(line, i)) < line.size()) {
        if (line[i] == '\r') { // a stray carriage return ends no syllable and starts none
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < line.size() && !isSpace(line[end]) && line[end] != '\r')
            ++end;
        // "Su-san-na": one syllable per part, the hyphen kept on those that go on.
        std::size_t start = i;
        for (std::size_t k = i; k < end; ++k) {
            if (line[k] == '-' && k > start && k + 1 < end) {
                out.push_back({columnOf(line, start), std::string(line.substr(start, k + 1 - start))});
                start = k + 1;
            }
        }
        if (end > start)
            out.push_back({columnOf(line, start), std::string(line.substr(start, end - start))});
        i = end;
    }
    return out;
}

// Gives the notes of one tab line their syllables: by column when each syllable stands under
// a note (the sheet's text), else one after the other.
void attachWords(std::vector<Element> &line, std::string_view words)
{
    const std::vector<Syllable> syllables = syllablesOf(words);
    std::vector<Element *> notes;
    for (Element &e : line)
        if (e.kind == Element::Note)
            notes.push_back(&e);
    const bool aligned = std::all_of(syllables.begin(), syllables.end(), [&](const Syllable &s) {
        return std::any_of(notes.begin(), notes.end(), [&](const Element *n) { return n->column == s.column; });
    });
    std::size_t next = 0;
    for (const Syllable &s : syllables) {
        if (aligned) {
            for (Element *n : notes)
                if (n->column == s.column)
                    n->syllable = s.text;
        } else if (next < notes.size()) {
            notes[next++]->syllable = s.text;
        }
    }
}

// ---- The song

class SongBuilder {
public:
    explicit SongBuilder(ImportSong &song) : song_(song)
    {
        song_.parts.push_back({"Harmonica", 22, {}, {}});
    }
    void add(const std::vector<Element> &elements, bool endsPhrase)
    {
        for (const Element &e : elements) {
            if (e.kind == Element::RepeatStart) {
                repeatFrom_ = played_.size();
            } else if (e.kind == Element::RepeatEnd) {
                std::vector<Element> again(played_.begin() + static_cast<long>(repeatFrom_), played_.end());
                for (Element &a : again) {
                    a.syllable.clear();
                    play(a);
                }
                repeatFrom_ = played_.size();
            } else {
                play(e);
            }
        }
        if (endsPhrase && !song_.parts[0].words.empty() && song_.parts[0].words.back().tick >= lineStart_)
            song_.parts[0].words.back().text += '\r';
        if (endsPhrase)
            play(Element::of(Element::Rest));
        lineStart_ = tick_;
    }
    int noteCount() const { return static_cast<int>(song_.parts[0].notes.size()); }

private:
    void play(const Element &e)
    {
        const auto length = static_cast<int32_t>(std::lround(e.beats * song_.division));
        if (e.kind == Element::Note) {
            for (int key : e.keys)
                song_.parts[0].notes.push_back({tick_, std::max(length - 1, 1), key, 90});
            if (!e.syllable.empty())
                song_.parts[0].words.push_back({tick_, e.syllable});
        }
        played_.push_back(e);
        tick_ += std::max(length, 1);
    }

    ImportSong &song_;
    std::vector<Element> played_;
    std::size_t repeatFrom_ = 0;
    int32_t tick_ = 0;
    int32_t lineStart_ = 0;
};

std::vector<std::string_view> splitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        lines.push_back(text.substr(start, end - start));
        if (end == text.size())
            break;
        start = end + 1;
    }
    if (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

// The sheet's "3 bars rest" and "held 2 bars" are no notes.
std::string withoutBarTexts(std::string_view line)
{
    std::string s(line);
    for (const char *phrase : {" bars rest", " bar rest"}) {
        for (std::size_t at; (at = s.find(phrase)) != std::string::npos;) {
            std::size_t from = at;
            while (from > 0 && isDigit(s[from - 1]))
                --from;
            s.replace(from, at + std::string_view(phrase).size() - from,
                      at + std::string_view(phrase).size() - from, ' ');
        }
    }
    for (std::size_t at; (at = s.find("held ")) != std::string::npos;) {
        std::size_t to = at + 5;
        while (to < s.size() && s[to] != '|')
            ++to;
        s.replace(at, to - at, to - at, ' ');
    }
    return s;
}

// Whether a line read as tab is one: some notes, and more read than not.
bool isTabLine(const LineReader &r) { return r.readTokens > 0 && r.readTokens * 2 >= r.tokens; }

} // namespace

const char *tabNotationName(TabNotation notation)
{
    switch (notation) {
    case TabNotation::Classic: return "classic";
    case TabNotation::Signs: return "signs";
    case TabNotation::DrawPlain: return "draw-plain";
    case TabNotation::Letters: return "letters";
    case TabNotation::BBends: return "b-bends";
    default: return "auto";
    }
}

bool tabNotationFromName(std::string_view name, TabNotation &notation)
{
    for (TabNotation n : {TabNotation::Auto, TabNotation::Classic, TabNotation::Signs,
                          TabNotation::DrawPlain, TabNotation::Letters, TabNotation::BBends})
        if (name == tabNotationName(n)) {
            notation = n;
            return true;
        }
    return false;
}

TabReading readTextTab(std::string_view text, const TabHarp &givenHarp, TabNotation notation)
{
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    TabReading reading;
    reading.notation = notation == TabNotation::Auto ? guessNotation(text) : notation;
    reading.song.tempos.push_back({0, 500000});
    TabHarp harp = givenHarp;
    SongBuilder builder(reading.song);
    const std::vector<std::string_view> lines = splitLines(text);
    std::vector<Element> pending; // the last tab line, until its words line is known
    bool havePending = false, anyTab = false;
    auto flush = [&] {
        if (havePending)
            builder.add(pending, true);
        pending.clear();
        havePending = false;
    };
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string_view line = trim(lines[n]);
        if (line == "Symbols")
            break; // the sheet's legend
        if (line.empty())
            continue;
        if (const auto key = keyLine(line)) {
            flush();
            harp.lowKey = key->lowKey;
            // A tuning the reader is not told of keeps the reeds it had, and is listed.
            if (!key->tuning.empty() && !(harp.tuningNamed && harp.tuningNamed(key->tuning, harp)))
                reading.problems.push_back({static_cast<int>(n + 1), columnOf(line, key->tuningAt),
                                            std::string(key->tuning)});
            if (const auto bpm = tempoOf(line))
                reading.song.tempos[0].microsPerQuarter = 60000000 / *bpm;
            continue;
        }
        if (const auto title = titleLine(line)) {
            reading.song.title = *title;
            continue;
        }
        if (barNumberLine(line) && n + 1 < lines.size() && trim(lines[n + 1]).substr(0, 1) == "|") {
            readMetre(line, reading.song);
            continue;
        }
        const std::string readable = withoutBarTexts(lines[n]);
        LineReader reader(readable, static_cast<int>(n + 1), reading.notation, harp);
        reader.read();
        if (isTabLine(reader)) {
            flush();
            pending = std::move(reader.elements);
            havePending = true;
            anyTab = true;
            reading.problems.insert(reading.problems.end(), reader.problems.begin(), reader.problems.end());
        } else if (havePending) {
            attachWords(pending, lines[n]);
            flush();
        } else if (const auto bpm = tempoOf(line)) {
            reading.song.tempos[0].microsPerQuarter = 60000000 / *bpm;
        } else if (!anyTab && reading.song.title.empty()) {
            reading.song.title = std::string(line);
        }
    }
    flush();
    reading.noteCount = builder.noteCount();
    return reading;
}

std::string describeProblems(const std::vector<TabProblem> &problems, std::size_t most)
{
    std::string text;
    for (std::size_t i = 0; i < problems.size() && i < most; ++i) {
        const TabProblem &p = problems[i];
        text += "line " + std::to_string(p.line) + ", column " + std::to_string(p.column) + ": '" +
                p.text + "'\n";
    }
    if (problems.size() > most)
        text += "... and " + std::to_string(problems.size() - most) + " more\n";
    return text;
}

} // namespace qorvina::import
