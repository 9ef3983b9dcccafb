// The reading algorithm of MidiFileReader, as a template over the reader's class so
// that a final subclass gets its hooks called (and inlined) directly. Included by
// MidiFileReader.h; nothing here is meant to be used on its own.
#pragma once

#include "MidiStatus.h"

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <type_traits>

namespace qorvina::midifile::detail {

namespace midi = qorvina::midi;

// Data bytes of a channel message by the high four bits of its status (0x8..0xF):
// 2, 2, 2, 2, 1, 1, 2 and 0 for 0xF (not a channel message), one nibble each, so the
// lookup needs no memory access.
constexpr int dataBytes(int status)
{
    return static_cast<int>((0x02112222u >> (((status >> 4) & 7) * 4)) & 0xF);
}
static_assert(dataBytes(0x80) == 2 && dataBytes(0x9F) == 2 && dataBytes(0xA0) == 2 &&
              dataBytes(0xB0) == 2 && dataBytes(0xC0) == 1 && dataBytes(0xD0) == 1 &&
              dataBytes(0xE0) == 2 && dataBytes(0xF0) == 0 && dataBytes(0xFF) == 0);

// The same by the whole status byte, for the reading straight from a run: 0 for the bytes
// 0xF0 to 0xFF and for 0x00 to 0x7F, which are no status (0 stands for none yet), so that
// one look-up answers both "is this a channel message" and "how many data bytes".
inline constexpr auto kChannelDataBytes = [] {
    std::array<uint8_t, 256> n{};
    for (int s = 0x80; s < 0xF0; ++s)
        n[static_cast<std::size_t>(s)] = static_cast<uint8_t>(dataBytes(s));
    return n;
}();
static_assert(kChannelDataBytes[0x00] == 0 && kChannelDataBytes[0x7F] == 0 &&
              kChannelDataBytes[0x80] == 2 && kChannelDataBytes[0xC5] == 1 &&
              kChannelDataBytes[0xDF] == 1 && kChannelDataBytes[0xEF] == 2 &&
              kChannelDataBytes[0xF0] == 0 && kChannelDataBytes[0xFF] == 0);

inline constexpr uint8_t kEmptyText[1] = {0};

template <class R>
class SmfParser {
public:
    explicit SmfParser(R &reader) : r(reader) {}

    int16_t run()
    {
        r.trackIndex = 0;
        r.failed = 0;
        if (!readHeaderChunk())
            return -1;
        while (readTrackChunk()) {
        }
        return r.failed ? -1 : 0;
    }

private:
    R &r;

    void sync(int64_t left) { r.bytesLeft = left; }

    [[gnu::cold, gnu::noinline]] void fail(int64_t left, const char *text)
    {
        sync(left);
        r.onError(text);
        r.failed = 1;
    }

    // Every byte inside a chunk: counts down bytesLeft (also at the end of the input,
    // so a cut-off chunk never looks complete) and turns the end of input into an error.
    // The count is the caller's local `left`, copied to the field before every hook
    // but readByte: counting then costs no memory round trip per byte.
    int countedRead(int64_t &left)
    {
        int b = r.readByte();
        --left;
        if (b < 0) [[unlikely]] {
            fail(left, "Bad File");
            return -1;
        }
        return b & 0xFF;
    }

    // A variable-length quantity, held wider than 32 bits and saturated at 2^32 - 1 so
    // that a quantity of any number of bytes neither overflows nor wraps to a small
    // value. -1 (with `failed` set) when the input ended inside it.
    int64_t readVarLen(int64_t &left)
    {
        int b = countedRead(left);
        if (b < 0x80) [[likely]] // also the failed read (-1)
            return b;
        constexpr int64_t kMax = std::numeric_limits<uint32_t>::max();
        int64_t value = b & 0x7F;
        do {
            b = countedRead(left);
            if (b < 0)
                return -1;
            value = (value << 7) | (b & 0x7F);
            if (value > kMax)
                value = kMax;
        } while (b & 0x80);
        return value;
    }

