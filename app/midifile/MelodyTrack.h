// Which track carries the tune. The load's own rule shows the first slot with more records
// than tempo events, which is often the bass or a piano's left hand; a harmonica player wants
// the melody. The pick reads the notes the player's track store holds after a load.
#pragma once

#include <array>
#include <string>

namespace qorvina::midifile {

/// How pickMelodyTrack decided.
enum class MelodyReason {
    None,  ///< no slot qualified: the load's own choice stands
    Named, ///< a track named like a melody part (melody, lead, voice, vocal, solo, harmonica,
           ///< flute, whistle, sax ...)
    Line,  ///< the single-line track with the most notes on the harp
    TopLine, ///< no single line: the track whose highest line the harp plays most
};

struct MelodyPick {
    int slot = -1; ///< -1 with MelodyReason::None
    MelodyReason reason = MelodyReason::None;
};

/// Whether a track name reads like a melody part: one of the words above at the start of a
/// word of the name, in any letter case ("Lead Vocal", "SAX solo", "Tin whistle").
bool melodyName(const std::string &name);

/// Picks the melody slot of the stored song. Slots without note-ons and percussion slots
/// (most notes on channel 10, number 9, or under a drum program such as Taiko Drum or Synth
/// Drum) never qualify, and no drum note counts for a slot. A slot whose name (names[slot],
/// as the file gives it) reads like a melody wins, the one with the most notes on the harp
/// among several. Otherwise, among the slots that play mostly one note at a time (at least
/// three starts in four alone on their tick) with at least half of their notes from lowKey
/// to highKey (the harp's range), the one with the most notes on the harp wins, the higher
/// median pitch breaking a tie. When no slot is such a line (a tune that shares its track
/// with a bass or chords), each slot's highest line (the top note of every tick on which
/// notes start) is weighed: the most top notes in the middle half of the harp's range
/// wins, then the most on the harp, then the higher median. A slot with no note on the
/// harp is never picked.
MelodyPick pickMelodyTrack(const std::array<std::string, 16> &names, int lowKey, int highKey);

/// The option "Show the Melody Track": when set, every load shows the slot pickMelodyTrack
/// picks (for the harp chosen at the time of the load) instead of its own choice. Off at
/// start.
extern bool preferMelodyTrack;

} // namespace qorvina::midifile
