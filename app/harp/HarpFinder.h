// Which harp for a song: the song's key (from its key signature or estimated from its notes),
// the position a harp plays the song in, what the player can play and owns, and the ranking
// of every owned harp (in the octave it is made in, the song moved by up to two octaves) for
// the shown track. Plain functions over plain data,
// free of windows, so that the Find Harp dialog, `qorvina --rank` and other features (tab
// sheet, set lists, listening) share them.
//
// The ranking counts the notes once per MIDI key (countNotes), then walks each harp over the
// at most 37 keys of its range, so ranking every harp (25 keys x 11 tunings x 5 moves of the
// song) costs well under a millisecond however long the track is (bench/finder).
#pragma once

#include "DisplayNotes.h"
#include "HarpModel.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qorvina::harp {

// ---- The song's key and the harp's position

/// A key: its tonic as a pitch class (0 = C ... 11 = B) and its mode.
struct SongKey {
    int tonic = 0;
    bool minor = false;
    bool fromSignature = false; ///< named by a key-signature event, not estimated
    bool operator==(const SongKey &) const = default;
};

/// The key a key-signature event names: sharps (1-7) or flats (-1 to -7) and the minor flag.
/// Values beyond 7 sharps or flats are folded onto the circle of fifths.
SongKey keyFromSignature(int sharpsFlats, bool minor);

/// "G major", "E minor" (pitch names as noteNames writes them).
std::string keyName(const SongKey &key);

/// The notes of a track counted once per MIDI key: how many start on each key and how long
/// they sound in all (ticks).
struct NoteCounts {
    std::array<int32_t, 256> notes{}; ///< by MIDI key (a damaged file may give keys above 127)
    std::array<int64_t, 256> ticks{};
    int32_t total = 0;
};
NoteCounts countNotes(const DisplayNote *notes, int count);

/// The key of the notes by the Krumhansl-Schmuckler key-finding method: the correlation of
/// the time each pitch class sounds with the major and minor key profiles of Krumhansl and
/// Kessler, over the 24 keys; the best wins (ties: major first, then the lower tonic). C major
/// when there are no notes.
SongKey estimateKey(const NoteCounts &counts);

/// The song's key: the key signature when there is one (sharpsFlats and minor of the first
/// key-signature event at or before the first note), otherwise the estimate.
struct KeySignatureValue {
    int sharpsFlats = 0;
    bool minor = false;
};
SongKey songKey(const NoteCounts &counts, std::optional<KeySignatureValue> signature);

/// The position of a harp for a song: its number on the circle of fifths counted from the
/// harp's key, 1 (the harp's own key) to 12. A song a fifth above the harp's key is in 2nd
/// position ("cross harp"), a whole step above in 3rd, and so on.
int harpPosition(int harpKeyIndex, int songTonic);
/// "1st", "2nd", "3rd", "4th" ... "11th", "12th".
std::string positionName(int position);
/// The standard key (index 0-11) whose harp plays a song of that tonic in that position (1-12).
int keyForPosition(int songTonic, int position);
/// The harps of the first four positions for a song key, one line each:
/// "1st position: G harp" ... "4th position: Bb harp".
std::string positionsText(const SongKey &key);

// ---- The player

/// The techniques a player can play.
struct PlayerSkills {
    int drawBendDepth = 3;  ///< draw bends up to 0 (none), 1 (half step), 2 (whole), 3 (step and a half)
    bool blowBends = true;
    bool overblows = false;
    bool overdraws = false;
    bool operator==(const PlayerSkills &) const = default;
};
/// Every technique.
inline constexpr PlayerSkills kAllSkills{3, true, true, true};
/// Only plain blow and draw notes.
inline constexpr PlayerSkills kNoSkills{0, false, false, false};

/// A harp the player owns: its key index (as harpKeyTable: a standard key, a Low key or High
/// G) and its tuning id.
struct OwnedHarp {
    int16_t key = 5;
    int16_t tuning = Richter;
    bool operator==(const OwnedHarp &) const = default;
};
/// The twelve Richter harps G .. F#: what a player owns until told otherwise.
std::vector<OwnedHarp> twelveRichterHarps();

/// What the player can play and which harps they own (the [Player] section of the settings).
struct PlayerProfile {
    PlayerSkills skills;
    std::vector<OwnedHarp> harps = twelveRichterHarps();
    bool operator==(const PlayerProfile &) const = default;
};

