// AbcImport: ABC tunes, converted by abc2midi (Debian's abcmidi) run as a process of its own
// with its arguments as a list, in a temporary folder that is always removed.
#pragma once

#include "SongImport.h"

#include <string>
#include <string_view>
#include <vector>

namespace qorvina::import {

/// The tunes of an ABC file: their X: numbers and first T: titles, in file order.
std::vector<TuneTitle> listAbcTunes(std::string_view content);

/// Converts one tune of the file (options.tune, or the chooser's pick, or the first).
ImportResult readAbc(std::string_view content, const ImportOptions &options);

} // namespace qorvina::import
