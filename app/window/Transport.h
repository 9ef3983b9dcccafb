// The transport's playback commands: what Play, Stop, Rewind, Prev Song, Next Song and
// Reset MIDI do, from the menu, the toolbars and the end of a song alike.
#pragma once

namespace qorvina::shell {

/// Each returns 0.

/// What the hint line says while a Play waits for the built-in synthesizer.
inline constexpr const char *LoadingSoundText = "Loading the sound...";

/// Starts playback of the loaded song at songPosition; "Cannot Play" when the player refuses.
/// On the built-in synthesizer, while its SoundFont or the song's presets still load, the
/// song starts once they have, and the hint line says LoadingSoundText meanwhile.
int Play();
/// Whether a Play waits for the built-in synthesizer; and taking that Play back.
bool waitingToPlay();
void cancelWaitingPlay();
/// Has the built-in synthesizer, when it is the chosen device, load what the loaded song
/// needs, so that a Play finds it ready (after each load).
void prepareSongSound();
/// Stops playback (or a Play that waits) and keeps the position, so that Play resumes there.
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
