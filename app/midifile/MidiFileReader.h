// MidiFileReader: turns a Standard MIDI File into a sequence of hook calls.
//
// The reader stores no events and judges neither format nor division: subclasses
// override the hooks they care about (the song loader counts events in one pass and
// stores them in the other). The byte source is a hook too, so the reader knows
// nothing about files. It is lenient the way players expect: chunks are found by
// scanning for the letter M, stray bytes inside a track are warnings, and errors go
// to a hook and a flag instead of stopping the program.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qorvina::midifile {

class MidiFileReader {
public:
    /// Size of the buffer that holds one meta, system-exclusive or escape event.
    static constexpr int16_t kMessageBufferSize = 1024;

    MidiFileReader();
    virtual ~MidiFileReader();
    MidiFileReader(const MidiFileReader &) = delete;
    MidiFileReader &operator=(const MidiFileReader &) = delete;

    /// Reads one whole input through readByte(), calling the hooks in input order.
    /// 0 when the header chunk and every track chunk up to the end of the input were
    /// read without error; -1 when no header chunk was found or any error occurred.
    int16_t read();

    // ---- Hooks, in the order of their slots. The defaults do nothing and return 0;
    // the reader ignores every result except readByte's. `data` is the message buffer
    // (an empty text without a buffer) and `length` the number of bytes kept in it.

    /// Next input byte 0..255, or -1 at the end of the input.
    virtual int16_t readByte() { return -1; }
    virtual int16_t onHeader(int16_t /*format*/, int16_t /*trackCount*/, int16_t /*division*/)
    {
        return 0;
    }
    virtual int16_t onTrackStart() { return 0; }
    virtual int16_t onTrackEnd() { return 0; }
    virtual int16_t onMetaEvent(int16_t /*type*/, int16_t /*length*/, const uint8_t * /*data*/)
    {
        return 0;
    }
    /// type = status & 0xF0, channel = status & 0x0F.
    virtual int16_t onChannelMessage(int16_t /*type*/, int16_t /*channel*/, int16_t /*data1*/,
                                     int16_t /*data2*/)
    {
        return 0;
    }
    virtual int16_t onNoteOn(int16_t /*channel*/, int16_t /*key*/, int16_t /*velocity*/)
    {
        return 0;
    }
    virtual int16_t onNoteOff(int16_t /*channel*/, int16_t /*key*/, int16_t /*velocity*/)
    {
        return 0;
    }
    virtual int16_t onKeyPressure(int16_t /*channel*/, int16_t /*key*/, int16_t /*pressure*/)
    {
        return 0;
    }
    virtual int16_t onController(int16_t /*channel*/, int16_t /*controller*/, int16_t /*value*/)
    {
        return 0;
    }
    virtual int16_t onPitchBend(int16_t /*channel*/, int16_t /*data1*/, int16_t /*data2*/)
    {
        return 0;
    }
    virtual int16_t onProgram(int16_t /*channel*/, int16_t /*program*/) { return 0; }
    virtual int16_t onChannelPressure(int16_t /*channel*/, int16_t /*pressure*/) { return 0; }
    /// `data` begins with the byte 0xF0, which `length` includes.
    virtual int16_t onSysex(int16_t /*length*/, const uint8_t * /*data*/) { return 0; }
    virtual int16_t onOtherMeta(int16_t /*type*/, int16_t /*length*/, const uint8_t * /*data*/)
    {
        return 0;
    }
    virtual int16_t onSequencerSpecific(int16_t /*length*/, const uint8_t * /*data*/)
    {
        return 0;
    }
    /// data[0] * 256 + data[1].
    virtual int16_t onSequenceNumber(uint16_t /*number*/) { return 0; }
    /// Meta types 0x01..0x0F.
    virtual int16_t onText(int16_t /*type*/, int16_t /*length*/, const uint8_t * /*data*/)
    {
        return 0;
    }
    virtual int16_t onEndOfTrack() { return 0; }
    virtual int16_t onTimeSignature(int16_t /*numerator*/, int16_t /*denominator*/,
                                    int16_t /*clocks*/, int16_t /*thirtySeconds*/)
    {
        return 0;
    }
    virtual int16_t onSmpteOffset(int16_t /*hours*/, int16_t /*minutes*/, int16_t /*seconds*/,
                                  int16_t /*frames*/, int16_t /*subframes*/)
    {
        return 0;
    }
    /// Microseconds per quarter note. The default stores it in `tempo`.
    virtual int16_t onTempo(int32_t microsPerQuarter)
    {
        tempo = microsPerQuarter;
        return 0;
    }
    /// Both bytes as read, 0..255 (not sign-extended).
    virtual int16_t onKeySignature(int16_t /*sharpsFlats*/, int16_t /*minor*/) { return 0; }
    virtual int16_t onEscape(int16_t /*length*/, const uint8_t * /*data*/) { return 0; }
    /// A reading error, just before `failed` is set.
    virtual int16_t onError(const char * /*text*/) { return 0; }
    /// An unexpected byte inside a track chunk; reading goes on.
    virtual int16_t onWarning(const char * /*text*/) { return 0; }