    // Skips to the next byte 'M' and expects the rest of `type` after it. The end of
    // the input finds nothing, without an error; a wrong letter is "Bad Track Header".
    bool findChunk(const char *type)
    {
        int b;
        if constexpr (kLendsBytes) {
            // The bytes at hand are searched at once; readByte() refills between runs.
            for (;;) {
                const ByteRun run = r.bufferedBytes();
                if (run.next != run.end) { // (an empty run may be two null pointers)
                    const auto *m = static_cast<const uint8_t *>(
                        std::memchr(run.next, 0x4D, static_cast<std::size_t>(run.end - run.next)));
                    if (m != nullptr) {
                        r.skipBufferedBytes(static_cast<std::size_t>(m - run.next) + 1);
                        break;
                    }
                    r.skipBufferedBytes(static_cast<std::size_t>(run.end - run.next));
                }
                b = r.readByte();
                if (b < 0)
                    return false;
                if ((b & 0xFF) == 0x4D)
                    break;
            }
        } else {
            do {
                b = r.readByte();
                if (b < 0)
                    return false;
            } while ((b & 0xFF) != 0x4D);
        }
        for (int i = 1; i < 4; ++i) {
            b = r.readByte();
            if (b < 0)
                return false;
            if ((b & 0xFF) != static_cast<unsigned char>(type[i])) {
                char text[24];
                std::snprintf(text, sizeof text, "Bad Track Header%s", type);
                fail(r.bytesLeft, text);
                return false;
            }
        }
        return true;
    }

    bool readChunkLength(int64_t &left)
    {
        int64_t length = 0;
        left = 0;
        for (int i = 0; i < 4; ++i) {
            int b = countedRead(left);
            if (r.failed)
                return false;
            length = (length << 8) | b;
        }
        left = length;
        return true;
    }

    bool readHeaderChunk()
    {
        int64_t left = 0;
        if (!findChunk("MThd") || !readChunkLength(left))
            return false;
        // The three words are read whatever the chunk length says.
        int words[3];
        for (int &w : words) {
            int hi = countedRead(left);
            if (r.failed)
                return false;
            int lo = countedRead(left);
            if (r.failed)
                return false;
            w = (hi << 8) | lo;
        }
        r.format = static_cast<int16_t>(words[0]);
        r.headerTrackCount = static_cast<int16_t>(words[1]);
        r.division = static_cast<int16_t>(words[2]);
        sync(left);
        r.onHeader(r.format, r.headerTrackCount, r.division);
        return takeCounted(left, 0, [](const uint8_t *, std::size_t) {});
    }

    // One track chunk. False when there is none (the normal end) or it failed.
    bool readTrackChunk()
    {
        int64_t left = 0;
        if (!findChunk("MTrk") || !readChunkLength(left))
            return false;
        r.currentTime = 0;
        sync(left);
        r.onTrackStart();

        TrackCursor track;
        if constexpr (kLendsBytes) {
            if (!readEventsFromRuns(track, left))
                return false;
        } else {
            while (left > 0)
                if (!readEvent(track, left))
                    return false;
        }
        sync(left);
        r.onTrackEnd();
        if (r.trackIndex < std::numeric_limits<int16_t>::max())
            ++r.trackIndex;
        return true;
    }

    // Where the reading of one track chunk stands between its events.
    struct TrackCursor {
        int32_t now = 0;       // currentTime, kept here and stored for the hooks
        int status = 0;        // running status, 0 = none yet in this chunk
        int channelStatus = 0; // last channel-message status of this chunk, 0 = none
    };

    // A reader that lends the parser its buffered input (see ByteRun).
    static constexpr bool kLendsBytes = requires(R &x, std::size_t n) {
        { x.bufferedBytes() } -> std::same_as<ByteRun>;
        x.skipBufferedBytes(n);
    };

    // The longest channel message taken straight from a run: a delta time of up to four
    // bytes, a status byte and two data bytes.
    static constexpr std::ptrdiff_t kLongestQuickEvent = 7;

