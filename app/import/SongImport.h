// SongImport: the tunes players have that are not MIDI files (ABC tunes, MusicXML scores,
// text tabs) turned into a Standard MIDI File in memory, which the song loader then reads as
// it reads any file. The kind of file is found by its content, then by its name.
#pragma once

#include "TextTab.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qorvina::import {

enum class SongFormat { Midi, Abc, MusicXml, TextTab };

/// "MIDI file", "ABC tune", "MusicXML score", "text tab": what a message calls the file.
const char *songFormatName(SongFormat format);

/// The kind of song in a file that begins with `head` (as much of it as was read) and is
/// named `path`: an ABC file starts with "X:" or "%abc", MusicXML is XML with a score-partwise
/// or score-timewise root or a zip with META-INF/container.xml, a MIDI file has its header;
/// then the name (.abc, .musicxml, .xml, .mxl, .txt, .tab, .mid ...); then any other text is
/// tried as a tab; the rest is left to the MIDI reader.
SongFormat detectSongFormat(std::string_view head, const std::string &path);

/// One tune of an ABC file: its X: number and its first title.
struct TuneTitle {
    int number = 0;
    std::string title;
};

struct ImportOptions {
    /// The harp a text tab is read for when it names none.
    TabHarp harp;
    TabNotation notation = TabNotation::Auto;
    /// The X: number of the ABC tune to open; 0 for the first (or the one chooseTune picks).
    int tune = 0;
    /// Asked which tune to open when a file holds several and no tune was named: the index
    /// into the list, or -1 to open none. Without it the first tune is opened.
    std::function<int(const std::vector<TuneTitle> &)> chooseTune;
    /// The ABC converter and how long it may take.
    std::string abc2midi = "abc2midi";
    int timeoutMs = 20000;
};

struct ImportResult {
    SongFormat format = SongFormat::Midi;
    /// The song as a Standard MIDI File; empty for a MIDI file (read as it is) and on failure.
    std::vector<uint8_t> midi;
    /// Why the file could not be read, with the line and column where the reader gave up;
    /// empty when it was read.
    std::string error;
    /// What was left out of a file that was read otherwise ("line 3, column 7: '+11'" a line).
    std::string warnings;
    /// The tune chooser was asked and chose none.
    bool cancelled = false;

    bool converted() const { return format != SongFormat::Midi && error.empty() && !cancelled; }
};

/// Reads the file at path and, unless it is a MIDI file, converts it.
ImportResult importSongFile(const std::string &path, const ImportOptions &options);
/// The same for a file's whole content already read.
ImportResult importSongContent(std::string_view content, const std::string &path,
                               const ImportOptions &options);

} // namespace qorvina::import
