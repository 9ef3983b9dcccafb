#include "ShownTrackKey.h"

#include "SongLoader.h"

namespace qorvina::shell {

ShownTrackSummary summarizeShownTrack()
{
    ShownTrackSummary s;
    s.counts = harp::countNotes(harp::displayNotes, harp::displayNoteCount);
    std::optional<harp::KeySignatureValue> signature;
    if (harp::displayNoteCount > 0 && harp::displayNotes) {
        if (const auto *k = midifile::keySignatureAtOrBefore(harp::displayNotes[0].startTick))
            signature = harp::KeySignatureValue{k->sharpsFlats, k->minor};
    }
    s.key = harp::songKey(s.counts, signature);
    return s;
}

std::vector<harp::HarpRank> rankShownTrack(const ShownTrackSummary &summary,
                                           const harp::PlayerProfile &profile)
{
    return harp::rankHarps(summary.counts, summary.key.tonic, profile.skills, profile.harps);
}

} // namespace qorvina::shell
