// SongImport: the tunes players have that are not MIDI files (ABC tunes, MusicXML scores,
// text tabs) turned into a Standard MIDI File in memory, which the song loader then reads as
// it reads any file. The kind of file is found by its content, then by its name.
#pragma once

#include "ImportTypes.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qorvina::import {

/// "MIDI file", "ABC tune", "MusicXML score", "text tab": what a message calls the file.
const char *songFormatName(SongFormat format);

/// The kind of song in a file that begins with `head` (as much of it as was read) and is
/// named `path`: an ABC file starts with "X:" or "%abc", MusicXML is XML with a score-partwise
/// or score-timewise root or a zip with META-INF/container.xml, a MIDI file has its header;
/// then the name (.abc, .musicxml, .xml, .mxl, .txt, .tab, .mid ...); then any other text is
/// tried as a tab; the rest is left to the MIDI reader.
SongFormat detectSongFormat(std::string_view head, const std::string &path);

/// The whole file at path; false with error set when it cannot be read, is not a regular
/// file (a folder, a FIFO, a device) or is larger than any song (256 MB).
bool readWholeFile(const std::string &path, std::string &content, std::string &error);
/// Reads the file at path and, unless it is a MIDI file, converts it.
ImportResult importSongFile(const std::string &path, const ImportOptions &options);
/// The same for a file's whole content already read.
ImportResult importSongContent(std::string_view content, const std::string &path,
                               const ImportOptions &options);

} // namespace qorvina::import
