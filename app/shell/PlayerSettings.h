// The player's profile in the settings file, section [Player]: the techniques the player can
// play (DrawBends 0-3, BlowBends, Overblows, Overdraws as 0 or 1) and the harps they own
// (Harps, a comma-separated list such as "G,Ab,...,F#,D Country"). Read as tolerantly as
// [MidiSetup]: a missing or damaged key reads as its default and is written back well-formed,
// so the file repairs itself and the rest of it stays as it was.
#pragma once

#include "HarpFinder.h"

#include <filesystem>

namespace qorvina::shell {

/// The profile in use; the defaults until loadPlayerProfile runs.
harp::PlayerProfile &playerProfile();

/// Reads [Player] from the settings file at path into playerProfile() and writes back every
/// key that was damaged. Returns the number of keys repaired.
int loadPlayerProfile(const std::filesystem::path &path);
/// The same for the program's settings file.
int loadPlayerProfile();

/// Makes profile the one in use and writes all of [Player]. False when the file could not
/// be written (the profile is in use all the same).
bool savePlayerProfile(const harp::PlayerProfile &profile, const std::filesystem::path &path);
bool savePlayerProfile(const harp::PlayerProfile &profile);

} // namespace qorvina::shell
