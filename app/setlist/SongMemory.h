// The per-song memory: the settings of every song the player has used, kept in
// $XDG_DATA_HOME/qorvina/songs.ini and keyed by a hash of the song file's content, so that
// a song that was moved, renamed or copied is still known. The 1,000 songs used most
// recently are kept; the file lists them most recent first:
//
//     [Songs]
//     3f0c...e1=key=G;octave=4;speed=80
//
// An entry names what the player chose for the song: of the harp, the speed and Show Notes
// only what was chosen (a default chosen is named too), so that a song opens with the ones
// it does not name as they are in force.
//
// Reading tolerates anything (lines that are no entry are skipped, values out of range
// read as defaults); writing replaces the file atomically, reading and changing it under a
// lock (songs.ini.lock beside it) so that two running copies keep each other's songs.
#pragma once

#include "SongSettings.h"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qorvina::shell {

/// SHA-256 of the file's bytes, as 64 lower-case hex digits; "" when it cannot be read.
std::string contentHash(const std::string &path);

/// $XDG_DATA_HOME/qorvina/songs.ini, or ~/.local/share/qorvina/songs.ini when
/// XDG_DATA_HOME is unset or not absolute.
std::filesystem::path defaultSongMemoryPath();

class SongMemory
{
public:
    static constexpr int kCapacity = 1000;

    explicit SongMemory(std::filesystem::path file) : m_path(std::move(file)) {}
    const std::filesystem::path &path() const { return m_path; }

    /// The settings kept for the song of this hash, or nothing; named, when given, gets the
    /// fields its entry names (SongField bits).
    std::optional<SongSettings> recall(const std::string &hash, unsigned *named = nullptr) const;
    /// Keeps s for the song of this hash as the most recent one, dropping the least
    /// recently used beyond kCapacity. False (file unchanged) when it cannot be written.
    /// Writes the fields that differ from the defaults, or those named by fields.
    bool remember(const std::string &hash, const SongSettings &s);
    bool remember(const std::string &hash, const SongSettings &s, unsigned fields);
    /// The hashes kept, most recent first.
    std::vector<std::string> hashes() const;

private:
    using Entries = std::vector<std::pair<std::string, std::string>>; ///< hash, settings text
    Entries load() const;

    std::filesystem::path m_path;
};

} // namespace qorvina::shell
