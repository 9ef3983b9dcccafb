#include "MidiFileReader.h"

#include <cstdio>
#include <limits>
#include <new>
#include <string>

namespace qorvina::midifile {
namespace {

// Data bytes of a channel message by the high four bits of its status; 0 for 0xF
// (not a channel message). Entries 0..7 are never used: a status has its top bit set.
constexpr int kDataBytes[16] = {0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 2, 2, 1, 1, 2, 0};

constexpr bool isSystemEvent(int status)
{
    return status == 0xFF || status == 0xF0 || status == 0xF7;
}

} // namespace

MidiFileReader::MidiFileReader()
{
    message = new (std::nothrow) uint8_t[kMessageBufferSize];
    if (message) {
        messageCapacity = kMessageBufferSize;
        message[0] = 0;
    }
}

MidiFileReader::~MidiFileReader()
{
    if (messageCapacity != 0)
        delete[] message;
}

// ---- Default hooks: no input, nothing done.

int16_t MidiFileReader::readByte() { return -1; }
int16_t MidiFileReader::onHeader(int16_t, int16_t, int16_t) { return 0; }
int16_t MidiFileReader::onTrackStart() { return 0; }
int16_t MidiFileReader::onTrackEnd() { return 0; }
int16_t MidiFileReader::onMetaEvent(int16_t, int16_t, const uint8_t *) { return 0; }
int16_t MidiFileReader::onChannelMessage(int16_t, int16_t, int16_t, int16_t) { return 0; }
int16_t MidiFileReader::onNoteOn(int16_t, int16_t, int16_t) { return 0; }
int16_t MidiFileReader::onNoteOff(int16_t, int16_t, int16_t) { return 0; }
int16_t MidiFileReader::onKeyPressure(int16_t, int16_t, int16_t) { return 0; }
int16_t MidiFileReader::onController(int16_t, int16_t, int16_t) { return 0; }
int16_t MidiFileReader::onPitchBend(int16_t, int16_t, int16_t) { return 0; }
int16_t MidiFileReader::onProgram(int16_t, int16_t) { return 0; }
int16_t MidiFileReader::onChannelPressure(int16_t, int16_t) { return 0; }
int16_t MidiFileReader::onSysex(int16_t, const uint8_t *) { return 0; }
int16_t MidiFileReader::onOtherMeta(int16_t, int16_t, const uint8_t *) { return 0; }
int16_t MidiFileReader::onSequencerSpecific(int16_t, const uint8_t *) { return 0; }
int16_t MidiFileReader::onSequenceNumber(uint16_t) { return 0; }
int16_t MidiFileReader::onText(int16_t, int16_t, const uint8_t *) { return 0; }
int16_t MidiFileReader::onEndOfTrack() { return 0; }
int16_t MidiFileReader::onTimeSignature(int16_t, int16_t, int16_t, int16_t) { return 0; }
int16_t MidiFileReader::onSmpteOffset(int16_t, int16_t, int16_t, int16_t, int16_t) { return 0; }
int16_t MidiFileReader::onTempo(int32_t t)
{
    tempo = t;
    return 0;
}
int16_t MidiFileReader::onKeySignature(int16_t, int16_t) { return 0; }
int16_t MidiFileReader::onEscape(int16_t, const uint8_t *) { return 0; }
int16_t MidiFileReader::onError(const char *) { return 0; }
int16_t MidiFileReader::onWarning(const char *) { return 0; }

// ---- Reading

int16_t MidiFileReader::read()
{
    trackIndex = 0;
    failed = 0;
    if (!readHeaderChunk())
        return -1;
    while (readTrackChunk()) {
    }
    return failed ? -1 : 0;
}

void MidiFileReader::fail(const char *text)
{
    onError(text);
    failed = 1;
}

// Every byte inside a chunk: counts down bytesLeft (also at the end of the input, so
// that a cut-off chunk never looks complete) and turns the end of input into an error.
inline int MidiFileReader::countedRead()
{
    int b = readByte();
    --bytesLeft;
    if (b < 0) {
        fail("Bad File");
        return -1;
    }
    return b & 0xFF;
}

// A variable-length quantity. Held wider than 32 bits and saturated at 2^32 - 1, so
// that a quantity of any number of bytes neither overflows nor wraps to a small
// length. Returns 0 with `failed` set when the input ended inside it.
uint32_t MidiFileReader::readVarLen()
{
    constexpr uint64_t kMax = std::numeric_limits<uint32_t>::max();
    uint64_t value = 0;
    int b;
    do {
        b = countedRead();
        if (failed)
            return 0;
        value = (value << 7) | static_cast<uint64_t>(b & 0x7F);
        if (value > kMax)
            value = kMax;
    } while (b & 0x80);
    return static_cast<uint32_t>(value);
}

// Skips to the next byte 'M' and expects the rest of `type` after it. The end of the
// input finds nothing without an error; a wrong letter is the "Bad Track Header" error.
bool MidiFileReader::findChunk(const char *type)
{
    int b;
    do {
        b = readByte();
        if (b < 0)
            return false;
    } while ((b & 0xFF) != 0x4D);
    for (int i = 1; i < 4; ++i) {
        b = readByte();
        if (b < 0)
            return false;
        if ((b & 0xFF) != static_cast<unsigned char>(type[i])) {
            fail((std::string("Bad Track Header") + type).c_str());
            return false;
        }
    }
    return true;
}

bool MidiFileReader::readHeaderChunk()
{
    if (!findChunk("MThd"))
        return false;
    int64_t length = 0;
    for (int i = 0; i < 4; ++i) {
        int b = countedRead();
        if (failed)
            return false;
        length = (length << 8) | b;
    }
    bytesLeft = length;
    int words[3];
    for (int &w : words) {
        int hi = countedRead();
        if (failed)
            return false;
        int lo = countedRead();
        if (failed)
            return false;
        w = (hi << 8) | lo;
    }
    format = static_cast<int16_t>(words[0]);
    headerTrackCount = static_cast<int16_t>(words[1]);
    division = static_cast<int16_t>(words[2]);
    onHeader(format, headerTrackCount, division);
    while (bytesLeft > 0) {
        countedRead();
        if (failed)
            return false;
    }
    return true;
}

// One track chunk. False when there is none (the normal end of the input) or it failed.
bool MidiFileReader::readTrackChunk()
{
    if (!findChunk("MTrk"))
        return false;
    int64_t length = 0;
    for (int i = 0; i < 4; ++i) {
        int b = countedRead();
        if (failed)
            return false;
        length = (length << 8) | b;
    }
    bytesLeft = length;
    currentTime = 0;
    onTrackStart();

    int status = 0;        // running status, 0 = none yet in this chunk
    int channelStatus = 0; // last channel-message status of this chunk, 0 = none
    while (bytesLeft > 0) {
        uint32_t delta = readVarLen();
        if (failed)
            return false;
        int64_t time = int64_t{currentTime} + delta;
        currentTime = time > std::numeric_limits<int32_t>::max()
                          ? std::numeric_limits<int32_t>::max()
                          : static_cast<int32_t>(time);

        int c = countedRead();
        if (failed)
            return false;
        if (c < 0x80) {
            if (status == 0) {
                fail("Error");
                return false;
            }
            // Files often put running-status data right after a meta or
            // system-exclusive event: it continues the last channel message.
            if (isSystemEvent(status) && channelStatus != 0)
                status = channelStatus;
        } else {
            status = c;
            if (c < 0xF0)
                channelStatus = c;
        }

        int n = kDataBytes[status >> 4];
        if (n != 0) {
            int data1 = c < 0x80 ? c : countedRead();
            if (failed)
                return false;
            int data2 = 0;
            if (n == 2) {
                data2 = countedRead();
                if (failed)
                    return false;
            }
            dispatchChannelMessage(status, data1, data2);
        } else if (c == 0xFF) {
            int type = countedRead();
            if (failed)
                return false;
            uint32_t length = readVarLen();
            if (failed)
                return false;
            clearMessage();
            readEventData(bytesLeft - int64_t{length});
            if (failed)
                return false;
            dispatchMeta(type);
        } else if (c == 0xF0) {
            uint32_t length = readVarLen();
            if (failed)
                return false;
            clearMessage();
            appendToMessage(0xF0);
            readEventData(bytesLeft - int64_t{length});
            if (failed)
                return false;
            onSysex(messageLength, messageData());
        } else if (c == 0xF7) {
            uint32_t length = readVarLen();
            if (failed)
                return false;
            clearMessage();
            readEventData(bytesLeft - int64_t{length});
            if (failed)
                return false;
            onEscape(messageLength, messageData());
        } else {
            char text[32];
            std::snprintf(text, sizeof text, "unexpected byte: 0x%02x", c);
            onWarning(text);
        }
    }
    onTrackEnd();
    if (trackIndex < std::numeric_limits<int16_t>::max())
        ++trackIndex;
    return true;
}

// Reads the data of a meta, system-exclusive or escape event up to endMark (a value
// of bytesLeft), appending what fits to `message`.
void MidiFileReader::readEventData(int64_t endMark)
{
    while (bytesLeft > endMark) {
        int b = countedRead();
        if (failed)
            return;
        appendToMessage(b);
    }
}

void MidiFileReader::clearMessage()
{
    messageLength = 0;
    if (messageCapacity != 0)
        message[0] = 0;
}

inline void MidiFileReader::appendToMessage(int byte)
{
    if (messageLength + 1 < messageCapacity && !failed) {
        message[messageLength] = static_cast<uint8_t>(byte);
        ++messageLength;
        message[messageLength] = 0;
    }
}

const uint8_t *MidiFileReader::messageData() const
{
    static const uint8_t empty[1] = {0};
    return messageCapacity != 0 ? message : empty;
}

// Meta hooks read fixed positions; a byte the event did not carry is 0, never a
// leftover of an earlier event.
int MidiFileReader::messageByte(int index) const
{
    return index < messageLength ? message[index] : 0;
}

void MidiFileReader::dispatchChannelMessage(int status, int data1, int data2)
{
    const int16_t type = static_cast<int16_t>(status & 0xF0);
    const int16_t channel = static_cast<int16_t>(status & 0x0F);
    const int16_t d1 = static_cast<int16_t>(data1);
    const int16_t d2 = static_cast<int16_t>(data2);
    onChannelMessage(type, channel, d1, d2);
    switch (type) {
    case 0x80: onNoteOff(channel, d1, d2); break;
    case 0x90: onNoteOn(channel, d1, d2); break;
    case 0xA0: onKeyPressure(channel, d1, d2); break;
    case 0xB0: onController(channel, d1, d2); break;
    case 0xE0: onPitchBend(channel, d1, d2); break;
    case 0xC0: onProgram(channel, d1); break;
    case 0xD0: onChannelPressure(channel, d1); break;
    default: break;
    }
}

void MidiFileReader::dispatchMeta(int type)
{
    const int16_t t = static_cast<int16_t>(type);
    const uint8_t *data = messageData();
    auto at = [this](int i) { return static_cast<int16_t>(messageByte(i)); };
    onMetaEvent(t, messageLength, data);
    if (type == 0x00)
        onSequenceNumber(static_cast<uint16_t>(messageByte(0) * 256 + messageByte(1)));
    else if (type >= 0x01 && type <= 0x0F)
        onText(t, messageLength, data);
    else if (type == 0x2F)
        onEndOfTrack();
    else if (type == 0x51)
        onTempo(messageByte(0) * 65536 + messageByte(1) * 256 + messageByte(2));
    else if (type == 0x54)
        onSmpteOffset(at(0), at(1), at(2), at(3), at(4));
    else if (type == 0x58)
        onTimeSignature(at(0), at(1), at(2), at(3));
    else if (type == 0x59)
        onKeySignature(at(0), at(1));
    else if (type == 0x7F)
        onSequencerSpecific(messageLength, data);
    else
        onOtherMeta(t, messageLength, data);
}

} // namespace qorvina::midifile
