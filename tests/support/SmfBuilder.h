// Small builders for Standard MIDI File bytes, for tests and benchmarks: a header, track
// chunks with their length filled in, events with delta times, and deliberate damage
// (raw bytes, wrong lengths, cuts).
#pragma once

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

namespace qorvina::testing {

using Bytes = std::vector<uint8_t>;

/// The variable-length quantity of v (7 bits a byte, most significant first).
inline Bytes vlq(uint32_t v)
{
    Bytes out{static_cast<uint8_t>(v & 0x7F)};
    while (v >>= 7)
        out.insert(out.begin(), static_cast<uint8_t>(0x80 | (v & 0x7F)));
    return out;
}

inline void appendBE(Bytes &b, uint32_t v, int width)
{
    for (int i = width - 1; i >= 0; --i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

/// The events of one track chunk. Every event method takes the delta time first.
class TrackBuilder {
public:
    TrackBuilder &raw(std::initializer_list<int> bytes)
    {
        for (int b : bytes)
            data.push_back(static_cast<uint8_t>(b));
        return *this;
    }
    TrackBuilder &raw(const Bytes &bytes)
    {
        data.insert(data.end(), bytes.begin(), bytes.end());
        return *this;
    }
    TrackBuilder &delta(uint32_t d) { return raw(vlq(d)); }
    /// A channel message with an explicit status byte.
    TrackBuilder &msg(uint32_t d, int status, int data1)
    {
        return delta(d).raw({status, data1});
    }
    TrackBuilder &msg(uint32_t d, int status, int data1, int data2)
    {
        return delta(d).raw({status, data1, data2});
    }
    TrackBuilder &noteOn(uint32_t d, int channel, int key, int velocity = 100)
    {
        return msg(d, 0x90 | channel, key, velocity);
    }
    TrackBuilder &noteOff(uint32_t d, int channel, int key, int velocity = 0)
    {
        return msg(d, 0x80 | channel, key, velocity);
    }
    TrackBuilder &controller(uint32_t d, int channel, int number, int value)
    {
        return msg(d, 0xB0 | channel, number, value);
    }
    TrackBuilder &program(uint32_t d, int channel, int program)
    {
        return msg(d, 0xC0 | channel, program);
    }
    /// A message in running status: only its data bytes.
    TrackBuilder &running(uint32_t d, int data1, int data2)
    {
        return delta(d).raw({data1, data2});
    }
    TrackBuilder &meta(uint32_t d, int type, const Bytes &payload)
    {
        delta(d).raw({0xFF, type}).raw(vlq(static_cast<uint32_t>(payload.size())));
        return raw(payload);
    }
    TrackBuilder &text(uint32_t d, int type, const std::string &s)
    {
        return meta(d, type, Bytes(s.begin(), s.end()));
    }
    TrackBuilder &name(uint32_t d, const std::string &s) { return text(d, 0x03, s); }
    TrackBuilder &tempo(uint32_t d, uint32_t microsPerQuarter)
    {
        return meta(d, 0x51, {static_cast<uint8_t>(microsPerQuarter >> 16),
                              static_cast<uint8_t>(microsPerQuarter >> 8),
                              static_cast<uint8_t>(microsPerQuarter)});
    }
    TrackBuilder &sysex(uint32_t d, const Bytes &payload)
    {
        delta(d).raw({0xF0}).raw(vlq(static_cast<uint32_t>(payload.size())));
        return raw(payload);
    }
    TrackBuilder &escape(uint32_t d, const Bytes &payload)
    {
        delta(d).raw({0xF7}).raw(vlq(static_cast<uint32_t>(payload.size())));
        return raw(payload);
    }
    TrackBuilder &endOfTrack(uint32_t d = 0) { return meta(d, 0x2F, {}); }

    Bytes data;
};

/// A whole file: header chunk, then track chunks, then any damage.
class SmfBuilder {
public:
    SmfBuilder &raw(std::initializer_list<int> b)
    {
        for (int v : b)
            bytes.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    SmfBuilder &raw(const Bytes &b)
    {
        bytes.insert(bytes.end(), b.begin(), b.end());
        return *this;
    }
    SmfBuilder &header(int format, int trackCount, int division, uint32_t length = 6)
    {
        raw({'M', 'T', 'h', 'd'});
        appendBE(bytes, length, 4);
        appendBE(bytes, static_cast<uint16_t>(format), 2);
        appendBE(bytes, static_cast<uint16_t>(trackCount), 2);
        appendBE(bytes, static_cast<uint16_t>(division), 2);
        return *this;
    }
    /// A track chunk whose declared length is the size of its events.
    SmfBuilder &track(const TrackBuilder &t)
    {
        return trackWithLength(t, static_cast<uint32_t>(t.data.size()));
    }
    /// A track chunk declaring any length, right or wrong.
    SmfBuilder &trackWithLength(const TrackBuilder &t, uint32_t length)
    {
        raw({'M', 'T', 'r', 'k'});
        appendBE(bytes, length, 4);
        return raw(t.data);
    }
    /// Drops the last n bytes: a file cut off.
    SmfBuilder &cut(std::size_t n)
    {
        bytes.resize(n < bytes.size() ? bytes.size() - n : 0);
        return *this;
    }
    /// Keeps only the first n bytes.
    SmfBuilder &truncateTo(std::size_t n)
    {
        if (n < bytes.size())
            bytes.resize(n);
        return *this;
    }
    std::size_t size() const { return bytes.size(); }

    /// Writes the bytes to path; false when the file cannot be written.
    bool writeFile(const std::string &path) const
    {
        std::FILE *f = std::fopen(path.c_str(), "wb");
        if (!f)
            return false;
        // An empty vector's data() may be null, which fwrite must not get.
        bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        return std::fclose(f) == 0 && ok;
    }

    Bytes bytes;
};

} // namespace qorvina::testing
