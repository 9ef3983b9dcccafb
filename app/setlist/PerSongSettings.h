// Per-song settings in the running program: what the loaded song's settings are now (the
// harp, the track shown, its transpose, Show Notes ...), putting a song's settings into
// effect, and the memory that keeps them for every song: when a song is left (another
// song is loaded, the play list is emptied, the song is closed, the program ends) its
// settings are kept in its play-list entry and, with "Remember Song Settings" on, in the
// per-song memory (what the player chose for it, not the harp of the song before that was
// still in force); when a song is loaded, the settings its set list gives, or else the
// remembered ones, are put into effect. A song with neither opens as before: with the
// harp last used.
//
// Everything here runs on the user-interface thread.
#pragma once

#include "SongMemory.h"
#include "SongModel.h"
#include "SongSettings.h"

namespace qorvina::shell {

/// The loaded song's settings as the program stands.
SongSettings currentSongSettings();
/// Puts settings into effect: harp key, octave and tuning at once; the track, its
/// transpose, Show Notes and the loop when a song is loaded. Values out of range are left
/// alone; a loop that starts at or after the song's end is not set.
void applySongSettings(const SongSettings &settings);

/// The "Remember Song Settings" option (on unless QORVINA.INI says [Player]
/// RememberSongSettings=0).
bool rememberSongSettings();
/// Sets the option, writes it to the settings file and sets the menu's check mark.
void setRememberSongSettings(bool on);

/// The memory in use: $XDG_DATA_HOME/qorvina/songs.ini as it was when first asked for.
SongMemory &songMemory();

/// The shown song's SongMemory listener: a loaded song's settings (its set list's, or else
/// the remembered ones) are put into effect, as part of the load.
void songSettingsHear(song::Change change);
/// Reads the option; undone by uninstallSongSettings.
void installSongSettings();
void uninstallSongSettings();

/// Keeps the loaded song's settings now (in its entry and, with the option on, in the
/// memory), as leaving it does; nothing when no song is loaded. The memory is written
/// only when the settings differ from those it was last given for the song.
void keepLoadedSongSettings();
/// Writes the loaded song's current settings into its play-list entry (nothing else).
void noteLoadedSongSettings();

} // namespace qorvina::shell
