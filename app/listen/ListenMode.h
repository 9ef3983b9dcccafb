// Practice > Listen in the window: while it is on, Listen is a user of the listening
// session (ListeningSession.h), which hears the input on its own thread and hands Listen
// each heard pitch on the song's time line, as soon as the listener wakes it and at every
// tick of its timer (kLivePollMs); the clock stands while the song holds (Wait for Me) and
// runs on from when the held note was heard to begin. Listen judges each note of the shown
// track whose window has closed, gives its box a green or red edge and says on the hint
// line and the note display what was heard. At the song's end or a loop's return the score
// shows on the hint line and in Statistics. The judge is made again whenever the shown notes
// change (a transposition, another track or song).
//
// The input: the microphone chosen in Listen Setup (QORVINA.INI [Listen]), heard from the
// moment Listen is turned on; or, when QORVINA_LISTEN_WAV names a WAV file, that recording,
// played in real time from the song's position each time the song starts playing, so that
// the recording's time 0 is the song's start. Without either there is no input device to
// listen to: the user is told so and the item stays off. The judge's tolerances and the
// input level come from the same settings.
#pragma once

#include "SongModel.h"

#include <cstdint>
#include <string>

namespace qorvina::shell::listening {

/// Turns listening on or off (Practice > Listen).
void toggle();
bool isOn();
/// Whether a wrong note's text holds the note display (the sounded notes then leave it).
bool holdsNoteDisplay();
/// The shown song's Listening listener: after another song, track or transposition the
/// judge is made again for the notes now shown; a load also forgets the last score.
void songChanged(song::Change change);
/// The player's notifications, from the main window (the others reach Listen through the session).
void onEnd();
void onLoopPass();
/// What Listen says, once, when it hears a microphone while the shown track sounds through
/// the speakers (play mode All or Solo): the microphone hears the program's own melody as if
/// the player played it, and Mute plays all but the shown track. Empty when nothing is to be
/// said (a recording is the input, or the play mode is Mute already).
std::string ownSoundAdvice(int playMode, bool fromMicrophone);
/// Says it once a run (when there is something to say) and offers the Mute play mode; Yes
/// plays all but the shown track from then on (through the Frame).
void offerToMute(bool fromMicrophone);
/// The score of the last pass ("38 of 42 notes, 90 %"), empty before any.
std::string lastScore();

} // namespace qorvina::shell::listening
