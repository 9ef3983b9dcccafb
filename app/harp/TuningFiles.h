// The tuning files: one small text file per tuning, read from the program's own data folder
// (share/qorvina/tunings beside the program's bin folder) and then from the player's
// ($XDG_DATA_HOME/qorvina/tunings), where a file of the same name as one read before
// replaces it. The tunings shipped with the program are also built into it, so that it has
// them however it was installed. No window code: the shell reports what went wrong.
//
// A file holds lines "word = value"; "#" starts a comment:
//   name = Country
//   blow = 0 4 7 12 16 19 24 28 31 36     (semitones above hole 1 blow, holes 1 to 10)
//   draw = 2 7 11 14 18 21 23 26 29 33
//   valves = 1-6                          (optional: valved holes, "all" or "none")
//   sold as = 2nd position                (optional: the maker names it by its 2nd position)
#pragma once

#include "Tuning.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qorvina::harp {

/// The tunings shipped with the program, in their id order, from the built-in copies of the
/// shipped files.
std::vector<Tuning> shippedTunings();

/// What is wrong with a tuning file: the line (1 = first; the line after the last for a
/// missing word) and what.
struct TuningError {
    int line = 0;
    std::string what;
};

/// Reads the text of one tuning file.
std::optional<Tuning> parseTuning(std::string_view text, TuningError &error);

/// The folders tuning files are read from, in reading order: the program's own data folder
/// (next to the running program: ../share/qorvina/tunings) and the player's.
std::vector<std::filesystem::path> tuningFolders();

/// The tunings of the shipped files, then those of the *.tuning files of each folder in file
/// name order: a file named as one read before (or naming the same tuning) takes its place and
/// id, any other joins at the end. A damaged file is left out and named in problems, one line
/// each ("FILE, line N: what").
struct TuningLoad {
    std::vector<Tuning> tunings;
    std::vector<std::string> problems;
};
TuningLoad readTunings(const std::vector<std::filesystem::path> &folders);


} // namespace qorvina::harp
