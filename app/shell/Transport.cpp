#include "Transport.h"

#include "Displays.h"
#include "ListenMode.h"
#include "WaitMode.h"
#include "MainWnd.h"
#include "MidiOut.h"
#include "Practice.h"
#include "ShellState.h"
#include "SongState.h"

#include "DisplayNotes.h"
#include "Notify.h"
#include "zentrax.h"

#include <cmath>

namespace qorvina::shell {

namespace {

ZX_HWND windowHandle() { return mainWindow ? mainWindow->hwnd() : 0; }

/// Play steps 3 and 4: start the player where the song stands.
void startPlayer()
{
    // Whatever the player posted before this start is of no use now (an end of song, say,
    // would load the next one).
    if (mainWindow)
        mainWindow->forgetPlayerNotifications();
    practice::beforeStart();
    listening::beforeStart();
    waiting::beforeStart();
    const int16_t result =
        MIDISTARTPLAY(windowHandle(), loadedTrackCount(), songTempo(), songDivision(),
                      static_cast<int16_t>(theMidiOut.m_hMidiOut), theMidiOut.m_nDeviceId,
                      songPosition, selectedTrack());
    if (result != ZX_OK && result != ZX_ERR_PLAYING)
        ui::messageBox("Cannot Play", "Error", ui::MessageIcon::None, ui::mainWindowId());
}

/// Previous Song and Next Song: step through the play list, keeping playback running.
int stepSong(bool forward)
{
    const bool wasPlaying = MIDIISPLAYING() != 0;
    if (wasPlaying)
        songPosition = MIDISTOPPLAY(static_cast<int16_t>(windowHandle()));
    const int result = forward ? loadNextSong() : loadPreviousSong();
    if (result == 0)
        ui::beep();
    if (wasPlaying) {
        clearPositionDisplays();
        if (loadedTrackCount() != 0)
            startPlayer();
    }
    return 0;
}
} // namespace

int Play()
{
    clearPositionDisplays();
    if (loadedTrackCount() == 0)
        return 0;
    startPlayer();
    return 0;
}

int Stop()
{
    songPosition = MIDISTOPPLAY(static_cast<int16_t>(windowHandle()));
    return 0;
}

int Rewind()
{
    songPosition = MIDISEEKPLAY(windowHandle(), 0);
    harp::noteSearchIndex = 0;
    clearPositionDisplays();
    invalidateNoteStrip();
    return 0;
}

int PreviousSong() { return stepSong(false); }
int NextSong() { return stepSong(true); }

int ResetMidi()
{
    theMidiOut.ResetDevice();
    return 0;
}

} // namespace qorvina::shell
