#include "HoleUsage.h"

#include "DisplayNotes.h"
#include "HarpModel.h"

#include <array>
#include <utility>

namespace qorvina::harp {

HoleUsage holeUsage;

namespace {

StatisticsObserver &observer()
{
    static StatisticsObserver o;
    return o;
}

// Every build of the display note list recounts, wherever it was asked for: the list is
// built on nothing here, so it is told whom to tell.
[[maybe_unused]] const bool recountsOnBuild = (setNoteListListener(recountStatistics), true);

} // namespace

void recountStatistics()
{
    // Every note of a key falls in the same class: the tab table is searched once per key
    // that occurs, not once per note.
    std::array<int, 256> notesOfKey{};
    for (int i = 0; i < displayNoteCount && displayNotes; ++i)
        ++notesOfKey[displayNotes[i].key];
    HoleUsage counts;
    for (int key = 0; key < 256; ++key) {
        const int n = notesOfKey[static_cast<std::size_t>(key)];
        if (n == 0)
            continue;
        TabEntry entry;
        if (lookupTab(key, entry) != 0) {
            counts.unavailable += n;
            continue;
        }
        // Where the draw reed is the higher one (holes 1-6 of a Richter harp, every hole of a
        // PowerBender) the bends are draw bends and Over! an overblow; a valve bend bends the
        // other reed.
        const bool drawHigher = drawIsHigher(harpTuning, entry.holeIndex);
        switch (entry.technique) {
        case Blow: counts.normalBlow += n; break;
        case Draw: counts.normalDraw += n; break;
        case Bend1:
        case Bend2:
        case Bend3: (drawHigher ? counts.drawBends : counts.blowBends) += n; break;
        case ValveBend: (drawHigher ? counts.blowBends : counts.drawBends) += n; break;
        case Over: (drawHigher ? counts.overblows : counts.overdraws) += n; break;
        default: break;
        }
    }
    holeUsage = counts;
    if (observer())
        observer()(holeUsage);
}

namespace {
std::string &scoreText()
{
    static std::string s;
    return s;
}
} // namespace

const std::string &listenedScore() { return scoreText(); }

void setListenedScore(std::string score)
{
    if (score == scoreText())
        return;
    scoreText() = std::move(score);
    if (observer())
        observer()(holeUsage);
}

StatisticsObserver setStatisticsObserver(StatisticsObserver o)
{
    return std::exchange(observer(), std::move(o));
}

} // namespace qorvina::harp
