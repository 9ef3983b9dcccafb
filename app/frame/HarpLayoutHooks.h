// How the main window presses and releases the hole buttons of the Harp Layout dialog
// while a song plays, without knowing the dialog: the command table installs the dialog's
// functions here.
#pragma once

#include <functional>

namespace qorvina::shell {

/// Harp Layout highlighting: hole (0-9), technique code, tab text, pressed or released.
/// The Harp Layout dialog installs these while it is open; without them nothing happens.
struct HarpLayoutHooks {
    std::function<void(int hole, int technique, const char *tabText, bool on)> highlightHole;
    std::function<void()> releaseAllHoles;
};
void setHarpLayoutHooks(HarpLayoutHooks hooks);
/// Presses or releases a hole of the Harp Layout dialog through its hooks.
void highlightHarpHole(int hole, int technique, const char *tabText, bool on);
/// Releases every hole the dialog shows pressed, through its hooks.
void releaseAllHarpHoles();

} // namespace qorvina::shell
