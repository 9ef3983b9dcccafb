// The window module, libqorvina_gui.so: the program's windows on Qt 6 Widgets and the
// sheet painting on Qt GUI. The `qorvina` program itself links no Qt: it answers the
// command-line options that print and exit (--tab, --lyrics, --rank, --judge, --export of
// text, --help, --version) on its own and loads this module with dlopen only when a window
// is wanted or a sheet is to be painted as PDF or PNG. The module has its own copies of the
// app libraries (hidden inside it); it shares the two shared libraries, libzentrax and
// libqorvina_mm, with the program.
#pragma once

#include "ExportCommand.h"

#include <string>
#include <vector>

#define QORVINA_WINDOW_MODULE_FILE "libqorvina_gui.so"
#define QORVINA_WINDOW_MODULE_VERSION 1

extern "C" {
/// The module's version, QORVINA_WINDOW_MODULE_VERSION: a module of another build is refused.
using QorvinaWindowModuleVersion = int (*)();
/// The window program: argc and argv as main had them (file names fill the play list and
/// play); returns the exit status.
using QorvinaWindowProgram = int (*)(int argc, char **argv);
/// paintSheet (ExportCommand.h) with Qt's painting; returns 0, or -1 with problem set.
using QorvinaPaintSheet = int (*)(qorvina::sheet::SheetLayout *layout, const std::string *title,
                                  const std::string *path, int format,
                                  std::vector<qorvina::sheet::OutputFile> *files, std::string *problem);
}
