// A tempo as the file and the player keep it, microseconds per quarter note, and as the
// displays and the sheet show it, beats per minute.
#pragma once

#include <cstdint>

namespace qorvina::midifile {

/// A tempo times its beats per minute.
inline constexpr int32_t kMicrosPerMinute = 60000000;

/// The beats per minute of a tempo (> 0).
constexpr double bpmOf(int32_t tempo) { return static_cast<double>(kMicrosPerMinute) / tempo; }
/// The whole beats per minute of a tempo (> 0), as the displays show it.
constexpr int32_t wholeBpmOf(int32_t tempo) { return kMicrosPerMinute / tempo; }
/// The tempo of bpm beats per minute (> 0).
constexpr int32_t tempoOfBpm(double bpm) { return static_cast<int32_t>(kMicrosPerMinute / bpm); }

} // namespace qorvina::midifile
