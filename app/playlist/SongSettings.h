// The settings a player keeps for one song: the harp (key, octave, tuning), the track
// shown, the speed, the transpose of the shown track, the practice loop and whether note
// names are shown. A set list carries them beside each entry, and the per-song memory
// keeps them for every song played, both in the same one-line text form:
//
//     key=G;octave=4;tuning=Richter;track=1;speed=80;transpose=-2;loop=1920-7680;notes=1
//
// Only the fields that differ from the defaults are written; reading takes the fields in
// any order, ignores names it does not know, and reads a value out of range as the
// default, so that a hand-edited or foreign line never stops a song from loading.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qorvina::shell {

struct SongSettings {
    int key = 5;                     ///< index into the harp key table (0 G .. 11 F#), 5 = C
    int octave = 5;                  ///< 0..10
    int tuning = 0;                  ///< tuning id of the harp model, 0 = Richter
    int track = -1;                  ///< slot 0..15 shown; -1 = the one the loader chooses
    int speed = 100;                 ///< percent of the song's tempo, 25..200
    int transpose = 0;               ///< semitones applied to the shown track, -48..48
    int32_t loopStart = -1;          ///< practice loop in ticks; both -1 = no loop
    int32_t loopEnd = -1;
    bool notes = false;              ///< note names instead of tab texts
    /// A tuning named that no tuning file has now (a player's file removed): the harp falls
    /// back to Richter and the program says so.
    std::string goneTuning;

    bool hasLoop() const { return loopStart >= 0 && loopEnd > loopStart; }
    bool operator==(const SongSettings &) const = default;
};

inline constexpr int kMinSpeed = 25, kMaxSpeed = 200;
inline constexpr int kMinTranspose = -48, kMaxTranspose = 48;

/// The fields of SongSettings as bits, for a text that names only some of them.
enum SongField : unsigned {
    FieldKey = 1u << 0,
    FieldOctave = 1u << 1,
    FieldTuning = 1u << 2,
    FieldTrack = 1u << 3,
    FieldSpeed = 1u << 4,
    FieldTranspose = 1u << 5,
    FieldLoop = 1u << 6,
    FieldNotes = 1u << 7,
};
/// The fields that stay in force from one song to the next unless a song's settings say
/// otherwise: the harp, the speed and Show Notes (a load resets the track shown, the
/// transpose and the loop, whose defaults mean the load's own).
inline constexpr unsigned kCarriedFields = FieldKey | FieldOctave | FieldTuning | FieldSpeed | FieldNotes;

/// The fields in which a and b differ.
unsigned differingFields(const SongSettings &a, const SongSettings &b);
/// into with the fields named by fields taken from from.
SongSettings withFields(SongSettings into, const SongSettings &from, unsigned fields);

/// The fields of s that differ from the defaults, as "name=value" joined by ';' in the
/// order of the struct; "" when every field has its default.
std::string formatSongSettings(const SongSettings &s);
/// The fields of s named by fields, in the same form, each also at its default (a track or
/// a loop only when there is one).
std::string formatSongSettings(const SongSettings &s, unsigned fields);

/// Reads text in the form formatSongSettings writes. Blanks around names and values are
/// ignored, names, key names and tuning names match as the harp model matches them; an unknown name is
/// skipped, and a value that is malformed or out of range leaves that field's default. A
/// tuning name no tuning has is Richter, the name kept in goneTuning. named, when given, gets
/// the fields the text gave a value.
SongSettings parseSongSettings(std::string_view text, unsigned *named = nullptr);

} // namespace qorvina::shell
