// The texts of a MIDI file (track names, lyrics, text events) in UTF-8. Newer files write
// UTF-8; older ones the Windows code page, whose bytes would otherwise show as
// replacement marks.
#pragma once

#include <cstddef>
#include <string>

namespace qorvina::midifile {

/// The n bytes at text in UTF-8: as they are when they are UTF-8 (a character that the end
/// cuts in two is dropped), otherwise read as Windows-1252: "F\xfcr Elise" is Für Elise.
std::string decodeText(const char *text, std::size_t n);

} // namespace qorvina::midifile
