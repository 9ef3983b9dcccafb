// SmfWriter: a song gathered by an importer (notes per part, tempo, metre, key, words) written
// as a format 1 Standard MIDI File in memory. Every imported format goes through it, so the
// song reader and loader see one kind of file whatever was opened.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qorvina::import {

/// One sounding note of a part, in ticks of the song's division.
struct ImportNote {
    int32_t tick = 0;
    int32_t length = 0;
    int key = 60;
    int velocity = 90;
};

/// One syllable of the words, at the tick of the note it is sung on.
struct ImportSyllable {
    int32_t tick = 0;
    std::string text; ///< UTF-8; a trailing '-' when the word goes on
};

/// One part: a track of its own, on its own channel.
struct ImportPart {
    std::string name;
    int program = 22; ///< General MIDI program, 0-based (22 = harmonica)
    std::vector<ImportNote> notes;
    std::vector<ImportSyllable> words;
};

struct ImportTempo {
    int32_t tick = 0;
    int32_t microsPerQuarter = 500000;
};
struct ImportMetre {
    int32_t tick = 0;
    int numerator = 4;
    int denominator = 4; ///< the beat's note value: 2, 4, 8 ...
};
struct ImportKey {
    int32_t tick = 0;
    int sharpsFlats = 0;
    bool minor = false;
};

/// A whole imported song.
struct ImportSong {
    std::string title; ///< the first track's name: the sheet's title
    int division = 480; ///< ticks per quarter note
    std::vector<ImportTempo> tempos;
    std::vector<ImportMetre> metres;
    std::vector<ImportKey> keys;
    std::vector<ImportPart> parts;
};

/// The song as a format 1 file: a conductor track (title, tempo, metre, key), then one track
/// per part (at most 15, channels 0-15 without the drum channel 9).
std::vector<uint8_t> writeSmf(const ImportSong &song);

} // namespace qorvina::import