/// Whether the player can play that hole (0-9) and technique in the tuning.
bool canPlay(const PlayerSkills &skills, int tuning, int hole, int technique);
/// How hard a technique is for the ranking: plain 0, half-step bend 1, whole-step bend 2,
/// step-and-a-half bend 3, blow bend 2, overblow or overdraw 4.
int techniqueWeight(int tuning, int hole, int technique);

/// The settings text of an owned harp: the key name, then the tuning's name unless Richter
/// ("C", "D Country").
std::string ownedHarpText(const OwnedHarp &harp);
/// Reads one such text (key name without regard to case, tuning as tuningIndex reads it);
/// nothing when it names no harp.
std::optional<OwnedHarp> parseOwnedHarp(std::string_view text);
/// Comma-separated harps ("G,Ab,...,D Country"); reading skips blanks around the items.
std::string ownedHarpsText(std::span<const OwnedHarp> harps);
/// The harps of such a list in its order, repeats dropped; nothing when an item names no harp
/// or the list is empty. With goneTunings, an item of a known key whose tuning no tuning file
/// has now (a player's file removed) is that key's Richter harp, the tuning's name added there.
std::optional<std::vector<OwnedHarp>> parseOwnedHarps(std::string_view text,
                                                      std::vector<std::string> *goneTunings = nullptr);

/// The words of `--can`: bend1, bend2, bend3 (draw bends up to that depth), blowbend,
/// overblow, overdraw, all and none, comma-separated; nothing when a word is unknown.
std::optional<PlayerSkills> parseSkills(std::string_view text);

// ---- The ranking

/// One harp in one octave, judged for one song and one player.
struct HarpRank {
    int16_t key = 5;       ///< index into harpKeyTable
    int16_t octave = 5;    ///< 0-10, the octave the harp is read in: 5 for the octave it is made in
    int16_t tuning = Richter;
    int8_t position = 1;   ///< 1-12 for the song's tonic
    int32_t unplayable = 0; ///< notes not on the harp or outside the player's skills
    int32_t bends = 0;      ///< playable notes that need a bend (draw or blow)
    int32_t overs = 0;      ///< playable notes that need an overblow or overdraw
    int32_t hardness = 0;   ///< the weighted sum of the techniques of the playable notes
    int32_t middle = 0;     ///< notes in holes 4 to 7
    int32_t total = 0;      ///< the song's notes
    /// The share of the song's notes in holes 4 to 7, 0 to 1.
    double middleShare() const { return total > 0 ? double(middle) / total : 0.0; }
};

/// The ranking rule, as the Find Harp dialog's help text says it.
extern const char kRankingRule[];

/// Whether a ranks before b: fewer unplayable notes, then less hardness, then the more common
/// position (1st, 2nd, 3rd, 12th, 4th, 5th, then 6th to 11th), then more notes in the middle
/// holes; ties keep the order of tuning, key and octave.
bool ranksBefore(const HarpRank &a, const HarpRank &b);

/// Judges one harp.
HarpRank judgeHarp(const NoteCounts &counts, int songTonic, const PlayerSkills &skills,
                   int key, int octave, int tuning);

/// How far the finder moves a song: at most two octaves either way.
inline constexpr int kMaxSongMove = 2;
/// The whole octaves the song is moved by for a rank: up when the harp is read below the
/// octave it is made in (octave 4 is the song an octave up).
inline int songMove(const HarpRank &r) { return 5 - r.octave; }

/// A ranked harp as the finder names it: the harp as the player owns it, then the song's move
/// ("C harp", "Low D harp", "C Country harp, song an octave up", "A harp, song two octaves
/// down").
std::string rankName(const HarpRank &r);

/// Every owned harp in the octave it is made in, with the song moved by whole octaves up to
/// kMaxSongMove either way, best first (on a tie the smaller move first).
std::vector<HarpRank> rankHarps(const NoteCounts &counts, int songTonic,
                                const PlayerSkills &skills, std::span<const OwnedHarp> harps);

/// What the finder is asked about: the shown track's notes counted and the song's key.
struct FindHarpInput {
    bool songLoaded = false;
    NoteCounts counts;
    SongKey key;
};
/// Where the shown track comes from: the main window installs it (through the Find Harp
/// dialog's hooks), so that the dialogs that rank or place the song need not know the window.
void setFindHarpInputSource(std::function<FindHarpInput()> source);
/// The shown track as the source gives it (no song when none is installed).
FindHarpInput findHarpInput();

} // namespace qorvina::harp
