// AbcImport: ABC tunes, converted by abc2midi (Debian's abcmidi) run as a process of its own
// with its arguments as a list, in a temporary folder that is always removed.
#pragma once

#include "ImportTypes.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qorvina::import {

/// The tunes of an ABC file: their X: numbers and first T: titles, in file order.
std::vector<TuneTitle> listAbcTunes(std::string_view content);

/// abc2midi's MIDI file written again as every imported song is: tracks named ("Melody",
/// "Chords", "Voice 2" ... unless it names them), the words as lyric events, without its
/// track labels and comments; the title as the first track's name. Empty when it is no
/// MIDI file or sounds no note.
std::vector<uint8_t> tidyConvertedTune(const std::vector<uint8_t> &bytes, const std::string &title);

/// Converts one tune of the file (options.tune, or the chooser's pick, or the first).
ImportResult readAbc(std::string_view content, const ImportOptions &options);

} // namespace qorvina::import
