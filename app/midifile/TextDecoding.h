// The texts of a MIDI file (track names, lyrics, text events) in UTF-8. Newer files write
// UTF-8; older ones the Windows code page, whose bytes would otherwise show as
// replacement marks.
#pragma once

#include <cstddef>
#include <string>

namespace qorvina::midifile {

/// How a text's bytes end: where the event ended, or where a length limit (a track name's
/// 30 bytes, the reader's message buffer) cut them off.
enum class TextEnd { Whole, Cut };

/// The n bytes at text in UTF-8: as they are when they are UTF-8, otherwise read as
/// Windows-1252: "F\xfcr Elise" is Für Elise, "Caf\xe9" is Café. Only a Cut text may end
/// in the first bytes of a UTF-8 character; they are dropped. In a Whole text such a last
/// byte is a Windows-1252 letter (è, ê, Ð).
std::string decodeText(const char *text, std::size_t n, TextEnd end = TextEnd::Whole);

} // namespace qorvina::midifile
