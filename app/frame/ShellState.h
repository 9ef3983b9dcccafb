// The application-wide state the window and the features share: the play mode, the song
// position, the scroll drag and the options of the Options menu. On the user-interface
// thread only.
#pragma once

#include <cstdint>

namespace qorvina::shell {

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
/// True once a termination signal (SIGTERM, SIGINT, SIGHUP) ends the program: nothing is
/// asked on the way out.
extern bool terminating;

} // namespace qorvina::shell