    // The delta time of a quick event, up to four bytes, from q on (q moves past it). False
    // for five bytes or more, which readEvent reads.
    [[gnu::always_inline]] static bool quickDelta(const uint8_t *&q, uint32_t &delta)
    {
        // Branches rather than arithmetic on the bytes: predicted, they let the next
        // event's bytes be fetched before this one is decoded.
        delta = *q++;
        if (delta & 0x80) {
            uint32_t b = *q++;
            delta = (delta & 0x7F) << 7 | (b & 0x7F);
            if (b & 0x80) {
                b = *q++;
                delta = delta << 7 | (b & 0x7F);
                if (b & 0x80) {
                    b = *q++;
                    delta = delta << 7 | (b & 0x7F);
                    if (b & 0x80)
                        return false;
                }
            }
        }
        return true;
    }

    // The status a data byte continues: the running status; after a meta or
    // system-exclusive event the last channel message, as readEvent does.
    [[gnu::always_inline]] static int runningStatus(const TrackCursor &t)
    {
        const int status = t.status;
        if ((status == midi::Meta || status == midi::SysEx || status == midi::SysExContinue) &&
            t.channelStatus != 0)
            return t.channelStatus;
        return status;
    }

    // A quick event is taken: the track's time moves on by delta (held at the largest time),
    // and its status becomes the running status; statusByte, when the event wrote one (else 0),
    // the last channel status.
    [[gnu::always_inline]] void takeQuickEvent(TrackCursor &t, uint32_t delta, int status, int statusByte)
    {
        const int64_t time = int64_t{t.now} + delta;
        t.now = time > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                            : static_cast<int32_t>(time);
        r.currentTime = t.now;
        t.status = status;
        if (statusByte != 0)
            t.channelStatus = statusByte;
    }

    // The events of a chunk from a reader that lends its input. A channel message whose
    // bytes are all at hand is decoded from the run itself, the position in a register: no
    // call and no memory round trip per byte, and one test per event for both the end of
    // the chunk and the end of the run. Everything else (meta, system-exclusive and escape
    // events, stray bytes, a data byte before any status, a delta time of five bytes or
    // more, the last few bytes of a run) is given back to readEvent from the event's first
    // byte, which reads it byte by byte as without a run. Either way the hooks see the
    // same calls, times and counts.
    [[gnu::always_inline]] bool readEventsFromRuns(TrackCursor &t, int64_t &chunkLeft)
    {
        int64_t left = chunkLeft; // a register copy; readEvent gets its own below
        for (;;) {
            const ByteRun run = r.bufferedBytes();
            const uint8_t *const base = run.next;
            const int64_t leftAtBase = left; // left == leftAtBase - (p - base) below
            // Quick events start before `limit`: with the chunk not yet done and a whole
            // quick event at hand.
            const int64_t quick =
                std::min<int64_t>(run.end - base - (kLongestQuickEvent - 1), leftAtBase);
            const uint8_t *const limit = quick > 0 ? base + quick : base;
            const uint8_t *p = base;
            while (p < limit) {
                const uint8_t *q = p;
                uint32_t delta = 0;
                if (!quickDelta(q, delta))
                    break; // five bytes or more
                const int c = *q++;
                const bool statusByte = c >= 0x80;
                int data1 = c;
                if (statusByte)
                    data1 = *q++;
                const int status = statusByte ? c : runningStatus(t);
                // 0 also for no status yet (0), which readEvent reports as an error.
                const int n = kChannelDataBytes[static_cast<std::size_t>(status)];
                if (n == 0)
                    break;
                int data2 = 0;
                if (n == 2)
                    data2 = *q++;

                takeQuickEvent(t, delta, status, statusByte ? c : 0);
                p = q;
                sync(leftAtBase - (p - base));
                dispatchChannelMessage(status, data1, data2);
            }
            r.skipBufferedBytes(static_cast<std::size_t>(p - base));
            left = leftAtBase - (p - base);
            if (left <= 0)
                break;
            int64_t eventLeft = left;
            const bool ok = readEvent(t, eventLeft);
            left = eventLeft;
            if (!ok) {
                chunkLeft = left;
                return false;
            }
        }
        chunkLeft = left;
        return true;
    }

