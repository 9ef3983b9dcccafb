// The application's MIDI output device object: which device the user chose and how many
// the system offers. It never keeps the device open: start-up checks that the chosen device
// opens, Reset MIDI opens, resets and closes it, and playback opens it inside the player.
#pragma once

#include "mmsystem.h"

#include <cstdint>

class CMidiOut
{
public:
    /// Counts the devices; the chosen device starts as 0.
    CMidiOut();

    /// Makes id the chosen device and checks that it opens: 0 it opened and was closed
    /// again, 1 it cannot be opened (id stays chosen), 4 id is not below m_nDevices and
    /// the MIDI mapper (-1) is chosen instead.
    int16_t SelectDevice(int16_t id);
    /// Opens the chosen device, turns every note off and closes it; nothing when it
    /// cannot be opened (for example while the player holds it).
    void ResetDevice();

    HMIDIOUT m_hMidiOut = 0;  ///< handle of the last open; that device was closed again
    int16_t m_nDeviceId = 0;  ///< chosen device 0..m_nDevices-1, or -1 for the MIDI mapper
    int16_t m_nDevices = 0;   ///< number of output devices the system reported
};

/// The program's one device object.
extern CMidiOut theMidiOut;
