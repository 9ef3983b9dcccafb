// The MIDI file reader tests' recorder: a reader over a byte vector that writes one line per
// hook call (and can run through the base class or from lent runs of bytes), with small
// files to feed it. Shared by the tables of cases and the whole-reader tests.
#pragma once

#include "MidiFileReader.h"
#include "SmfBuilder.h"
#include "SongGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace qorvina::testing::reader {

using qorvina::midifile::DirectMidiFileReader;
using qorvina::midifile::MidiFileReader;
using namespace qorvina::testing;

inline std::string textOf(int16_t length, const uint8_t *data)
{
    return std::string(reinterpret_cast<const char *>(data), static_cast<std::size_t>(length));
}

// Reads from a byte vector and writes one line per hook call.
class RecordingReader final : public DirectMidiFileReader<RecordingReader> {
public:
    explicit RecordingReader(Bytes b = {}) : input(std::move(b)) {}

    /// Reads with the hooks called directly.
    int16_t run()
    {
        pos = 0;
        log.clear();
        return read();
    }
    /// Reads with the hooks called directly, the input lent to the reader in runs of at
    /// most `length` bytes, cut at multiples of it as a buffered source's refills cut it.
    int16_t runLending(std::size_t length)
    {
        runLength = length;
        const int16_t result = run();
        runLength = 0;
        return result;
    }
    /// Reads through the virtual hooks of the base class.
    int16_t runVirtual()
    {
        pos = 0;
        log.clear();
        return static_cast<MidiFileReader &>(*this).read();
    }

    int16_t readByte() override
    {
        ++readByteCalls;
        return pos < input.size() ? input[pos++] : -1;
    }
    qorvina::midifile::ByteRun bufferedBytes() const
    {
        if (runLength == 0 || pos >= input.size())
            return {};
        const std::size_t end = std::min(input.size(), (pos / runLength + 1) * runLength);
        return {input.data() + pos, input.data() + end};
    }
    void skipBufferedBytes(std::size_t n) { pos += n; }
    int16_t onHeader(int16_t f, int16_t n, int16_t d) override
    {
        add("hdr " + std::to_string(f) + " " + std::to_string(n) + " " + std::to_string(d));
        return 0;
    }
    int16_t onTrackStart() override
    {
        add("start " + std::to_string(trackIndex));
        return 0;
    }
    int16_t onTrackEnd() override
    {
        add("end " + std::to_string(trackIndex));
        return 0;
    }
    int16_t onMetaEvent(int16_t type, int16_t length, const uint8_t *) override
    {
        if (logGeneric)
            add("meta " + std::to_string(type) + " " + std::to_string(length));
        return 0;
    }
    int16_t onChannelMessage(int16_t type, int16_t ch, int16_t d1, int16_t d2) override
    {
        if (logGeneric)
            add("cm " + hex(type) + " " + std::to_string(ch) + " " + std::to_string(d1) + " " +
                std::to_string(d2));
        return 0;
    }
    int16_t onNoteOn(int16_t c, int16_t k, int16_t v) override { return add3("on", c, k, v); }
    int16_t onNoteOff(int16_t c, int16_t k, int16_t v) override { return add3("off", c, k, v); }
    int16_t onKeyPressure(int16_t c, int16_t k, int16_t v) override
    {
        return add3("keyp", c, k, v);
    }
    int16_t onController(int16_t c, int16_t n, int16_t v) override { return add3("ctl", c, n, v); }
    int16_t onPitchBend(int16_t c, int16_t a, int16_t b) override { return add3("bend", c, a, b); }
    int16_t onProgram(int16_t c, int16_t p) override
    {
        add("prog " + std::to_string(c) + " " + std::to_string(p) + at());
        return 0;
    }
    int16_t onChannelPressure(int16_t c, int16_t p) override
    {
        add("chp " + std::to_string(c) + " " + std::to_string(p) + at());
        return 0;
    }
    int16_t onSysex(int16_t length, const uint8_t *data) override
    {
        add("sysex " + std::to_string(length) + " " + hex(data[0]));
        return 0;
    }
    int16_t onOtherMeta(int16_t type, int16_t length, const uint8_t *) override
    {
        add("other " + hex(type) + " " + std::to_string(length));
        return 0;
    }
    int16_t onSequencerSpecific(int16_t length, const uint8_t *) override
    {
        add("seqspec " + std::to_string(length));
        return 0;
    }
    int16_t onSequenceNumber(uint16_t n) override
    {
        add("seqnum " + std::to_string(n));
        return 0;
    }
    int16_t onText(int16_t type, int16_t length, const uint8_t *data) override
    {
        add("text " + std::to_string(type) + " " + textOf(length, data));
        return 0;
    }
    int16_t onEndOfTrack() override
    {
        add("eot" + at());
        return 0;
    }
    int16_t onTimeSignature(int16_t a, int16_t b, int16_t c, int16_t d) override
    {
        add("timesig " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) +
            " " + std::to_string(d));
        return 0;
    }
    int16_t onSmpteOffset(int16_t a, int16_t b, int16_t c, int16_t d, int16_t e) override
    {
        add("smpte " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) +
            " " + std::to_string(d) + " " + std::to_string(e));
        return 0;
    }
    int16_t onTempo(int32_t t) override
    {
        MidiFileReader::onTempo(t);
        add("tempo " + std::to_string(t));
        return 0;
    }
    int16_t onKeySignature(int16_t a, int16_t b) override
    {
        add("keysig " + std::to_string(a) + " " + std::to_string(b));
        return 0;
    }
    int16_t onEscape(int16_t length, const uint8_t *data) override
    {
        add("escape " + std::to_string(length) + " " + textOf(length, data));
        return 0;
    }
    int16_t onError(const char *text) override
    {
        add(std::string("error ") + text);
        return 0;
    }
    int16_t onWarning(const char *text) override
    {
        add(std::string("warn ") + text);
        return 0;
    }

    Bytes input;
    std::size_t pos = 0;
    long readByteCalls = 0;
    bool logGeneric = false;
    bool logTimes = false;
    bool logLeft = false; ///< every line also says bytesLeft
    std::size_t runLength = 0; ///< 0: nothing lent, every byte through readByte
    std::vector<std::string> log;

private:
    static std::string hex(int v)
    {
        char b[8];
        std::snprintf(b, sizeof b, "%02x", v & 0xFF);
        return b;
    }
    std::string at() const { return logTimes ? " @" + std::to_string(currentTime) : ""; }
    void add(std::string s)
    {
        if (logLeft)
            s += " left " + std::to_string(bytesLeft);
        log.push_back(std::move(s));
    }
    int16_t add3(const char *what, int16_t a, int16_t b, int16_t c)
    {
        add(std::string(what) + " " + std::to_string(a) + " " + std::to_string(b) + " " +
            std::to_string(c) + at());
        return 0;
    }
};

using Log = std::vector<std::string>;

// One format-1 file with a single track holding `t`.
inline Bytes oneTrack(const TrackBuilder &t)
{
    return SmfBuilder().header(1, 1, 96).track(t).bytes;
}

inline TrackBuilder notes()
{
    return TrackBuilder().noteOn(0, 0, 60, 64).noteOff(10, 0, 60).endOfTrack();
}

// Runs of lent input: shorter than the longest channel message, just as long, a little
// longer, and the whole file.
inline constexpr std::size_t kRunLengths[] = {1, 6, 7, 8, 11, 64, std::size_t{1} << 30};

} // namespace qorvina::testing::reader
