// The MusicXML reader's parts and measures: the parts with their measures from a partwise
// or a timewise score, the divisions, transposition and length of each measure, and the
// order in which a player plays the measures (repeats, endings, da capo, dal segno, coda).
// Apart from the notes (MusicXmlImport.cpp), which are read measure by measure in this order.
#include "MusicXmlParts.h"

#include "NumberText.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <set>

namespace qorvina::import::musicxml {

double decimalOf(std::string_view text)
{
    const auto xmlBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && xmlBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && xmlBlank(text.back()))
        text.remove_suffix(1);
    return settings::decimalNumber(text).value_or(0.0);
}

namespace {

// ---- The measures, in the order a player plays them

// What the barlines and sounds of one measure say about the way through the score.
struct MeasureMarks {
    bool repeatForward = false;
    int repeatBackward = 0; ///< times the section is played; 0 for no repeat sign
    std::set<int> ending;   ///< the numbers of the ending this measure belongs to
    bool lastEnding = false; ///< of its run of endings, the last one
    bool segno = false, coda = false, toCoda = false, fine = false;
    bool daCapo = false, dalSegno = false;
};

std::set<int> endingNumbers(const char *text)
{
    std::set<int> numbers;
    for (const char *p = text; *p;) {
        if (*p >= '0' && *p <= '9') {
            char *end = nullptr;
            numbers.insert(static_cast<int>(std::strtol(p, &end, 10)));
            p = end;
        } else {
            ++p;
        }
    }
    return numbers;
}

void readSound(pugi::xml_node sound, MeasureMarks &m)
{
    m.segno |= !sound.attribute("segno").empty();
    m.coda |= !sound.attribute("coda").empty();
    m.toCoda |= !sound.attribute("tocoda").empty();
    m.fine |= !sound.attribute("fine").empty();
    m.daCapo |= std::strcmp(sound.attribute("dacapo").as_string(), "yes") == 0;
    m.dalSegno |= !sound.attribute("dalsegno").empty();
}

std::vector<MeasureMarks> readMarks(const std::vector<pugi::xml_node> &measures)
{
    std::vector<MeasureMarks> marks(measures.size());
    std::set<int> open; // the ending being read
    for (std::size_t i = 0; i < measures.size(); ++i) {
        MeasureMarks &m = marks[i];
        for (pugi::xml_node child : measures[i].children()) {
            if (std::strcmp(child.name(), "sound") == 0)
                readSound(child, m);
            if (std::strcmp(child.name(), "direction") == 0)
                for (pugi::xml_node sound : child.children("sound"))
                    readSound(sound, m);
            if (std::strcmp(child.name(), "barline") != 0)
                continue;
            const pugi::xml_node repeat = child.child("repeat");
            const std::string direction = repeat.attribute("direction").as_string();
            if (direction == "forward")
                m.repeatForward = true;
            else if (direction == "backward")
                m.repeatBackward = std::max(2, repeat.attribute("times").as_int(2));
            const pugi::xml_node ending = child.child("ending");
            const std::string type = ending.attribute("type").as_string();
            if (type == "start")
                open = endingNumbers(ending.attribute("number").as_string());
            if (!open.empty())
                m.ending = open;
            if (type == "stop" || type == "discontinue")
                open.clear();
        }
        if (!open.empty())
            m.ending = open;
    }
    // An ending is the last of its run when no other ending begins right after it.
    for (std::size_t i = 0; i < marks.size(); ++i) {
        if (marks[i].ending.empty())
            continue;
        std::size_t j = i;
        while (j + 1 < marks.size() && marks[j + 1].ending == marks[i].ending)
            ++j;
        const bool another = j + 1 < marks.size() && !marks[j + 1].ending.empty();
        for (std::size_t k = i; k <= j; ++k)
            marks[k].lastEnding = !another;
        i = j;
    }
    return marks;
}

std::optional<std::size_t> findMark(const std::vector<MeasureMarks> &marks, bool MeasureMarks::*mark)
{
    for (std::size_t i = 0; i < marks.size(); ++i)
        if (marks[i].*mark)
            return i;
    return std::nullopt;
}

// The measure indices in playing order: repeats taken as often as they say, the ending of
// each pass, a da capo or dal segno jump once (then no more repeats, the last endings, to the
// coda or to the fine).
std::vector<std::size_t> playingOrder(const std::vector<MeasureMarks> &marks)
{
    std::vector<std::size_t> order;
    std::size_t i = 0, repeatStart = 0;
    int pass = 1;
    bool jumped = false;
    const std::size_t most = marks.size() * 16 + 16;
    while (i < marks.size() && order.size() < most) {
        const MeasureMarks &m = marks[i];
        if (m.repeatForward && repeatStart != i && !jumped) {
            repeatStart = i;
            pass = 1;
        }
        const bool skip = !m.ending.empty() && (jumped ? !m.lastEnding : m.ending.count(pass) == 0);
        if (skip) {
            ++i;
            continue;
        }
        order.push_back(i);
        if (jumped && m.fine)
            break;
        if (jumped && m.toCoda) {
            const auto coda = findMark(marks, &MeasureMarks::coda);
            if (coda && *coda > i) {
                i = *coda;
                continue;
            }
        }
        if (m.repeatBackward && !jumped && pass < m.repeatBackward) {
            ++pass;
            i = repeatStart;
            continue;
        }
        if (m.repeatBackward)
            pass = 1, repeatStart = i + 1;
        if (!jumped && (m.daCapo || m.dalSegno)) {
            jumped = true;
            i = m.daCapo ? 0 : findMark(marks, &MeasureMarks::segno).value_or(0);
            continue;
        }
        ++i;
    }
    return order;
}

} // namespace

