// A song window without a display, for tests, the fuzzer and benchmarks that load songs:
// the program's own display-less window. Subclasses record what they need.
#pragma once

#include "TextSongWindow.h"

namespace qorvina::testing {

using NullSongWindow = shell::TextSongWindow;

} // namespace qorvina::testing
