// The MusicXML reader: the notes, words and tempos of each part read measure by measure in
// playing order, and the song written of them. The archive and the parts with their
// measures are in MusicXmlArchive.cpp and MusicXmlMeasures.cpp.
#include "MusicXmlImport.h"

#include "MusicXmlParts.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>

namespace qorvina::import {
using namespace musicxml;
namespace {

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
    const std::vector<std::size_t> order = measureOrder(parts[0].measures);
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