std::vector<std::size_t> measureOrder(const std::vector<pugi::xml_node> &measures)
{
    return playingOrder(readMarks(measures));
}

std::vector<PartInfo> readParts(pugi::xml_node score, bool timewise)
{
    std::vector<PartInfo> parts;
    for (pugi::xml_node sp : score.child("part-list").children("score-part")) {
        PartInfo p;
        p.id = sp.attribute("id").as_string();
        p.name = sp.child("part-name").text().as_string();
        const pugi::xml_node program = sp.child("midi-instrument").child("midi-program");
        if (program)
            p.program = std::clamp(program.text().as_int(1) - 1, 0, 127);
        parts.push_back(std::move(p));
    }
    auto partOf = [&parts](const char *id) -> PartInfo * {
        for (PartInfo &p : parts)
            if (p.id == id)
                return &p;
        return nullptr;
    };
    if (timewise) {
        for (pugi::xml_node measure : score.children("measure"))
            for (pugi::xml_node part : measure.children("part"))
                if (PartInfo *p = partOf(part.attribute("id").as_string()))
                    p->measures.push_back(part);
    } else {
        for (pugi::xml_node part : score.children("part"))
            if (PartInfo *p = partOf(part.attribute("id").as_string()))
                for (pugi::xml_node measure : part.children("measure"))
                    p->measures.push_back(measure);
    }
    parts.erase(std::remove_if(parts.begin(), parts.end(), [](const PartInfo &p) { return p.measures.empty(); }),
                parts.end());
    return parts;
}

int transposeOf(pugi::xml_node t)
{
    return t.child("chromatic").text().as_int(0) + 12 * t.child("octave-change").text().as_int(0);
}

// Reads the part's measures in file order for the state at each one's start and its length.
std::vector<MeasureState> measureStates(const PartInfo &part)
{
    std::vector<MeasureState> states;
    MeasureState now;
    for (pugi::xml_node measure : part.measures) {
        now.length = 0;
        MeasureState start = now;
        double at = 0, longest = 0;
        for (pugi::xml_node child : measure.children()) {
            const std::string name = child.name();
            if (name == "attributes") {
                if (const int d = child.child("divisions").text().as_int(0); d > 0)
                    now.divisions = d;
                if (child.child("transpose"))
                    now.transpose = transposeOf(child.child("transpose"));
                if (at == 0)
                    start.divisions = now.divisions, start.transpose = now.transpose;
            }
            const double ticks = decimalOf(child.child("duration").text().as_string()) * kDivision / now.divisions;
            if ((name == "note" && !child.child("chord") && !child.child("grace")) || name == "forward")
                at += ticks;
            else if (name == "backup")
                at = std::max(0.0, at - ticks);
            longest = std::max(longest, at);
        }
        start.length = longest;
        states.push_back(start);
    }
    return states;
}

} // namespace qorvina::import::musicxml
