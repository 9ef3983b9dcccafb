#include "SmfWriter.h"

#include <algorithm>

namespace qorvina::import {
namespace {

// One timed event before delta times are written; order keeps meta events first, then
// note-offs before note-ons of the same tick, so that a repeated key sounds again.
struct TimedEvent {
    int32_t tick;
    int order;
    std::vector<uint8_t> bytes;
};

void appendVlq(std::vector<uint8_t> &out, uint32_t value)
{
    uint8_t buffer[5];
    int n = 0;
    buffer[n++] = static_cast<uint8_t>(value & 0x7F);
    while ((value >>= 7) != 0)
        buffer[n++] = static_cast<uint8_t>(0x80 | (value & 0x7F));
    while (n > 0)
        out.push_back(buffer[--n]);
}

void append32(std::vector<uint8_t> &out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

class TrackEvents {
public:
    void meta(int32_t tick, uint8_t type, const std::string &data)
    {
        std::vector<uint8_t> b{0xFF, type};
        appendVlq(b, static_cast<uint32_t>(data.size()));
        b.insert(b.end(), data.begin(), data.end());
        events_.push_back({tick, 0, std::move(b)});
    }
    void channel(int32_t tick, int order, std::initializer_list<uint8_t> bytes)
    {
        events_.push_back({tick, order, std::vector<uint8_t>(bytes)});
    }
    /// The chunk "MTrk" with its events in time order and the end of track.
    void writeChunk(std::vector<uint8_t> &out)
    {
        std::stable_sort(events_.begin(), events_.end(), [](const TimedEvent &a, const TimedEvent &b) {
            return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
        });
        std::vector<uint8_t> body;
        int32_t last = 0;
        for (const TimedEvent &e : events_) {
            const int32_t tick = std::max(e.tick, last);
            appendVlq(body, static_cast<uint32_t>(tick - last));
            body.insert(body.end(), e.bytes.begin(), e.bytes.end());
            last = tick;
        }
        body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});
        out.insert(out.end(), {'M', 'T', 'r', 'k'});
        append32(out, static_cast<uint32_t>(body.size()));
        out.insert(out.end(), body.begin(), body.end());
    }

private:
    std::vector<TimedEvent> events_;
};

std::string bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s += static_cast<char>(v & 0xFF);
    return s;
}

int log2Of(int denominator)
{
    int p = 0;
    while ((1 << p) < denominator && p < 6)
        ++p;
    return p;
}

void writeConductor(const ImportSong &song, std::vector<uint8_t> &out)
{
    TrackEvents t;
    if (!song.title.empty())
        t.meta(0, 0x03, song.title);
    for (const ImportTempo &tempo : song.tempos) {
        const int us = std::clamp(tempo.microsPerQuarter, 1, 0xFFFFFF);
        t.meta(tempo.tick, 0x51, bytes({us >> 16, us >> 8, us}));
    }
    for (const ImportMetre &m : song.metres)
        t.meta(m.tick, 0x58, bytes({std::clamp(m.numerator, 1, 255), log2Of(m.denominator), 24, 8}));
    for (const ImportKey &k : song.keys)
        t.meta(k.tick, 0x59, bytes({std::clamp(k.sharpsFlats, -7, 7), k.minor ? 1 : 0}));
    t.writeChunk(out);
}

void writePart(const ImportPart &part, int channel, std::vector<uint8_t> &out)
{
    TrackEvents t;
    t.meta(0, 0x03, part.name);
    const auto ch = static_cast<uint8_t>(channel);
    t.channel(0, 1, {static_cast<uint8_t>(0xC0 | ch), static_cast<uint8_t>(std::clamp(part.program, 0, 127))});
    for (const ImportSyllable &s : part.words)
        t.meta(s.tick, 0x05, s.text);
    for (const ImportNote &n : part.notes) {
        const auto key = static_cast<uint8_t>(std::clamp(n.key, 0, 127));
        const auto velocity = static_cast<uint8_t>(std::clamp(n.velocity, 1, 127));
        t.channel(n.tick, 3, {static_cast<uint8_t>(0x90 | ch), key, velocity});
        t.channel(n.tick + std::max(n.length, 1), 2, {static_cast<uint8_t>(0x80 | ch), key, 0});
    }
    t.writeChunk(out);
}

} // namespace

std::vector<uint8_t> writeSmf(const ImportSong &song)
{
    const std::size_t partCount = std::min<std::size_t>(song.parts.size(), 15);
    std::vector<uint8_t> out{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
    const auto tracks = static_cast<uint16_t>(partCount + 1);
    out.push_back(static_cast<uint8_t>(tracks >> 8));
    out.push_back(static_cast<uint8_t>(tracks));
    const int division = std::clamp(song.division, 4, 0x7FFF);
    out.push_back(static_cast<uint8_t>(division >> 8));
    out.push_back(static_cast<uint8_t>(division));
    writeConductor(song, out);
    for (std::size_t i = 0; i < partCount; ++i) {
        const int channel = static_cast<int>(i) < 9 ? static_cast<int>(i) : static_cast<int>(i) + 1;
        writePart(song.parts[i], channel, out);
    }
    return out;
}

} // namespace qorvina::import
