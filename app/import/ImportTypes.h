// The kinds of song the importers read and what they are told and give back.
#pragma once

#include "TextTab.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qorvina::import {

enum class SongFormat { Midi, Abc, MusicXml, TextTab };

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

} // namespace qorvina::import
