#include "MidiOut.h"

CMidiOut theMidiOut;

CMidiOut::CMidiOut() : m_nDevices(static_cast<int16_t>(midiOutGetNumDevs())) {}

int16_t CMidiOut::SelectDevice(int16_t id)
{
    m_nDeviceId = id;
    // Signed on purpose: the mapper (-1) is always below the count, even with no device.
    if (id >= m_nDevices) {
        m_nDeviceId = MIDI_MAPPER;
        return 4;
    }
    if (midiOutOpen(&m_hMidiOut, id, 0, 0, 0) != MMSYSERR_NOERROR)
        return 1;
    midiOutClose(m_hMidiOut);
    return 0;
}

void CMidiOut::ResetDevice()
{
    if (midiOutOpen(&m_hMidiOut, m_nDeviceId, 0, 0, 0) != MMSYSERR_NOERROR)
        return;
    midiOutReset(m_hMidiOut);
    midiOutClose(m_hMidiOut);
}
