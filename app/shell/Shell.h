// What the program's windows and dialogs share, in one include: the shell's state
// (ShellState.h), the playback commands of the transport (Transport.h), the display
// refreshes other windows ask for (Displays.h), the Harp Layout hooks (HarpLayoutHooks.h) and
// the command registry that enables a menu item or toolbar button as soon as a handler for
// its number exists (CommandRegistry.h; the handlers stand in CommandTable.cpp).
//
// Everything here runs on the user-interface thread.
#pragma once

#include "CommandRegistry.h"
#include "Displays.h"
#include "HarpLayoutHooks.h"
#include "ShellState.h"
#include "Transport.h"
#include "WindowFrame.h"
