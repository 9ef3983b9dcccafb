// The MIDI file abc2midi writes, read into a song and written again the way every imported
// song is: parts named, the karaoke texts it writes the words in turned into lyric events,
// its track labels and comments left out.
#include "AbcImport.h"

#include <map>
#include <deque>

namespace qorvina::import {
namespace {

struct RawEvent {
    int32_t tick = 0;
    uint8_t status = 0; ///< 0xFF for a meta event
    uint8_t data1 = 0, data2 = 0;
    uint8_t metaType = 0;
    std::string text;
};

class ByteReader {
public:
    ByteReader(const uint8_t *p, std::size_t n) : p_(p), end_(p + n) {}
    bool more() const { return p_ < end_; }
    uint8_t byte() { return p_ < end_ ? *p_++ : 0; }
    uint32_t vlq()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4 && more(); ++i) {
            const uint8_t b = byte();
            v = (v << 7) | (b & 0x7F);
            if (!(b & 0x80))
                break;
        }
        return v;
    }
    std::string take(std::size_t n)
    {
        n = std::min<std::size_t>(n, static_cast<std::size_t>(end_ - p_));
        std::string s(reinterpret_cast<const char *>(p_), n);
        p_ += n;
        return s;
    }

private:
    const uint8_t *p_;
    const uint8_t *end_;
};

std::vector<RawEvent> readTrack(ByteReader r)
{
    std::vector<RawEvent> events;
    int32_t tick = 0;
    uint8_t running = 0;
    while (r.more()) {
        tick += static_cast<int32_t>(r.vlq());
        RawEvent e;
        e.tick = tick;
        uint8_t status = r.byte();
        if (status == 0xFF) {
            e.status = 0xFF;
            e.metaType = r.byte();
            e.text = r.take(r.vlq());
        } else if (status == 0xF0 || status == 0xF7) {
            r.take(r.vlq());
            continue;
        } else {
            if (status < 0x80) { // running status: this byte is the first data byte
                e.data1 = status;
                status = running;
            } else {
                running = status;
                e.data1 = r.byte();
            }
            e.status = status;
            const uint8_t type = status & 0xF0;
            if (type != 0xC0 && type != 0xD0)
                e.data2 = r.byte();
        }
        events.push_back(std::move(e));
    }
    return events;
}

bool parseSmf(const std::vector<uint8_t> &bytes, int &division, std::vector<std::vector<RawEvent>> &tracks)
{
    if (bytes.size() < 14 || std::string(bytes.begin(), bytes.begin() + 4) != "MThd")
        return false;
    division = (bytes[12] << 8) | bytes[13];
    std::size_t at = 8 + ((bytes[4] << 24) | (bytes[5] << 16) | (bytes[6] << 8) | bytes[7]);
    while (at + 8 <= bytes.size()) {
        const std::size_t length = (static_cast<std::size_t>(bytes[at + 4]) << 24) | (bytes[at + 5] << 16) |
                                   (bytes[at + 6] << 8) | bytes[at + 7];
        const std::size_t n = std::min(length, bytes.size() - at - 8);
        if (std::string(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at) + 4) == "MTrk")
            tracks.push_back(readTrack(ByteReader(bytes.data() + at + 8, n)));
        at += 8 + n;
    }
    return division > 0 && division < 0x8000;
}

// Karaoke texts to syllables: a leading blank starts a word, '/' a line and '\' a paragraph;
// a syllable followed by one of the same word gets its hyphen, the last of a line its line end.
std::vector<ImportSyllable> syllablesOf(const std::vector<std::pair<int32_t, std::string>> &texts)
{
    std::vector<ImportSyllable> out;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        std::string text = texts[i].second;
        while (!text.empty() && (text[0] == ' ' || text[0] == '/' || text[0] == '\\'))
            text.erase(0, 1);
        if (text.empty())
            continue;
        if (i + 1 < texts.size()) {
            const char next = texts[i + 1].second.empty() ? ' ' : texts[i + 1].second[0];
            if (next == '/' || next == '\\')
                text += '\r';
            else if (next != ' ' && text.back() != '-')
                text += '-';
        }
        out.push_back({texts[i].first, text});
    }
    return out;
}

