#include "MidiFileReader.h"

#include <new>

namespace qorvina::midifile {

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

int16_t MidiFileReader::read() { return detail::SmfParser<MidiFileReader>(*this).run(); }

} // namespace qorvina::midifile
