// One harp tuning as data: the reeds of each hole. The harp model and the tuning files both
// build on it; neither needs the other to say what a tuning is.
#pragma once

#include <cstdint>
#include <string>

namespace qorvina::harp {

inline constexpr int kHoleCount = 10;
/// The highest semitone a reed may sit above hole 1 blow: the tab table's range.
inline constexpr int kMaxReedSemitone = 36;

/// One tuning: its name and the semitones above hole 1 blow (of a C harp) of each hole's
/// blow and draw reed, and which holes carry a valve. Bends, overblows and overdraws follow
/// from the reed pair: the higher reed bends down to a semitone above the lower one, the
/// lower reed overblows or overdraws to a semitone above the higher one. A valved hole has no
/// overblow or overdraw; its lower reed bends a semitone instead.
struct Tuning {
    std::string name;
    int16_t blow[kHoleCount] = {};
    int16_t draw[kHoleCount] = {};
    bool valved[kHoleCount] = {};
    /// The 2nd-position key the maker sells the harp as, when the tuning file asks for it.
    bool soldAsSecondPosition = false;
};

} // namespace qorvina::harp
