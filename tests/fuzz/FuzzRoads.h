// The roads an input of the fuzzers takes through the program, one per surface: each
// fuzzer runs one road, so that one execution touches only that surface's code and
// libFuzzer's bookkeeping of an execution stays small; the replay driver that ctest runs
// takes the whole road, so every check still meets every seed, example and regression.
// Every road starts from a closed song and ends with the song closed as File Close does.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qorvina::fuzz {

/// The load: the counting and storing passes into the track store, the track list, the
/// display note list of every slot (the shown one also transposed), the hole usage counts
/// under a few harp keys and octaves, and the view's arithmetic at a few playback positions.
void loadRoad(const uint8_t *data, std::size_t size);

/// The load, then the tab sheet of the shown track: its layout, pages, the texts of every
/// system's lines checked, and its text.
void sheetRoad(const uint8_t *data, std::size_t size);

/// Both roads over one load, in the order the program meets them.
void wholeRoad(const uint8_t *data, std::size_t size);

} // namespace qorvina::fuzz
