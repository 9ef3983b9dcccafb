#include "MusicXmlImport.h"

namespace qorvina::import {

ImportResult readMusicXml(std::string_view, const std::string &)
{
    ImportResult result;
    result.format = SongFormat::MusicXml;
    result.error = "MusicXML scores cannot be read yet";
    return result;
}

} // namespace qorvina::import
