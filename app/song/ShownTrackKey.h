// What the harp finder needs of the shown track: its notes counted once per MIDI key and the
// song's key, from the first key-signature event at or before the track's first note or,
// without one, estimated from the notes. Shared by the Find Harp dialog and `--rank`.
#pragma once

#include "HarpFinder.h"

namespace qorvina::shell {

struct ShownTrackSummary {
    harp::NoteCounts counts;
    harp::SongKey key;
};

/// The summary of the display note list of the loaded song.
ShownTrackSummary summarizeShownTrack();

/// The ranking of the player's harps for the shown track, best first.
std::vector<harp::HarpRank> rankShownTrack(const ShownTrackSummary &summary,
                                           const harp::PlayerProfile &profile);

} // namespace qorvina::shell
