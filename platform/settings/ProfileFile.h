// The settings file: a small INI file of [sections] and key=value lines, read and
// written by section and key like the private profile services of old. Reading
// tolerates any content (a malformed file reads as "no such key"); writing keeps every
// other line as it was and replaces the file atomically (a temporary file renamed over
// it), so that a crash midway leaves the old file or the new one, never half of one. The
// new file keeps the old one's permissions, and a write reads, changes and replaces the
// file under a lock (QORVINA.INI.lock beside it), so that two running copies of the
// program keep each other's changes.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qorvina::settings {

/// The program's settings file name.
inline constexpr const char *SettingsFileName = "QORVINA.INI";

/// Where the settings file lives: $XDG_CONFIG_HOME/qorvina/QORVINA.INI, or
/// ~/.config/qorvina/QORVINA.INI when XDG_CONFIG_HOME is unset or not absolute.
std::filesystem::path defaultSettingsPath();

class ProfileFile
{
public:
    explicit ProfileFile(std::filesystem::path path) : m_path(std::move(path)) {}
    const std::filesystem::path &path() const { return m_path; }

    /// The value of key in section (both matched without regard to case, blanks around
    /// them ignored), or nothing when the file, the section or the key is missing.
    std::optional<std::string> getString(std::string_view section, std::string_view key) const;
    /// The value as a decimal integer (leading blanks and a sign allowed, digits up to
    /// the first other character), or def when it is missing, has no digits or does not
    /// fit an int.
    int getInt(std::string_view section, std::string_view key, int def) const;

    /// Sets key in section to value, adding the section or key when missing and creating
    /// the file and its directory when needed. False, with the file left as it was, when
    /// it cannot be written or a name or value holds a line break (or the key an '=',
    /// the section a ']').
    bool writeString(std::string_view section, std::string_view key, std::string_view value);
    bool writeInt(std::string_view section, std::string_view key, int value);

private:
    std::filesystem::path m_path;
};

} // namespace qorvina::settings