    // One event of a track chunk: its delta time, its status (or the running status) and
    // its data, handed to the hooks. False when the input ended or the event failed.
    // Inlined into the chunk's loop, which is the reader's hot path.
    [[gnu::always_inline]] bool readEvent(TrackCursor &t, int64_t &left)
    {
        const int64_t delta = readVarLen(left);
        if (delta < 0)
            return false;
        const int64_t time = t.now + delta;
        t.now = time > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                           : static_cast<int32_t>(time);
        r.currentTime = t.now;

        const int c = countedRead(left);
        if (c < 0)
            return false;
        if (c < 0x80) {
            if (t.status == 0) {
                fail(left, "Error");
                return false;
            }
            // Files often put running-status data right after a meta or
            // system-exclusive event: it continues the last channel message.
            if ((t.status == midi::Meta || t.status == midi::SysEx || t.status == midi::SysExContinue) &&
                t.channelStatus != 0)
                t.status = t.channelStatus;
        } else {
            t.status = c;
            if (c < midi::SysEx)
                t.channelStatus = c;
        }
        return readEventBody(c, t.status, left);
    }

    // The data of an event whose first byte after the delta time was c, under status: a
    // channel message (c is its first data byte under running status), a meta, a
    // system-exclusive or an escape event, or a stray byte that is only warned about.
    [[gnu::always_inline]] bool readEventBody(int c, int status, int64_t &left)
    {
        const int n = dataBytes(status);
        if (n != 0) {
            const int data1 = c < 0x80 ? c : countedRead(left);
            if (data1 < 0)
                return false;
            int data2 = 0;
            if (n == 2) {
                data2 = countedRead(left);
                if (data2 < 0)
                    return false;
            }
            sync(left);
            dispatchChannelMessage(status, data1, data2);
        } else if (c == midi::Meta) {
            const int type = countedRead(left);
            if (type < 0 || !readEventData(false, left))
                return false;
            sync(left);
            dispatchMeta(type);
        } else if (c == midi::SysEx) {
            if (!readEventData(true, left))
                return false;
            sync(left);
            r.onSysex(r.messageLength, messageData());
        } else if (c == midi::SysExContinue) {
            if (!readEventData(false, left))
                return false;
            sync(left);
            r.onEscape(r.messageLength, messageData());
        } else {
            warnUnexpected(c, left);
        }
        return true;
    }

    [[gnu::cold, gnu::noinline]] void warnUnexpected(int c, int64_t left)
    {
        // Written by hand: a damaged file can hold thousands of stray bytes.
        static constexpr char kPrefix[] = "unexpected byte: 0x";
        static constexpr char kHex[] = "0123456789abcdef";
        char text[sizeof kPrefix + 2];
        std::memcpy(text, kPrefix, sizeof kPrefix - 1);
        text[sizeof kPrefix - 1] = kHex[(c >> 4) & 0xF];
        text[sizeof kPrefix] = kHex[c & 0xF];
        text[sizeof kPrefix + 1] = 0;
        sync(left);
        r.onWarning(text);
    }

    // The length and data of a meta, system-exclusive or escape event. The data up to
    // the end mark is consumed; what fits in `message` is kept (a sysex first gets
    // its 0xF0). False when the input ended.
    bool readEventData(bool sysex, int64_t &left)
    {
        const int64_t length = readVarLen(left);
        if (length < 0)
            return false;
        const int64_t endMark = left - length;
        r.messageLength = 0;
        if (r.messageCapacity != 0)
            r.message[0] = 0;
        if (sysex)
            append(0xF0);
        return takeCounted(left, endMark, [this](const uint8_t *bytes, std::size_t n) {
            appendBytes(bytes, n);
        });
    }

