// The user's base folders of the XDG base directory rules, for the settings file, the
// per-song memory and the user's SoundFonts. No Qt, so modules without windows use it too.
#pragma once

#include <filesystem>

namespace qorvina::settings {

/// The folder the environment variable (XDG_CONFIG_HOME, XDG_DATA_HOME ...) names when it
/// is an absolute path; otherwise underHome (".config", ".local/share" ...) below the home
/// folder ($HOME, else the user's entry in the password database, else /tmp).
std::filesystem::path xdgBaseDir(const char *variable, const char *underHome);

} // namespace qorvina::settings
