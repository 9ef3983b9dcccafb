// How demanding the shown track is on the chosen harp: how many of its notes are plain blow
// or draw notes, draw or blow bends, overblows or overdraws, or not playable at all. The
// counts cover the whole display note list and are kept current by recountStatistics(),
// which every note-list build and every change of harp key or octave call.
#pragma once

#include <cstdint>
#include <functional>

namespace qorvina::harp {

/// The seven counters, all 0 until the first note list is built.
struct HoleUsage {
    int16_t normalBlow = 0;
    int16_t normalDraw = 0;
    int16_t drawBends = 0;    ///< 1-3 semitone bends on holes 1-6
    int16_t blowBends = 0;    ///< 1-3 semitone bends on holes 7-10
    int16_t overblows = 0;    ///< Over! on holes 1-6
    int16_t overdraws = 0;    ///< Over! on holes 7-10
    int16_t unavailable = 0;  ///< not on the harp
};

extern HoleUsage holeUsage;

/// Recounts holeUsage from the display note list under the current harp state, then hands
/// the counts to the statistics display when one is registered.
void recountStatistics();

/// Receives the counts after every recount. The statistics dialog registers one while its
/// window exists and removes it (an empty function) when the window goes.
using StatisticsObserver = std::function<void(const HoleUsage &)>;
/// Installs the observer; returns the previous one.
StatisticsObserver setStatisticsObserver(StatisticsObserver observer);

} // namespace qorvina::harp
