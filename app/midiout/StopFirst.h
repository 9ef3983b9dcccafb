// The refusal both MIDI dialogs give while a song plays: the player holds the chosen
// device open and reads the track store, so neither may change under it.
#pragma once

namespace qorvina::midiout {

/// While a song plays: says "Please STOP playing first" under caption, owned by the main
/// window, and returns true. False, saying nothing, when nothing plays.
bool refuseWhilePlaying(const char *caption);

} // namespace qorvina::midiout
