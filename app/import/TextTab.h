// TextTab: the harmonica tabs players type into forum posts and song books ("+4 -4 +5 -5'"),
// read into a song of one part. The reader is tolerant: it looks at the whole text to find
// which of the usual notations it is written in, takes every token it can, and lists the rest
// with their line and column.
#pragma once

#include "SmfWriter.h"
#include "TextTabTypes.h"

#include <string>
#include <string_view>
#include <vector>

namespace qorvina::import {

/// "auto", "classic", "signs", "draw-plain", "letters", "b-bends".
const char *tabNotationName(TabNotation notation);
/// The notation of a name of tabNotationName; false for an unknown name.
bool tabNotationFromName(std::string_view name, TabNotation &notation);

struct TabReading {
    ImportSong song;
    std::vector<TabProblem> problems;
    TabNotation notation = TabNotation::Auto; ///< the one the text was read in
    int noteCount = 0;
};

/// Reads a tab. A line naming a key ("Key: G", "G harp", "Harp: Low D") sets the harp for the
/// lines after it (the tuning stays harp's); every note is a beat unless the text says more.
TabReading readTextTab(std::string_view text, const TabHarp &harp,
                       TabNotation notation = TabNotation::Auto);

/// The problems as one message: "line 3, column 7: '+11'" a line.
std::string describeProblems(const std::vector<TabProblem> &problems, std::size_t most = 20);

} // namespace qorvina::import
