// The harmonica model: the ten-hole diatonic harp in the tunings of the tuning files (standard
// Richter first, see TuningFiles.h), its twelve standard keys with the Low keys and High G, the
// octave it is read in, the playing techniques, and the mapping of MIDI keys to tablature. One
// process-wide harp state (key, octave and tuning) plus a 37-entry
// table that buildTabTable() recomputes after every change of key, octave or tuning, so that
// lookups while drawing and playing are plain table reads. No window code here: the view, the dialogs and command-line tools
// all share this module.
#pragma once

#include "Tuning.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qorvina::harp {

/// Playing techniques; the code indexes techniqueWords and is stored in every TabEntry.
enum Technique : uint8_t {
    Draw = 0,   ///< hole drawn (inhaled), unbent
    Blow = 1,   ///< hole blown, unbent
    Bend1 = 2,  ///< the hole's higher reed bent down one semitone
    Bend2 = 3,  ///< bent down two semitones
    Bend3 = 4,  ///< bent down three semitones
    Over = 5,   ///< overblow (holes 1-6) or overdraw (holes 7-10): a semitone above the higher reed
    ValveBend = 6, ///< a valved hole's lower reed bent down one semitone (valved harps only)
};
inline constexpr int kTechniqueCount = 7;
/// The twelve standard keys G .. F# (indices 0-11 of harpKeyTable).
inline constexpr int kKeyCount = 12;
/// Every key of harpKeyTable: the standard keys, the twelve Low keys and High G.
inline constexpr int kAllKeyCount = 25;
inline constexpr int kFirstLowKey = 12;   ///< index of Low G; Low keys follow in the standard order
inline constexpr int kHighGKey = 24;      ///< index of High G
inline constexpr int kTabTableSize = 37;   ///< keys tabLowKey .. tabLowKey + 36 (hole 10 blow)
inline constexpr int kTabTextSize = 8;     ///< longest tab text ("-10bbb", "10Dbbb") and terminator

/// One harp key: its name and its transposition in semitones against a C harp.
struct HarpKey {
    char name[8];
    int16_t semitoneOffset;
};

/// One entry of the tab table: how the harp plays one MIDI key.
struct TabEntry {
    uint8_t holeIndex;            ///< 0-9; the hole number is holeIndex + 1
    uint8_t technique;            ///< a Technique code
    char tabText[kTabTextSize];   ///< e.g. "+4", "3''", "6o"; a draw is the bare hole number
};

/// The twelve keys G .. F# (hole 1 blow G3 .. F#4 in octave 5); one index step of 7 is a fifth
/// up the circle of fifths. Then "Low G" .. "Low F#", each an octave below the standard key of
/// its name (Low F# is F#3, Low D is D3), and "High G" an octave above G (G4), as the makers
/// place them.
extern const HarpKey harpKeyTable[kAllKeyCount];
/// The standard key of the same name as a key index (Low D -> D); the index itself for a
/// standard key.
int standardKeyOf(int harpKeyIndex);
/// Pitch names by pitch class (key mod 12): sharps for C# and F#, flats for Eb, Ab and Bb.
extern const char *const noteNames[12];
/// Index into harpKeyTable of a key name, in any letter case: a name of the table or one of the
/// enharmonic names harps are also sold under (Db, Gb, A#, D#, G#), with "Low" or "High"
/// before it for the Low keys and High G, blanks, dashes and underscores ignored ("Low D",
/// "LowD", "low-db", "High G"); -1 for anything else. The names shown stay those of the table.
int harpKeyIndex(std::string_view name);
/// "Draw", "Blow", "1Bend", "2Bend", "3Bend", "Over!", "VBend" by technique code.
extern const char *const techniqueWords[kTechniqueCount];
/// Semitones above hole 1 blow of a C harp, by hole index (standard Richter tuning).
extern const int16_t blowOffsets[kHoleCount];
extern const int16_t drawOffsets[kHoleCount];

/// The tunings shipped with the program keep these ids (the first six; Spiral, Solo,
/// PowerBender, PowerDraw and Wilde follow); Richter is the standard harp and the default.
enum TuningId : int16_t {
    Richter = 0,
    PaddyRichter = 1,
    Country = 2,
    NaturalMinor = 3,
    HarmonicMinor = 4,
    MelodyMaker = 5,
};
/// The tunings in id order: those shipped with the program first ("Richter", "Paddy Richter",
/// "Country", "Natural Minor", "Harmonic Minor", "Melody Maker", "Spiral", "Solo",
/// "PowerBender", "PowerDraw", "Wilde"), a player's own after them. Replaced as a whole by
/// setTunings (TuningFiles.h loads them); before any load, the shipped ones.
const std::vector<Tuning> &tunings();
/// The number of tunings and the tuning of an id (an id out of range reads as Richter).
int tuningCount();
const Tuning &tuningAt(int tuning);
/// Makes list the tunings (Richter must be first; an empty list keeps the current one) and
/// rebuilds their tab tables; a chosen harpTuning beyond the list falls back to Richter.
void setTunings(std::vector<Tuning> list);
/// Reads the tunings of the tuning folders (TuningFiles.h) and makes them the model's. The
/// problems in one message ("" when there are none): the damaged files, each with its line.
std::string loadTuningFiles();
/// The id of a tuning named name (case and blanks, dashes and underscores ignored, so
/// "paddy-richter" and "PaddyRichter" both name Paddy Richter); -1 when there is none.
int tuningIndex(std::string_view name);

