// Follow Me's accompanist: the song's speed follows the player's tempo. Each note the player
// is heard to begin is matched to the shown track's next note of that key (after the last one
// matched, one or two left out allowed; at first near where the song is); from one matched note to the next the player's tempo is the song time between them over
// the time they took, smoothed over the last few notes. The speed then moves toward that tempo,
// a little slower while the song is ahead of the player and faster while behind, by no more
// than a few percent a beat, within 25 to 200 %. A player heard to begin nothing for two of
// their beats has stopped: the song then holds at its next note (as Wait for Me does) until
// they go on, and takes up their tempo again from there. Times are milliseconds of one time
// line the caller keeps (the steady clock, or a test's own).
#pragma once

#include "Judge.h"

#include <optional>
#include <vector>

namespace qorvina::listen {

struct FollowerSettings {
    double minPercent = 25.0, maxPercent = 200.0;
    /// The most the speed changes in one beat of the song.
    double maxStepPerBeat = 4.0;
    /// Beats of the player's tempo without a note after which they have stopped.
    double stopBeats = 2.0;
    /// How far (in beats) from where the song is a heard note may be matched to a song note.
    double matchBeats = 1.0;
};

class TempoFollower {
public:
    /// notes: the shown track in song time at 100 % (sorted); beatMs: a beat of the song
    /// there; percent: the speed to start from.
    TempoFollower(std::vector<JudgeNote> notes, double beatMs, double percent, FollowerSettings settings = {});
    /// The player was heard to begin key at atMs, when the song stood at songMs.
    void heard(double atMs, double songMs, int key);
    /// The speed to play at from nowMs on (the song at songMs).
    double update(double nowMs, double songMs);
    /// Whether the player has stopped by nowMs: nothing begun for stopBeats of their tempo.
    bool playerStopped(double nowMs) const;
    /// The song went on from songMs at atMs without the tempo between (a hold's end, a seek):
    /// the next note heard starts the tempo afresh from there.
    void restart(double atMs, double songMs);
    double speed() const { return speed_; }
    /// The player's tempo as a percentage of the song's, nothing before two notes.
    std::optional<double> playerPercent() const { return player_; }

private:
    /// The song note a heard key begins, or -1.
    long match(double songMs, int key) const;
    std::vector<JudgeNote> notes_;
    double beatMs_;
    FollowerSettings settings_;
    double speed_;
    std::optional<double> player_;
    /// The last note matched: its index, when it was heard and the song's time then.
    long last_ = -1;
    double lastAtMs_ = 0.0;
    double lastSongMs_ = 0.0;
    bool anchored_ = false;
    double aheadMs_ = 0.0;   ///< how far the song was ahead of the player at the last note
    double updatedAtSongMs_ = 0.0;
    bool updated_ = false;
    std::vector<double> recent_;   ///< the player's last tempos, note to note
};

} // namespace qorvina::listen
