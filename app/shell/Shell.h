// What the program's windows and dialogs share: the playback commands of the transport,
// the small display refreshes other windows ask for, the application-wide state of the
// shell, and the command registry that enables a menu item or toolbar button as soon as a
// handler for its number exists. The handlers themselves stand in one table
// (CommandTable.h).
//
// Everything here runs on the user-interface thread.
#pragma once

#include "CommandRegistry.h"

#include <cstdint>
#include <functional>

class QWidget;
class Cwm_MainWnd;

namespace qorvina::shell {

// ---- Application-wide state of the shell ----

/// The program's main window, null before it exists and after it is gone.
extern Cwm_MainWnd *mainWindow;
/// Play mode given to the player: 0 All, 1 Solo, 2 Mute (cycled by the transport toolbar).
extern int16_t appPlayMode;
/// Ticks at which playback stands, was sought or last stopped; the next Play starts here.
extern int32_t songPosition;
/// 1 while the user drags the main window's scroll thumb.
extern int16_t scrollDragging;
/// Last sixteenth-note step whose position displays were shown (-1: none yet).
extern int16_t lastStep;
/// Options of the Options menu: note names instead of tab texts, and the play list loops.
/// Whoever toggles one refreshes what depends on it (the view, the menu check mark).
extern int16_t showNotes;
extern int16_t loopPlayList;
/// Show Lyrics: the words line under the ruler for a song with words (1 at start; the choice
/// is remembered in the settings file, [View] ShowLyrics).
extern int16_t showLyrics;

// ---- Playback commands (each returns 0) ----

/// Starts playback of the loaded song at songPosition; "Cannot Play" when the player refuses.
int Play();
/// Stops playback and keeps the position, so that Play resumes there.
int Stop();
/// Moves to the start (playback that runs goes on from there).
int Rewind();
/// Loads the previous / next play-list entry, beeping at either end; a running song goes
/// on with the new entry from its start (or with the same one, where it stood).
int PreviousSong();
int NextSong();
/// Turns every note off on the chosen device (when it can be opened).
int ResetMidi();

// ---- Displays ----

/// Empties the beat counter and note display, ends a thumb drag and releases the holes
/// the Harp Layout dialog shows pressed.
void clearPositionDisplays();
/// Shows the song's tempo in the tempo text ("Tempo: %d bpm") and on the tempo bar.
void refreshTempoDisplays();
/// Writes the harp key and octave on the harp key button ("%s Harp (%c%dva)") and
/// recounts the statistics.
void refreshHarpKeyCaption();
/// Repaints the note strip of the tablature view (nothing while there is no view).
void invalidateNoteStrip();

// ---- The Harp Layout dialog ----

/// Harp Layout highlighting: hole (0-9), technique code, tab text, pressed or released.
/// The Harp Layout dialog installs these while it is open; without them nothing happens.
struct HarpLayoutHooks {
    std::function<void(int hole, int technique, const char *tabText, bool on)> highlightHole;
    std::function<void()> releaseAllHoles;
};
void setHarpLayoutHooks(HarpLayoutHooks hooks);
/// Presses or releases a hole of the Harp Layout dialog through its hooks.
void highlightHarpHole(int hole, int technique, const char *tabText, bool on);

/// Sets the check mark of a command in the menu (Show Notes, Loop).
void setCommandChecked(int id, bool checked);

} // namespace qorvina::shell
