// The sheet's input from the song the program has loaded: the shown track's note list, the
// harp state, and what the loader does not keep (the title, the time signatures, the written
// tempo), read from the song's file in a pass of its own when a sheet is made.
#pragma once

#include "SheetLayout.h"

#include <string>

namespace qorvina::sheet {

/// What a sheet needs from a song's file beyond the track store.
struct SongMeta {
    bool read = false;            ///< the file could be opened and had a header
    int division = 0;             ///< ticks per quarter note as the header says
    std::string sequenceName;     ///< the first sequence name of track 0, UTF-8; may be empty
    int32_t tempo = 500000;       ///< the first tempo event, else 120 BPM
    std::vector<TimeSignature> timeSignatures; ///< every time signature, by tick
};

/// Reads path for its title, tempo and time signatures; read is false when it cannot.
SongMeta readSongMeta(const std::string &path);

/// The text of a note as the view writes it: its tab text (or, with showNotes, its pitch
/// name) when the harp can play it, else its pitch and octave in brackets, "[C#+1]".
SheetNote sheetNote(int key, int32_t startTick, int32_t endTick, bool showNotes);

/// The sheet of the loaded song: the display notes under the current harp and tuning, the
/// harp caption, the song's words, and the meta of the file at path. The title is the
/// karaoke "@T" title, else the sequence name of track 0, else the file's name without folder
/// and extension.
SheetInput songSheetInput(const std::string &path, bool showNotes);

} // namespace qorvina::sheet