    // ---- Fields. Hooks may read them; subclasses may reset them between reads.

    /// Absolute time in ticks of the event being delivered (0 at each track start).
    int32_t currentTime = 0;
    /// The header's format word, as read.
    int16_t format = 0;
    /// The header's number-of-tracks word, as read (the reader does not use it).
    int16_t headerTrackCount = 0;
    /// The header's division word: ticks per quarter note when positive, SMPTE when negative.
    int16_t division = 192;
    /// Microseconds per quarter note; written only by the default onTempo().
    int32_t tempo = 500000;
    /// 0-based index of the track chunk being read; after read(), the number of
    /// track chunks read to their end.
    int16_t trackIndex = 0;
    /// 1 once an error occurred; reading then ends.
    int16_t failed = 0;
    /// Bytes of the current chunk not yet read, as of the hook being called (readByte
    /// excepted). Wider than a chunk length so that any declared length (up to
    /// 2^32 - 1) counts down without overflow.
    int64_t bytesLeft = 0;
    /// Data bytes of the current meta, system-exclusive or escape event, zero-terminated.
    uint8_t *message = nullptr;
    /// Size of `message`: kMessageBufferSize, or 0 when it could not be allocated.
    int16_t messageCapacity = 0;
    /// Number of data bytes in `message`.
    int16_t messageLength = 0;
};

/// Input bytes that a reader has at hand, [next, end): what readByte() would deliver next.
///
/// A final reader may lend them to the parser by defining, beside readByte(),
///     ByteRun bufferedBytes();                 // the bytes at hand (may be empty)
///     void skipBufferedBytes(std::size_t n);   // n of them were taken, as by n readByte() calls
/// The parser then takes the bytes of most channel messages straight from the run and
/// reports how far it got before it calls readByte() again and before a chunk ends; the
/// hooks called meanwhile must not read input themselves. What the hooks see is exactly
/// what one readByte() call per byte gives.
struct ByteRun {
    const uint8_t *next = nullptr;
    const uint8_t *end = nullptr;
};

/// A reader whose hooks are called directly instead of through the virtual table:
/// for a final class Derived, read() then costs little more than the byte source
/// itself. The behaviour is exactly MidiFileReader::read(); called through a
/// MidiFileReader reference, the hooks of Derived are still the ones called.
template <class Derived>
class DirectMidiFileReader : public MidiFileReader {
public:
    int16_t read();
};

} // namespace qorvina::midifile

#include "MidiFileReaderImpl.h"

template <class Derived>
int16_t qorvina::midifile::DirectMidiFileReader<Derived>::read()
{
    static_assert(std::is_final_v<Derived>, "direct hook calls need a final reader class");
    return detail::SmfParser<Derived>(static_cast<Derived &>(*this)).run();
}
