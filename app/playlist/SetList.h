// Set lists: the play list kept as an M3U playlist, so that other players can play it too,
// with each song's settings on a comment line before its entry that they skip:
//
//     #EXTM3U
//     #QORVINA:key=G;octave=4;speed=80
//     blues/shuffle in g.mid
//     #QORVINA:
//     /home/me/other songs/waltz.mid
//
// A song below the list's folder is written relative to it, any other with its full path;
// the text is UTF-8 (file names are taken as the bytes the system gives). A name that
// would not read back as itself from a line of its own (a control character, a blank at
// either end, bytes that are not UTF-8) is written as a file:// address instead, its
// bytes in percent escapes, as other players read them too. An empty
// "#QORVINA:" line says "every setting at its default", which is not the same as no line
// at all: an entry without one (as other players write them) takes the song's remembered
// settings instead.
//
// Reading accepts what other players write: plain lists of names, #EXTINF and other
// comment lines, CRLF line ends, a byte order mark, file:// addresses. These are plain
// functions over text; reading and writing files is in SetListFile.h.
#pragma once

#include "SongSettings.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qorvina::shell {

struct SetListEntry {
    std::string path;                     ///< full path (or a foreign address, as written)
    std::optional<SongSettings> settings; ///< what the list says for this song, if anything
    bool missing = false;                 ///< no such file when the list was read
    bool operator==(const SetListEntry &) const = default;
};

enum class SetListError {
    None,
    NotAPlaylist, ///< a line holds control characters or is absurdly long (a binary file)
    Empty,        ///< no entries at all
    NotAFile,     ///< a folder, a FIFO, a device: only regular files are read
    TooLarge,     ///< larger than kLargestSetList
};

/// No playlist line comes near this; a longer one is taken for a binary file.
inline constexpr std::size_t kLongestSetListLine = 8192;
/// No set list comes near this many bytes (32,767 songs with long paths and settings take
/// a few MB); a larger file is refused before it is read.
inline constexpr long long kLargestSetList = 64LL << 20;

struct ParsedSetList {
    SetListError error = SetListError::None;
    int badLine = 0;                   ///< 1-based number of the first line refused
    bool hasHeader = false;            ///< the text starts with #EXTM3U
    std::vector<SetListEntry> entries; ///< at most the capacity asked for
    int droppedEntries = 0;            ///< entries beyond the capacity, not kept
};

/// True for names ending in .m3u or .m3u8 (any case).
bool isSetListName(const std::string &path);

/// Reads a set list line by line, so that a file that is no list is refused at the first
/// line that shows it, the rest unread. parseSetList below in one call.
class SetListReader
{
public:
    SetListReader(std::filesystem::path folder, int capacity);
    /// Takes the next line, without its '\n'. False once the text was refused: stop then.
    bool addLine(std::string_view raw);
    /// The list read (Empty when it named no song).
    ParsedSetList finish();

private:
    std::filesystem::path m_folder;
    int m_capacity;
    int m_lineNumber = 0;
    std::optional<SongSettings> m_pending;
    ParsedSetList m_list;
};

/// Reads the text of a set list whose file lies in folder (relative entries are taken
/// against it). Keeps the first capacity entries and counts the rest. Does not look at
/// the disk: missing is false everywhere (see markMissingSongs).
ParsedSetList parseSetList(std::string_view text, const std::filesystem::path &folder, int capacity);

/// Sets missing on every entry that names no regular file. The number of missing ones.
int markMissingSongs(std::vector<SetListEntry> &entries);

/// How path is written in a list kept in folder: relative when the song lies in the
/// folder or below it, the full path otherwise (a relative path is taken against the
/// working folder; a foreign address is kept as it is); a file:// address when the name
/// would not read back as itself.
std::string pathInList(const std::string &path, const std::filesystem::path &folder);

/// The text of a set list kept in folder: the header, then per entry its settings line
/// (when it has settings) and its path.
std::string formatSetList(const std::vector<SetListEntry> &entries, const std::filesystem::path &folder);

} // namespace qorvina::shell
