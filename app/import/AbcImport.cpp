#include "AbcImport.h"

namespace qorvina::import {

std::vector<TuneTitle> listAbcTunes(std::string_view) { return {}; }

ImportResult readAbc(std::string_view, const ImportOptions &)
{
    ImportResult result;
    result.format = SongFormat::Abc;
    result.error = "ABC tunes cannot be read yet";
    return result;
}

} // namespace qorvina::import
