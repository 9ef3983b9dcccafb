// The playback commands and the display refreshes of the transport, and the shell's
// application-wide state.
#include "Shell.h"

#include "Bottomtoolbar2Dlg.h"
#include "MainWnd.h"
#include "MidiOut.h"
#include "Practice.h"
#include "SongState.h"

#include "DisplayNotes.h"
#include "HarpModel.h"
#include "HoleUsage.h"
#include "Notify.h"
#include "TabLayout.h"
#include "zentrax.h"

#include <cmath>
#include <cstdio>

namespace qorvina::shell {

Cwm_MainWnd *mainWindow = nullptr;
int16_t appPlayMode = PLAY_ALL;
int32_t songPosition = 0;
int16_t scrollDragging = 0;
int16_t lastStep = -1;
int16_t showNotes = 0;
int16_t loopPlayList = 0;
int16_t showLyrics = 1;

namespace {

HarpLayoutHooks &harpLayoutHooks()
{
    static HarpLayoutHooks hooks;
    return hooks;
}

ZX_HWND windowHandle() { return mainWindow ? mainWindow->hwnd() : 0; }

/// Play steps 3 and 4: start the player where the song stands.
void startPlayer()
{
    // Whatever the player posted before this start is of no use now (an end of song, say,
    // would load the next one).
    if (mainWindow)
        mainWindow->forgetPlayerNotifications();
    practice::beforeStart();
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

void clearPositionDisplays()
{
    beatCounter.setText(QString());
    noteDisplay.setText(QString());
    // A light left on from the last beat would claim a beat that nothing is playing.
    beatLight.setCheck(0);
    scrollDragging = 0;
    if (harpLayoutHooks().releaseAllHoles)
        harpLayoutHooks().releaseAllHoles();
}

void refreshTempoDisplays()
{
    // The tempo in force: the song's, scaled by the practice speed (rounded to the nearest
    // beat per minute; at 100 % as it always was).
    const int32_t tempo = songTempo();
    int bpm = tempo > 0 ? static_cast<int>(60000000 / tempo) : 0;
    if (tempo > 0 && practice::speed() != 100)
        bpm = static_cast<int>(std::lround(60000000.0 * practice::speed() / (100.0 * tempo)));
    tempoText.setText(QStringLiteral("Tempo: %1 bpm").arg(bpm));
    tempoBar.setPos(bpm);
}

void refreshHarpKeyCaption()
{
    // "C Harp (+0va)", with the tuning's name after it when the harp is not a Richter.
    harpKeyButton.setText(
        QString::fromLatin1(harp::harpName(harp::harpKey, harp::harpOctave, harp::harpTuning)));
    harp::recountStatistics();
}

void invalidateNoteStrip() { harp::invalidateNoteStrip(); }

void setHarpLayoutHooks(HarpLayoutHooks hooks) { harpLayoutHooks() = std::move(hooks); }

void highlightHarpHole(int hole, int technique, const char *tabText, bool on)
{
    if (harpLayoutHooks().highlightHole)
        harpLayoutHooks().highlightHole(hole, technique, tabText, on);
}

void setCommandChecked(int id, bool checked)
{
    if (mainWindow)
        mainWindow->setCommandChecked(id, checked);
}

} // namespace qorvina::shell
