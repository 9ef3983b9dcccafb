// Loading the window module from the `qorvina` program (see WindowModule.h).
#pragma once

#include <ostream>

namespace qorvina {

/// Loads libqorvina_gui.so and runs its window program; when it cannot be loaded, says why
/// on err and returns 1.
int runWindowModule(int argc, char **argv, std::ostream &err);

} // namespace qorvina
