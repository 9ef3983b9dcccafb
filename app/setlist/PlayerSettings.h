// The player's profile in the settings file, section [Player]: the techniques the player can
// play (DrawBends 0-3, BlowBends, Overblows, Overdraws as 0 or 1) and the harps they own
// (Harps, a comma-separated list such as "G,Ab,...,F#,D Country"). Read as tolerantly as
// [MidiSetup]: a missing or damaged key reads as its default and is written back well-formed,
// so the file repairs itself and the rest of it stays as it was. The section's one other key,
// RememberSongSettings, is kept here too.
#pragma once

#include "HarpFinder.h"

namespace qorvina::settings {
class Settings;
}

namespace qorvina::shell {

/// The profile in use; the defaults until loadPlayerProfile runs.
harp::PlayerProfile &playerProfile();

/// Reads [Player] from file into playerProfile() and writes back every
/// key that was damaged. Returns the number of keys repaired.
int loadPlayerProfile(settings::Settings &file);
/// The same for the program's settings.
int loadPlayerProfile();

/// Makes profile the one in use and writes all of [Player]. False when the file could not
/// be written (the profile is in use all the same).
bool savePlayerProfile(const harp::PlayerProfile &profile, settings::Settings &file);
bool savePlayerProfile(const harp::PlayerProfile &profile);

/// The "Remember Song Settings" option as kept: on unless the file says 0.
bool storedRememberSongSettings();
void storeRememberSongSettings(bool on);

} // namespace qorvina::shell
