// The transport's playback commands: what Play, Stop, Rewind, Prev Song, Next Song and
// Reset MIDI do, from the menu, the toolbars and the end of a song alike.
#pragma once

namespace qorvina::shell {

/// Each returns 0.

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

} // namespace qorvina::shell
