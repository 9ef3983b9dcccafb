#include "MusicXmlImport.h"

#include "NumberText.h"

#include <pugixml.hpp>
#include <zip.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace qorvina::import {
namespace {

// A decimal of the score ("72.5", "0.5"), 0 when there is none: read without the C library's
// locale, which a window program has set to the user's (a decimal comma would cut "72.5" to 72).
double decimalOf(std::string_view text)
{
    const auto xmlBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && xmlBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && xmlBlank(text.back()))
        text.remove_suffix(1);
    return settings::decimalNumber(text).value_or(0.0);
}

constexpr int kDivision = 480; // ticks per quarter of the written file

// ---- Where the text fails

std::string lineAndColumn(std::string_view text, std::ptrdiff_t offset)
{
    int line = 1, column = 1;
    for (std::ptrdiff_t i = 0; i < offset && static_cast<std::size_t>(i) < text.size(); ++i) {
        if (text[static_cast<std::size_t>(i)] == '\n') {
            ++line;
            column = 1;
        } else if ((static_cast<unsigned char>(text[static_cast<std::size_t>(i)]) & 0xC0) != 0x80) {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// ---- The compressed file

struct ZipCloser {
    void operator()(zip_t *z) const { zip_discard(z); }
};

// The named member of the archive; false with the reason when it cannot be had.
bool readMember(zip_t *zip, const char *name, std::string &content, std::string &error)
{
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(zip, name, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
        error = std::string("the archive holds no ") + name;
        return false;
    }
    zip_file_t *file = zip_fopen(zip, name, 0);
    if (!file) {
        error = std::string("the archive's ") + name + " cannot be read: " + zip_strerror(zip);
        return false;
    }
    content.resize(static_cast<std::size_t>(st.size));
    const zip_int64_t n = zip_fread(file, content.data(), st.size);
    zip_fclose(file);
    if (n != static_cast<zip_int64_t>(st.size)) {
        error = std::string("the archive's ") + name + " is damaged";
        return false;
    }
    return true;
}

// The score inside a .mxl file: the first root file that META-INF/container.xml names.
bool unpackScore(std::string_view archive, std::string &score, std::string &name, std::string &error)
{
    zip_error_t zerr;
    zip_error_init(&zerr);
    zip_source_t *source = zip_source_buffer_create(archive.data(), archive.size(), 0, &zerr);
    std::unique_ptr<zip_t, ZipCloser> zip(source ? zip_open_from_source(source, ZIP_RDONLY, &zerr) : nullptr);
    if (!zip) {
        error = std::string("the archive cannot be opened: ") + zip_error_strerror(&zerr);
        if (source)
            zip_source_free(source);
        zip_error_fini(&zerr);
        return false;
    }
    zip_error_fini(&zerr);
    std::string container;
    if (!readMember(zip.get(), "META-INF/container.xml", container, error))
        return false;
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(container.data(), container.size());
    if (!parsed) {
        error = "META-INF/container.xml, " + lineAndColumn(container, parsed.offset) + ": " + parsed.description();
        return false;
    }
    for (pugi::xml_node root : doc.child("container").child("rootfiles").children("rootfile")) {
        const std::string type = root.attribute("media-type").as_string();
        if (type.empty() || type == "application/vnd.recordare.musicxml+xml") {
            name = root.attribute("full-path").as_string();
            return readMember(zip.get(), name.c_str(), score, error);
        }
    }
    error = "META-INF/container.xml names no score";
    return false;
}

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

// ---- Parts

struct PartInfo {
    std::string id;
    std::string name;
    int program = 0;
    std::vector<pugi::xml_node> measures;
};

// The parts in score order with their measures, from a partwise or a timewise score.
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

// What a measure holds that lasts beyond it: the divisions and transposition in force at
// its start, and its length in ticks.
struct MeasureState {
    int divisions = 1;
    int transpose = 0;
    double length = 0;
};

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

// ---- Notes of one part

int keyOf(pugi::xml_node pitch)
{
    static constexpr int kStep[7] = {9, 11, 0, 2, 4, 5, 7}; // A..G
    const char step = pitch.child("step").text().as_string("C")[0];
    const int pc = step >= 'A' && step <= 'G' ? kStep[step - 'A'] : 0;
    const int alter = static_cast<int>(std::lround(decimalOf(pitch.child("alter").text().as_string())));
    return (pitch.child("octave").text().as_int(4) + 1) * 12 + pc + alter;
}

bool hasTie(pugi::xml_node note, const char *type)
{
    for (pugi::xml_node tie : note.children("tie"))
        if (std::strcmp(tie.attribute("type").as_string(), type) == 0)
            return true;
    for (pugi::xml_node tied : note.child("notations").children("tied"))
        if (std::strcmp(tied.attribute("type").as_string(), type) == 0)
            return true;
    return false;
}

// The first verse's syllable of a note, a hyphen after it when the word goes on.
std::optional<std::string> syllableOf(pugi::xml_node note)
{
    for (pugi::xml_node lyric : note.children("lyric")) {
        const std::string number = lyric.attribute("number").as_string("1");
        if (number != "1" && lyric.previous_sibling("lyric"))
            continue;
        std::string text;
        for (pugi::xml_node t : lyric.children("text"))
            text += t.text().as_string();
        if (text.empty())
            return std::nullopt;
        const std::string syllabic = lyric.child("syllabic").text().as_string("single");
        if (syllabic == "begin" || syllabic == "middle")
            text += '-';
        return text;
    }
    return std::nullopt;
}

// Beats a minute of a metronome mark, in quarters.
std::optional<double> metronomeOf(pugi::xml_node direction)
{
    for (pugi::xml_node type : direction.children("direction-type")) {
        const pugi::xml_node m = type.child("metronome");
        const double perMinute = decimalOf(m.child("per-minute").text().as_string());
        if (!m || perMinute <= 0)
            continue;
        const std::string unit = m.child("beat-unit").text().as_string("quarter");
        double quarters = unit == "half" ? 2 : unit == "eighth" ? 0.5 : unit == "whole" ? 4 : unit == "16th" ? 0.25 : 1;
        if (m.child("beat-unit-dot"))
            quarters *= 1.5;
        return perMinute * quarters;
    }
    return std::nullopt;
}

class PartReader {
public:
    PartReader(ImportSong &song, ImportPart &part, bool conductor)
        : song_(song), part_(part), conductor_(conductor)
    {
    }

    void readMeasure(pugi::xml_node measure, const MeasureState &state, double start)
    {
        divisions_ = state.divisions;
        transpose_ = state.transpose;
        start_ = start;
        at_ = 0;
        for (pugi::xml_node child : measure.children())
            readChild(child);
    }
    void finish() { flushGraces(nullptr); }

    std::map<int32_t, int32_t> tempos; ///< tick -> microseconds a quarter

private:
    double ticks(pugi::xml_node of) const
    {
        return decimalOf(of.child("duration").text().as_string()) * kDivision / divisions_;
    }
    int32_t now() const { return static_cast<int32_t>(std::lround(start_ + at_)); }

    void readChild(pugi::xml_node child)
    {
        const std::string name = child.name();
        if (name == "note")
            readNote(child);
        else if (name == "backup")
            at_ = std::max(0.0, at_ - ticks(child));
        else if (name == "forward")
            at_ += ticks(child);
        else if (name == "attributes")
            readAttributes(child);
        else if (name == "direction")
            readDirection(child);
        else if (name == "sound")
            readTempo(child);
    }

    void readAttributes(pugi::xml_node a)
    {
        if (const int d = a.child("divisions").text().as_int(0); d > 0)
            divisions_ = d;
        if (a.child("transpose"))
            transpose_ = transposeOf(a.child("transpose"));
        if (!conductor_)
            return;
        if (const pugi::xml_node key = a.child("key"); key.child("fifths"))
            addOnce(song_.keys, ImportKey{now(), key.child("fifths").text().as_int(0),
                                          std::strcmp(key.child("mode").text().as_string(), "minor") == 0});
        if (const pugi::xml_node time = a.child("time"); time.child("beats"))
            addOnce(song_.metres, ImportMetre{now(), std::max(1, time.child("beats").text().as_int(4)),
                                              std::max(1, time.child("beat-type").text().as_int(4))});
    }
    template <class Event> static void addOnce(std::vector<Event> &events, const Event &e)
    {
        if (events.empty() || events.back().tick < e.tick)
            events.push_back(e);
        else if (events.back().tick == e.tick)
            events.back() = e;
    }

    void readDirection(pugi::xml_node d)
    {
        const double offset = decimalOf(d.child("offset").text().as_string()) * kDivision / divisions_;
        bool said = false;
        for (pugi::xml_node sound : d.children("sound"))
            said |= readTempo(sound, offset);
        if (!said)
            if (const auto bpm = metronomeOf(d))
                tempos[static_cast<int32_t>(std::lround(start_ + at_ + offset))] =
                    static_cast<int32_t>(60000000.0 / *bpm);
    }
    bool readTempo(pugi::xml_node sound, double offset = 0)
    {
        const double bpm = decimalOf(sound.attribute("tempo").as_string());
        if (bpm <= 0)
            return false;
        tempos[static_cast<int32_t>(std::lround(start_ + at_ + offset))] =
            static_cast<int32_t>(60000000.0 / bpm);
        return true;
    }

    void readNote(pugi::xml_node note);
    void sound(pugi::xml_node note, int32_t tick, int32_t length);
    void flushGraces(ImportNote *next);

    ImportSong &song_;
    ImportPart &part_;
    bool conductor_;
    int divisions_ = 1;
    int transpose_ = 0;
    double start_ = 0, at_ = 0, chordAt_ = 0;
    std::map<int, std::size_t> tied_;          ///< key -> the note a tie goes on from
    std::vector<int> graces_;                  ///< keys of grace notes waiting for their note
};

void PartReader::readNote(pugi::xml_node note)
{
    const bool chord = note.child("chord");
    if (note.child("grace")) {
        if (const pugi::xml_node pitch = note.child("pitch"))
            graces_.push_back(keyOf(pitch) + transpose_);
        return;
    }
    const double length = ticks(note);
    const double at = chord ? chordAt_ : at_;
    chordAt_ = at;
    if (!chord)
        at_ += length;
    if (!note.child("pitch"))
        return; // a rest, or an unpitched instrument
    const auto tick = static_cast<int32_t>(std::lround(start_ + at));
    const auto end = static_cast<int32_t>(std::lround(start_ + at + length));
    if (!chord)
        if (const auto syllable = syllableOf(note))
            part_.words.push_back({tick, *syllable});
    sound(note, tick, end - tick);
}

void PartReader::sound(pugi::xml_node note, int32_t tick, int32_t length)
{
    const int key = keyOf(note.child("pitch")) + transpose_;
    const auto tie = tied_.find(key);
    if (hasTie(note, "stop") && tie != tied_.end()) {
        ImportNote &held = part_.notes[tie->second];
        held.length = std::max(held.length, tick + length - held.tick);
        if (!hasTie(note, "start"))
            tied_.erase(tie);
        return;
    }
    ImportNote n{tick, std::max(length, 1), key, 90};
    flushGraces(&n);
    if (hasTie(note, "start"))
        tied_[key] = part_.notes.size();
    part_.notes.push_back(n);
}

// Grace notes take a short time from the start of the note they lead to: an eighth of it
// each, no more than a sixteenth.
void PartReader::flushGraces(ImportNote *next)
{
    if (graces_.empty())
        return;
    if (!next) { // graces at the end of the part lead nowhere
        graces_.clear();
        return;
    }
    ImportNote &main = *next;
    const int32_t each = std::max(1, std::min(main.length / 8, kDivision / 4));
    for (int key : graces_) {
        part_.notes.push_back({main.tick, each, key, 80});
        main.tick += each;
        main.length = std::max(1, main.length - each);
    }
    graces_.clear();
}

// ---- The whole score

std::string titleOf(pugi::xml_node score)
{
    const std::string work = score.child("work").child("work-title").text().as_string();
    return work.empty() ? score.child("movement-title").text().as_string() : work;
}

bool readScore(pugi::xml_node score, bool timewise, ImportSong &song, std::string &error)
{
    std::vector<PartInfo> parts = readParts(score, timewise);
    if (parts.empty()) {
        error = "the score has no parts with measures";
        return false;
    }
    song.title = titleOf(score);
    song.division = kDivision;
    const std::vector<std::size_t> order = playingOrder(readMarks(parts[0].measures));
    std::vector<std::vector<MeasureState>> states;
    std::vector<double> lengths(parts[0].measures.size(), 0);
    for (const PartInfo &p : parts) {
        states.push_back(measureStates(p));
        for (std::size_t i = 0; i < lengths.size() && i < states.back().size(); ++i)
            lengths[i] = std::max(lengths[i], states.back()[i].length);
    }
    std::map<int32_t, int32_t> tempos;
    bool wordsTaken = false;
    for (std::size_t p = 0; p < parts.size(); ++p) {
        ImportPart part{parts[p].name, parts[p].program, {}, {}};
        PartReader reader(song, part, p == 0);
        double start = 0;
        for (std::size_t m : order) {
            if (m < parts[p].measures.size())
                reader.readMeasure(parts[p].measures[m], states[p][m], start);
            start += lengths[m];
        }
        reader.finish();
        tempos.insert(reader.tempos.begin(), reader.tempos.end());
        std::stable_sort(part.notes.begin(), part.notes.end(),
                         [](const ImportNote &a, const ImportNote &b) { return a.tick < b.tick; });
        // One words line: the first part that has words.
        if (wordsTaken || part.words.empty())
            part.words.clear();
        wordsTaken |= !part.words.empty();
        song.parts.push_back(std::move(part));
    }
    for (const auto &[tick, us] : tempos)
        song.tempos.push_back({tick, us});
    return true;
}

} // namespace

bool readMusicXmlScore(std::string_view content, ImportSong &song, std::string &error)
{
    std::string unpacked, member;
    std::string_view xml = content;
    if (content.substr(0, 4) == std::string_view("PK\x03\x04", 4)) {
        if (!unpackScore(content, unpacked, member, error))
            return false;
        xml = unpacked;
        member += ", ";
    }
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size());
    if (!parsed) {
        error = member + lineAndColumn(xml, parsed.offset) + ": " + parsed.description();
        return false;
    }
    const pugi::xml_node root = doc.document_element();
    const std::string rootName = root.name();
    if (rootName != "score-partwise" && rootName != "score-timewise") {
        error = "its root element <" + rootName + "> is no score-partwise or score-timewise";
        return false;
    }
    return readScore(root, rootName == "score-timewise", song, error);
}

ImportResult readMusicXml(std::string_view content, const std::string &)
{
    ImportResult result;
    result.format = SongFormat::MusicXml;
    ImportSong song;
    if (!readMusicXmlScore(content, song, result.error))
        return result;
    if (song.parts.size() > 15)
        result.warnings = "only the first 15 of its " + std::to_string(song.parts.size()) + " parts\n";
    result.midi = writeSmf(song);
    return result;
}

} // namespace qorvina::import