    // The counted bytes of a chunk until `left` is down to endMark, each handed to
    // take(bytes, n) in input order; false (with "Bad File") when the input ended first.
    // From a reader that lends its input they come in whole runs, else one at a time.
    template <class Take>
    bool takeCounted(int64_t &left, int64_t endMark, Take take)
    {
        while (left > endMark) {
            if constexpr (kLendsBytes) {
                const ByteRun run = r.bufferedBytes();
                const int64_t n = std::min<int64_t>(run.end - run.next, left - endMark);
                if (n > 0) {
                    take(run.next, static_cast<std::size_t>(n));
                    r.skipBufferedBytes(static_cast<std::size_t>(n));
                    left -= n;
                    continue;
                }
            }
            // Through readByte(), which also refills a lending reader's run.
            const int b = countedRead(left);
            if (b < 0)
                return false;
            const uint8_t byte = static_cast<uint8_t>(b);
            take(&byte, 1);
        }
        return true;
    }

    void append(int byte)
    {
        const uint8_t b = static_cast<uint8_t>(byte);
        appendBytes(&b, 1);
    }

    // What fits of n data bytes joins the message, which stays zero-terminated.
    void appendBytes(const uint8_t *bytes, std::size_t n)
    {
        if (r.failed || r.messageCapacity == 0)
            return;
        const std::size_t room =
            static_cast<std::size_t>(std::max(r.messageCapacity - 1 - r.messageLength, 0));
        const std::size_t count = std::min(room, n);
        if (count == 0)
            return;
        std::memcpy(r.message + r.messageLength, bytes, count);
        r.messageLength = static_cast<int16_t>(r.messageLength + static_cast<int>(count));
        r.message[r.messageLength] = 0;
    }

    const uint8_t *messageData() const { return r.messageCapacity != 0 ? r.message : kEmptyText; }

    // Meta hooks read fixed positions; a byte the event did not carry is 0, never a
    // leftover of an earlier event.
    int16_t messageByte(int index) const
    {
        return index < r.messageLength ? r.message[index] : 0;
    }

    void dispatchChannelMessage(int status, int data1, int data2)
    {
        const auto type = static_cast<int16_t>(midi::kindOf(status));
        const auto channel = static_cast<int16_t>(midi::channelOf(status));
        const auto d1 = static_cast<int16_t>(data1);
        const auto d2 = static_cast<int16_t>(data2);
        r.onChannelMessage(type, channel, d1, d2);
        switch (type) {
        case midi::NoteOff: r.onNoteOff(channel, d1, d2); break;
        case midi::NoteOn: r.onNoteOn(channel, d1, d2); break;
        case midi::KeyPressure: r.onKeyPressure(channel, d1, d2); break;
        case midi::Controller: r.onController(channel, d1, d2); break;
        case midi::PitchBend: r.onPitchBend(channel, d1, d2); break;
        case midi::ProgramChange: r.onProgram(channel, d1); break;
        case midi::ChannelPressure: r.onChannelPressure(channel, d1); break;
        default: break;
        }
    }

    void dispatchMeta(int type)
    {
        const auto t = static_cast<int16_t>(type);
        const uint8_t *data = messageData();
        r.onMetaEvent(t, r.messageLength, data);
        if (type == 0x00)
            r.onSequenceNumber(static_cast<uint16_t>(messageByte(0) * 256 + messageByte(1)));
        else if (type >= 0x01 && type <= 0x0F)
            r.onText(t, r.messageLength, data);
        else if (type == 0x2F)
            r.onEndOfTrack();
        else if (type == 0x51)
            r.onTempo(int32_t{messageByte(0)} * 65536 + messageByte(1) * 256 + messageByte(2));
        else if (type == 0x54)
            r.onSmpteOffset(messageByte(0), messageByte(1), messageByte(2), messageByte(3),
                            messageByte(4));
        else if (type == 0x58)
            r.onTimeSignature(messageByte(0), messageByte(1), messageByte(2), messageByte(3));
        else if (type == 0x59)
            r.onKeySignature(messageByte(0), messageByte(1));
        else if (type == 0x7F)
            r.onSequencerSpecific(r.messageLength, data);
        else
            r.onOtherMeta(t, r.messageLength, data);
    }
};

} // namespace qorvina::midifile::detail
