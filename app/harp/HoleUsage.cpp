#include "HoleUsage.h"

#include "DisplayNotes.h"
#include "HarpModel.h"

#include <utility>

namespace qorvina::harp {

HoleUsage holeUsage;

namespace {

StatisticsObserver &observer()
{
    static StatisticsObserver o;
    return o;
}

} // namespace

void recountStatistics()
{
    HoleUsage counts;
    for (int i = 0; i < displayNoteCount && displayNotes; ++i) {
        TabEntry entry;
        if (lookupTab(displayNotes[i].key, entry) != 0) {
            ++counts.unavailable;
            continue;
        }
        const bool lowHoles = entry.holeIndex + 1 < 7;
        switch (entry.technique) {
        case Blow: ++counts.normalBlow; break;
        case Draw: ++counts.normalDraw; break;
        case Bend1:
        case Bend2:
        case Bend3: ++(lowHoles ? counts.drawBends : counts.blowBends); break;
        case Over: ++(lowHoles ? counts.overblows : counts.overdraws); break;
        default: break;
        }
    }
    holeUsage = counts;
    if (observer())
        observer()(holeUsage);
}

StatisticsObserver setStatisticsObserver(StatisticsObserver o)
{
    return std::exchange(observer(), std::move(o));
}

} // namespace qorvina::harp
