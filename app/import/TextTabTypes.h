// The words of the text tab reader that its parts share with its callers: the notations a
// tab is written in, the harp it is read for and a piece of text that could not be read.
// Apart from TextTab.h so that the reader's parts build on these and not on the reader.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

namespace qorvina::import {

/// How the direction of a hole is written. The names are those of the tab notations the
/// program writes (harp::tabNotationNames), so that a sheet written in one reads back in it.
enum class TabNotation {
    Auto,      ///< found by looking at the whole text
    Classic,   ///< "+4 4" (this program's own sheet): a plain number is drawn
    Signs,     ///< "+4 -4" or "4 -4": a plain number is blown
    DrawPlain, ///< "4+ 4": blow with '+' after the hole, draw plain
    Letters,   ///< "4B 4D 4Db", "4b 4d"
    BBends,    ///< "+4 -4 -3b -3bb": read as Signs, whose bends may be written with b too
};
/// The harp a tab is read for: the MIDI key of hole 1 blow and the tuning's reeds in semitones
/// above it (standard Richter unless told).
struct TabHarp {
    int lowKey = 60;
    std::array<int, 10> blow{0, 4, 7, 12, 16, 19, 24, 28, 31, 36};
    std::array<int, 10> draw{2, 7, 11, 14, 17, 21, 23, 26, 29, 33};
    /// The holes that carry a valve, whose lower reed bends too.
    std::array<bool, 10> valved{};
    /// Sets blow, draw and valved to those of the tuning that a sheet's harp line names after
    /// its octave tag ("C Harp (+0va) Country"); false for a tuning it does not know. Unset, no
    /// tuning is known.
    std::function<bool(std::string_view name, TabHarp &harp)> tuningNamed;
};

/// A piece of the text that could not be read: its line and column (both from 1, columns
/// counted in characters) and the text itself.
struct TabProblem {
    int line = 0;
    int column = 0;
    std::string text;
    bool operator==(const TabProblem &) const = default;
};

} // namespace qorvina::import
