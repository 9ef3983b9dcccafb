// The words of a song: the syllables of its lyric events (meta type 5) or, in karaoke files,
// of its text events (meta type 1), each at the tick it is sung, with the ends of lines and
// paragraphs, and the karaoke information lines ("@T" title, "@L" language, "@K", "@V", "@I").
//
// The track store never sees any of this: the song loader collects the texts while its storing
// pass reads the file and leaves the result in `songLyrics`, for the view's words line, the
// `--lyrics` listing and the tab sheet.
//
// Which texts are words:
//  - lyric events, whenever the file has any (they win over karaoke text events);
//  - otherwise, text events of the tracks named "Words" when there are such tracks;
//  - otherwise, in a file that says "@KMIDI KARAOKE FILE" in a text event, every text event.
// In a karaoke text a leading '/' starts a new line and a leading '\' a new paragraph; in a
// lyric event a carriage return or line feed at either end does the same (CR a line, LF a
// paragraph). A text that starts with '@' is an information line, never a syllable. Texts
// are decoded as track names are: UTF-8 when valid, else Windows-1252.
#pragma once

#include "TextDecoding.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qorvina::midifile {

/// What ends after a syllable: nothing, a line or a paragraph (which also ends a line).
enum class LyricBreak : uint8_t { None, Line, Paragraph };

struct LyricSyllable {
    int32_t tick = 0;       ///< absolute time of the event in ticks
    std::string text;       ///< UTF-8, break marks taken off, control characters as blanks
    LyricBreak breakAfter = LyricBreak::None;
    bool operator==(const LyricSyllable &) const = default;
};

struct SongLyrics {
    /// Ordered by tick; syllables at equal ticks keep their order in the file.
    std::vector<LyricSyllable> syllables;
    /// The '@' lines as written ("@TOh! Susanna"), in file order.
    std::vector<std::string> infoLines;

    bool empty() const { return syllables.empty(); }
    /// The texts of the "@T" lines without their mark: the title first, then usually the
    /// author and the arranger.
    std::vector<std::string> titles() const;
    /// Index of the syllable sung at tick: the last one whose tick is at or before it; -1
    /// before the first.
    int sungAt(int32_t tick) const;
};

/// The words of the loaded song; empty when it has none or no song is loaded.
extern SongLyrics songLyrics;

/// At most this many syllables (and as many information lines) are kept of one song; a
/// hostile file of millions of text events costs no more than this.
inline constexpr std::size_t kMaxLyricTexts = 65536;

/// Gathers the texts of one reading of a file and decides at its end which are the words.
class LyricsCollector {
public:
    /// Forgets everything: the start of a file.
    void clear();
    /// A meta event of type 1 (text), 3 (track name) or 5 (lyric) of track chunk `track` at
    /// `tick`, with its n bytes as read (Cut when the reader's buffer may have cut them);
    /// other types are ignored.
    void addMeta(int track, int type, int32_t tick, const char *text, std::size_t n,
                 TextEnd end = TextEnd::Whole);
    /// The song's words from what was added.
    SongLyrics finish() const;

private:
    struct Text {
        int track;
        int32_t tick;
        std::string text; ///< decoded
    };
    std::vector<Text> lyricEvents_;
    std::vector<Text> textEvents_;
    /// Per track chunk, 1 when its last name is "Words".
    std::vector<uint8_t> namedWords_;
    bool karaokeMark_ = false;
};

} // namespace qorvina::midifile
