// Judging a take played in the player's own tempo (--judge --follow). The notes heard in the
// take are lined up with the song's notes by dynamic programming over the two note sequences:
// the edit-distance score matching of Dannenberg's accompanist (1984), done over the whole
// take at once. A pair costs nothing when the heard key is one of the song note's (or its
// chord's) keys and one unit when it is not (a wrong hole); a song note left out and a heard
// note the song has not cost one unit each; and every pair also costs how far apart the two
// notes lie in their sequences' time, each measured from its first to its last note, so that
// a phrase that comes back is not matched with its other occurrence. The paired onsets give
// the take's time at each song note; a local straight-line fit over the neighbouring pairs,
// its slope held to a tempo of 25 to 200 % of the song's, makes of them a smooth map from the
// song's time to the take's. Each note is then judged with the usual rules in its window
// mapped into the take: a note left out is missed, a wrong hole wrong, and the notes after
// them are judged where they were played.
#pragma once

#include "Judge.h"

#include <vector>

namespace qorvina::listen {

/// A note heard in a take: a run of one key (at least the judge's shortest match).
struct HeardNote {
    double startMs = 0.0;
    double endMs = 0.0;
    int key = 0;
};

/// The notes heard in a pitch stream (sorted by time).
std::vector<HeardNote> heardNotes(const std::vector<TimedPitch> &heard, const JudgeSettings &settings);

/// A smooth, rising map from the song's time to the take's, through points (song ms, take
/// ms); straight on beyond the first and the last.
class TakeMap {
public:
    TakeMap() = default;
    explicit TakeMap(std::vector<std::pair<double, double>> points);
    double takeMs(double songMs) const;
    const std::vector<std::pair<double, double>> &points() const { return points_; }

private:
    std::vector<std::pair<double, double>> points_;
};

/// The player's tempo against the song's: the most and least take time a song's millisecond
/// may take (200 % and 25 % of the song's tempo).
inline constexpr double kFollowFastest = 0.5, kFollowSlowest = 4.0;

struct FollowedTake {
    std::vector<NoteJudgement> judged;   ///< by note, as judgeNotes
    std::vector<HeardNote> extra;        ///< heard notes the song has not
    TakeMap map;                         ///< the song's time in the take
    std::vector<JudgeNote> inTake;       ///< the notes where they were judged in the take
};

/// notes (sorted by start) lined up with heard (the input's delay of settings taken off) and
/// judged where they were played.
FollowedTake followAndJudge(const std::vector<JudgeNote> &notes, const std::vector<TimedPitch> &heard,
                            const JudgeSettings &settings);

} // namespace qorvina::listen
