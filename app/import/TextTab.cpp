// The text tab reader's walk over the lines: which line is a heading, a tab line or its words,
// the syllables set under the notes, and the song built of it all. The heading and tab line
// readers are in TextTabHeadings.cpp and TextTabLine.cpp.
#include "TextTab.h"

#include "TextTabParts.h"

#include "HarpModel.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace qorvina::import {
using namespace texttab;
namespace {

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
bool isTabLine(const TabLine &r) { return r.readTokens > 0 && r.readTokens * 2 >= r.tokens; }

} // namespace

// A tab is read in the notations the program writes, by their names: a sheet written in one
// reads back in it.
static_assert(static_cast<int>(TabNotation::Signs) - static_cast<int>(TabNotation::Classic) ==
                  static_cast<int>(harp::TabNotation::Signs) &&
              static_cast<int>(TabNotation::DrawPlain) - static_cast<int>(TabNotation::Classic) ==
                  static_cast<int>(harp::TabNotation::DrawPlain) &&
              static_cast<int>(TabNotation::Letters) - static_cast<int>(TabNotation::Classic) ==
                  static_cast<int>(harp::TabNotation::Letters) &&
              static_cast<int>(TabNotation::BBends) - static_cast<int>(TabNotation::Classic) ==
                  static_cast<int>(harp::TabNotation::BBends) &&
              harp::kTabNotationCount == 5);

const char *tabNotationName(TabNotation notation)
{
    const int written = static_cast<int>(notation) - static_cast<int>(TabNotation::Classic);
    return written >= 0 && written < harp::kTabNotationCount ? harp::tabNotationNames[written] : "auto";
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
        TabLine reader = readTabLine(readable, static_cast<int>(n + 1), reading.notation, harp);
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