/// Index into harpKeyTable of the chosen harp (0-11, initially 5 = C).
extern int16_t harpKey;
/// Octave the harp is read in (0-10, initially 5): hole 1 blow sounds harpOctave * 12 + offset.
extern int16_t harpOctave;
/// Tuning id of the chosen harp (an index of tunings(), initially Richter).
extern int16_t harpTuning;
/// MIDI key of hole 1 blow and of hole 10 blow (tabLowKey + 36) of the chosen harp.
extern int16_t tabLowKey;
extern int16_t tabHighKey;
/// Entry i describes MIDI key tabLowKey + i; valid after buildTabTable().
extern TabEntry tabTable[kTabTableSize];

/// Semitones above hole 1 blow of a C harp that hole (0-9) sounds with the technique in the
/// chosen harpTuning. Bends never go below the hole's lower reed. Out-of-range arguments give 0.
int16_t holeSemitone(int hole, int technique);
/// The same in a given tuning (an id out of range reads as Richter).
int16_t tuningSemitone(int tuning, int hole, int technique);
/// Whether hole (0-9) really has that technique in the tuning: a bend that would reach the
/// lower reed (or go below it) is no bend, plain blow and draw always exist, a valved hole
/// has its valve bend and no overblow or overdraw, an unvalved one the reverse.
bool hasTechnique(int tuning, int hole, int technique);
/// Whether the hole's draw reed is the higher one, so that its bends are draw bends and its
/// Over! an overblow (holes 1-6 in every tuning here); otherwise blow bends and an overdraw.
bool drawIsHigher(int tuning, int hole);
/// MIDI key that hole (0-9) sounds with the technique on the harp of key index harpKeyIndex,
/// read in the current harpOctave and harpTuning.
int16_t holeKeyNumber(int harpKeyIndex, int hole, int technique);
/// Pitch name of that hole and technique on that harp; independent of the octave.
const char *holeNoteName(int harpKeyIndex, int hole, int technique);

/// How tab texts are written. Classic is the program's own: "+4" blown, "4" drawn, "4'" bent,
/// "4o" overblown; the others are those players also read.
enum class TabNotation : uint8_t {
    Classic = 0,  ///< +4 4 4' 4o
    Signs,        ///< +4 -4 -4' (every note signed by its breath)
    DrawPlain,    ///< 4+ 4 4' (the blow sign after the hole)
    Letters,      ///< 4B 4D 4Db (B blown, D drawn, b per bend step)
    BBends,       ///< +4 -4 -3b -3bb (signs, b per bend step)
};
inline constexpr int kTabNotationCount = 5;
/// How overblows and overdraws are marked: "o" for both (the classic), "o" and "od", or "ob"
/// and "od".
enum class OverMarks : uint8_t { O = 0, OOd, ObOd };
inline constexpr int kOverMarksCount = 3;
/// The notation and over marks the tab table's texts are written in (Classic and O at first).
extern TabNotation tabNotation;
extern OverMarks overMarks;
/// The names of the notations and of the marks, as --notation and the settings take them:
/// "classic", "signs", "draw-plain", "letters", "b-bends"; "o", "o/od", "ob/od".
extern const char *const tabNotationNames[kTabNotationCount];
extern const char *const overMarksNames[kOverMarksCount];
/// Reads "NAME" or "NAME,MARKS" (blanks and letter case ignored); false when a part is
/// unknown, leaving notation and marks unchanged.
bool parseNotation(std::string_view text, TabNotation &notation, OverMarks &marks);
/// The tab text of a hole (0-9) and technique of the tuning in a notation.
std::string tabTextIn(int tuning, int hole, int technique, TabNotation notation, OverMarks marks);

/// Recomputes tabLowKey, tabHighKey and tabTable from harpKey, harpOctave and harpTuning, the
/// texts in tabNotation and overMarks.
void buildTabTable();

/// The 37 entries of a tuning's tab table, entry i for the key i semitones above hole 1
/// blow: what buildTabTable() fills for any key and octave. An entry with an empty text is
/// a key the tuning cannot play. Built once per tuning and kept.
const TabEntry *tuningTabTable(int tuning);

/// Copies the tab entry of a MIDI key into entry and returns 0; for a key the harp cannot play
/// sets hole index and technique to 0 and the text to "" and returns -1.
int16_t lookupTab(int key, TabEntry &entry);

/// A signed value written as a sign character and a magnitude: '+' for v >= 0, '-' below.
struct OctaveTag {
    char sign;
    int magnitude;
};
OctaveTag octaveTag(int v);

/// The name of a harp as the harp key button writes it: "C Harp (+0va)" for a Richter
/// harp, the tuning's name after it for another ("D Harp (+0va) Country").
std::string harpName(int harpKeyIndex, int octave, int tuning);
/// A key as the harp list names it in a tuning: the key's name ("C"), or for a tuning whose
/// file says the maker sells it by its 2nd-position key, both ("C layout (sold as G)"; a Low
/// key's is a Low key, "Low C layout (sold as Low G)").
std::string harpListName(int harpKeyIndex, int tuning);
/// The key such a harp is sold as ("G" for the C layout); "" for a tuning sold by its own key.
std::string soldAsKeyName(int harpKeyIndex, int tuning);

/// The name of the chosen harp (harpKey, harpOctave, harpTuning): the harp key button's
/// caption, the head of the command line's tab and of the sheet.
std::string currentHarpName();

/// Octave of a MIDI key relative to the reference octave of key 60 (key div 12 - 5).
inline int relativeOctave(int key) { return key / 12 - 5; }

/// One-line description of a sounding note: "+4 (C,Blow 4)" when the harp can play it,
/// "Not! (C -1va)" when not.
std::string describeNote(int key);

} // namespace qorvina::harp