bool isLabel(const RawEvent &e)
{
    const std::string &t = e.text;
    return t.empty() || t[0] == '@' || (t.size() > 6 && t.compare(t.size() - 6, 6, " track") == 0);
}

// One track's notes, program, name and texts into a part; false when it sounds no note.
bool readPart(const std::vector<RawEvent> &track, ImportSong &song, ImportPart &part, bool &chords)
{
    std::map<int, std::deque<std::size_t>> open; // channel * 128 + key -> notes sounding
    std::vector<std::pair<int32_t, std::string>> texts;
    bool programSet = false;
    for (const RawEvent &e : track) {
        const uint8_t type = e.status & 0xF0;
        const int slot = (e.status & 0x0F) * 128 + e.data1;
        if (e.status == 0xFF) {
            if (e.metaType == 0x03 && part.name.empty())
                part.name = e.text;
            else if (e.metaType == 0x01 && e.text == "gchord track")
                chords = true;
            else if ((e.metaType == 0x01 || e.metaType == 0x05) && !isLabel(e))
                texts.emplace_back(e.tick, e.text);
            else if (e.metaType == 0x51 && e.text.size() == 3)
                song.tempos.push_back({e.tick, (static_cast<uint8_t>(e.text[0]) << 16) |
                                                   (static_cast<uint8_t>(e.text[1]) << 8) | static_cast<uint8_t>(e.text[2])});
            else if (e.metaType == 0x58 && e.text.size() >= 2)
                song.metres.push_back({e.tick, static_cast<uint8_t>(e.text[0]), 1 << std::min<int>(e.text[1], 6)});
            else if (e.metaType == 0x59 && e.text.size() == 2)
                song.keys.push_back({e.tick, static_cast<int8_t>(e.text[0]), e.text[1] != 0});
        } else if (type == 0xC0 && !programSet) {
            part.program = e.data1;
            programSet = true;
        } else if (type == 0x90 && e.data2 > 0) {
            open[slot].push_back(part.notes.size());
            part.notes.push_back({e.tick, 0, e.data1, e.data2});
        } else if ((type == 0x80 || type == 0x90) && !open[slot].empty()) {
            ImportNote &n = part.notes[open[slot].front()];
            n.length = std::max(1, e.tick - n.tick);
            open[slot].pop_front();
        }
    }
    for (ImportNote &n : part.notes)
        n.length = std::max(n.length, 1);
    part.words = syllablesOf(texts);
    return !part.notes.empty();
}

// abc2midi writes a tune one tick late: its first note stands a tick after a beat (and its
// tempo, metre and key a tick in when the tune has words). The tune is moved back by that
// tick, so that the metre holds from tick 0, no bar of one tick comes first, and the notes
// fall on their beats.
void dropLeadingTick(ImportSong &song)
{
    int32_t first = INT32_MAX;
    for (const ImportPart &p : song.parts)
        for (const ImportNote &n : p.notes)
            first = std::min(first, n.tick);
    if (first == INT32_MAX || song.division <= 1 || first % song.division != 1)
        return;
    auto back = [](auto &list) {
        for (auto &e : list)
            e.tick = std::max<int32_t>(0, e.tick - 1);
    };
    back(song.tempos);
    back(song.metres);
    back(song.keys);
    for (ImportPart &p : song.parts) {
        back(p.notes);
        back(p.words);
    }
}

} // namespace

std::vector<uint8_t> tidyConvertedTune(const std::vector<uint8_t> &bytes, const std::string &title)
{
    ImportSong song;
    std::vector<std::vector<RawEvent>> tracks;
    if (!parseSmf(bytes, song.division, tracks))
        return {};
    song.title = title;
    int voices = 0;
    for (const std::vector<RawEvent> &track : tracks) {
        ImportPart part{{}, 0, {}, {}};
        bool chords = false;
        if (!readPart(track, song, part, chords))
            continue;
        // A tune of one voice has its track named by the title: it is the melody.
        if (part.name.empty() || part.name == title)
            part.name = chords ? "Chords" : voices == 0 ? "Melody" : "Voice " + std::to_string(voices + 1);
        voices += chords ? 0 : 1;
        song.parts.push_back(std::move(part));
    }
    if (song.parts.empty())
        return {};
    dropLeadingTick(song);
    return writeSmf(song);
}

} // namespace qorvina::import
