// MusicXmlImport: MusicXML scores (partwise or timewise, plain or the compressed .mxl) read
// with pugixml (and libzip for .mxl) into a song of one part per score part.
#pragma once

#include "SongImport.h"

#include <string>
#include <string_view>

namespace qorvina::import {

/// Reads a score from the file's content; path is only for its name.
ImportResult readMusicXml(std::string_view content, const std::string &path);

} // namespace qorvina::import
