// The sheet's input from the song the program has loaded: the shown track's note list, the
// harp state, and what the loader does not keep (the title, the time signatures, the written
// tempo), read from the song's file in a pass of its own when a sheet is made.
#pragma once

#include "SheetLayout.h"
#include "SongLyrics.h"

#include <string>

namespace qorvina::sheet {

/// What a sheet needs from a song's file beyond the track store.
struct SongMeta {
    bool read = false;            ///< the file could be opened and had a header
    int division = 0;             ///< ticks per quarter note as the header says
    std::string sequenceName;     ///< the first sequence name of track 0, UTF-8; may be empty
    /// The first karaoke title line ("@T", in a text event or a track name of any track)
    /// without its mark, UTF-8; found also where the file does not say it is a karaoke file.
    std::string karaokeTitle;
    int32_t tempo = 500000;       ///< the first tempo event, else 120 BPM
    std::vector<TimeSignature> timeSignatures; ///< every time signature, by tick
};

/// Reads path for its title, tempo and time signatures; read is false when it cannot.
SongMeta readSongMeta(const std::string &path);

/// The text of a note as the view writes it: its tab text (or, with showNotes, its pitch
/// name) when the harp can play it, else its pitch and octave in brackets, "[C#+1]".
SheetNote sheetNote(int key, int32_t startTick, int32_t endTick, bool showNotes);

/// Whether a track name is one that editors give the track of the tempo map ("Tempo",
/// "Conductor", "Tempo Track" ...), in any letter case: no song's title.
bool isConductorName(const std::string &name);

/// The sheet's title: the karaoke "@T" title (the loader's, else the first in the file),
/// else the name of track 0 (a format 0 song's only track) unless it is empty or a
/// conductor name, else the file's name without folder and extension.
std::string songTitle(const SongMeta &meta, const std::vector<std::string> &karaokeTitles,
                      const std::string &path);

/// The sheet's words from syllables of a song (in tick order): each without its blanks, on
/// the line of its verse, and with a hyphen after it where its word goes on in the next
/// syllable of the verse, as songbooks print them ("A- ma- zing"). A song marks the ends of
/// its words with blanks ("zing "), else with the end of a line; in one that writes no
/// blank at all every syllable may be a word, and only the hyphens it writes itself stand.
std::vector<Syllable> sheetWords(const std::vector<midifile::LyricSyllable> &syllables);

/// The sheet of the loaded song: the display notes under the current harp and tuning, the
/// harp caption, the song's words from the shown track's start on (sheetWords), the title as songTitle gives it, and the meta of the file
/// at path.
SheetInput songSheetInput(const std::string &path, bool showNotes);

} // namespace qorvina::sheet
