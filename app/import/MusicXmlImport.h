// MusicXmlImport: MusicXML scores (partwise or timewise, plain or the compressed .mxl) read
// with pugixml (and libzip for .mxl) into a song of one part per score part.
#pragma once

#include "ImportTypes.h"

#include <string>
#include <string_view>

namespace qorvina::import {

/// Reads a score (the file's content, XML or the .mxl archive) into song; false with the
/// reason, where the text fails its line and column, when it cannot.
bool readMusicXmlScore(std::string_view content, ImportSong &song, std::string &error);
/// The same written as a Standard MIDI File; path is only for its name.
ImportResult readMusicXml(std::string_view content, const std::string &path);

} // namespace qorvina::import
