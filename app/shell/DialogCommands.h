// Where the dialogs of the program make their commands available.
#pragma once

class Cwm_MainWnd;

/// Registers the command handlers of the program's dialogs (Harp Layout, Statistics, Play
/// List, Transpose, Show Notes, Loop, Midi Setup...), once the main window exists. Each
/// dialog module adds its registration here; a command without one stays disabled.
void registerDialogCommands(Cwm_MainWnd *window);

/// Harp Layout (10082, also the harp key button) and Statistics (10081).
void registerHarpDialogCommands();
