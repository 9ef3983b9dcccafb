#include "Transport.h"

#include "Displays.h"
#include "ListeningSession.h"
#include "MidiOut.h"
#include "Practice.h"
#include "ShellState.h"
#include "SongState.h"

#include "HintService.h"
#include "SoundPlan.h"
#include "SoundSetup.h"

#include "Notify.h"

#include <cmath>

namespace qorvina::shell {

namespace {

ZX_HWND windowHandle() { return frame() ? frame()->hwnd() : 0; }

/// Play steps 3 and 4: start the player where the song stands.
void startPlayer()
{
    // Whatever the player posted before this start is of no use now (an end of song, say,
    // would load the next one).
    if (Frame *f = frame())
        f->forgetPlayerNotifications();
    practice::beforeStart();
    listeningSession().beforeStart();
    const int16_t result =
        MIDISTARTPLAY(windowHandle(), loadedTrackCount(), songTempo(), songDivision(),
                      static_cast<int16_t>(theMidiOut.m_hMidiOut), theMidiOut.m_nDeviceId,
                      songPosition, selectedTrack());
    if (result != ZX_OK && result != ZX_ERR_PLAYING)
        ui::messageBox("Cannot Play", "Error", ui::MessageIcon::None, ui::mainWindowId());
}

/// A Play that waits for the built-in synthesizer to load (its SoundFont, the song's presets).
bool waitingForSound = false;

/// What the loaded song needs of the synthesizer, the practice clicks included.
MMSYNTHPLAN songPlan() { return midiout::storedSongSoundPlan(practice::clicksMaySound() ? ZX_CLICK_CHANNEL : -1); }

void stopWaitingForSound()
{
    if (!waitingForSound)
        return;
    waitingForSound = false;
    hintService().endMessage(QString::fromLatin1(LoadingSoundText));
}

/// Whether the player can start with the sound following the song from its first note.
bool soundReady() { return !midiout::chosenDeviceIsSynth() || midiout::soundReadyFor(songPlan()); }

/// Starts the waiting Play once the worker is idle (and what it loaded is still what the
/// song needs; a song loaded meanwhile, or the clicks turned on, ask for more).
void startOnceIdle()
{
    midiout::whenSoundSetupIdle([] {
        if (!waitingForSound)
            return; // stopped meanwhile
        if (loadedTrackCount() == 0 || MIDIISPLAYING()) {
            stopWaitingForSound();
        } else if (soundReady()) {
            stopWaitingForSound();
            startPlayer();
        } else {
            startOnceIdle();
        }
    });
}

/// Starts the player at once when the sound can follow the song from its first note, else
/// as soon as it can: the song's time starts when its sound is loaded, so that no note is
/// lost or late.
void startWhenSoundReady()
{
    if (soundReady()) {
        stopWaitingForSound();
        startPlayer();
        return;
    }
    if (waitingForSound)
        return; // already started once idle
    waitingForSound = true;
    hintService().showMessage(QString::fromLatin1(LoadingSoundText));
    startOnceIdle();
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
            startWhenSoundReady();
    }
    return 0;
}
} // namespace

int Play()
{
    clearPositionDisplays();
    if (loadedTrackCount() == 0)
        return 0;
    startWhenSoundReady();
    return 0;
}

bool waitingToPlay() { return waitingForSound; }

void cancelWaitingPlay() { stopWaitingForSound(); }

void prepareSongSound()
{
    if (loadedTrackCount() != 0 && midiout::chosenDeviceIsSynth())
        midiout::soundReadyFor(songPlan());
}

int Stop()
{
    stopWaitingForSound();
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
