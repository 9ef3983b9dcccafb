// Where the MIDI Setup and Transpose dialogs make their commands available.
#pragma once

namespace qorvina::midiout {

/// Registers the handlers of "&Midi Setup" (10087) and "&Transpose" (10085) with the shell's
/// command registry, which enables them in the menu. Called once the main window exists.
void registerMidiOutCommands();

} // namespace qorvina::midiout
