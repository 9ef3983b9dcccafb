// The song's bars along the ruler: which bar and beat a tick lies in, where the bars in view
// start, and how many of them can carry their number at the zoom.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qorvina::harp {

/// A time signature as the player counts it: beats per bar and ticks per beat from tick
/// on (6/8, 9/8 and 12/8 in dotted quarters).
struct BarMeter {
    int32_t tick = 0;
    int beatsPerBar = 4;
    int32_t beatTicks = 0;
    bool operator==(const BarMeter &) const = default;
};

/// A bar and a beat in it, both counted from 1. A meter that changes inside a bar starts a
/// new bar: the short bar before it counts as one.
struct BarBeat {
    int64_t bar = 1;
    int beat = 1;
};
/// Where tick lies among meters (in time order, the first from 0); 1.1 without meters.
BarBeat barBeatAt(const std::vector<BarMeter> &meters, int32_t tick);
/// "3.2".
std::string barBeatText(const std::vector<BarMeter> &meters, int32_t tick);

/// The start of a bar and its number.
struct BarStart {
    int32_t tick;
    int64_t number;
    bool operator==(const BarStart &) const = default;
};
/// The bars that start in [from, to), in order; none without meters or with a meter whose
/// bar has no length.
std::vector<BarStart> barStarts(const std::vector<BarMeter> &meters, int32_t from, int32_t to);
/// Every how many bars a number fits: 1, 2, 4, 8 ... the least step at which bars
/// barPixels apart leave room for a number labelPixels wide (and a gap).
int barNumberStep(int barPixels, int labelPixels);
/// Whether bar number carries its number at that step: bars 1, 1 + step, 1 + 2 * step ...
inline bool barNumbered(int64_t number, int step) { return step <= 1 || (number - 1) % step == 0; }

} // namespace qorvina::harp

namespace qorvina::harp {

struct TabViewState;

/// A bar number on the ruler: the x of its bar's start and the number.
struct RulerNumber {
    int32_t x;
    int64_t number;
    bool operator==(const RulerNumber &) const = default;
};
/// The numbers the ruler shows for the time window of state: every bar's when there is
/// room for the widest of them (textWidth measures a number), else every 2nd, 4th ... bar's;
/// none without a division or meters.
std::vector<RulerNumber> rulerNumbers(const TabViewState &state, const std::vector<BarMeter> &meters,
                                      int division, const std::function<int(const std::string &)> &textWidth);

} // namespace qorvina::harp
