// The sheet as plain text for forums and mail: the title, the harp line, then one line of tab
// per system (more when it holds chords) with the bar numbers above it and the words below it,
// bar lines written as '|', and the legend at the end. UTF-8, no pages.
#pragma once

#include "SheetLayout.h"

#include <string>
#include <vector>

namespace qorvina::sheet {

/// The lines of one system: the numbers line, the tab rows and the words line (when the
/// system has words), trailing blanks removed.
std::vector<std::string> systemTextLines(const SheetSystem &system);

/// The whole sheet as text, every line ended by '\n'.
std::string renderText(const SheetLayout &layout);

} // namespace qorvina::sheet
