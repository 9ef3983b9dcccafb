// How demanding the shown track is on the chosen harp: how many of its notes are plain blow
// or draw notes, draw or blow bends, overblows or overdraws, or not playable at all. The
// counts cover the whole display note list and are kept current by recountStatistics(),
// which every note-list build and every change of harp key or octave call.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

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

/// The score of the last listened pass over the shown track ("38 of 42 notes, 90 %"), empty
/// before any (and again once another song is loaded). The statistics display shows it
/// under the counts.
const std::string &listenedScore();
/// Sets the score and hands the counts to the statistics display again.
void setListenedScore(std::string score);

} // namespace qorvina::harp
