// The window's side of the listening modes (Listen, Wait for Me, Follow Me): what they need
// of the main window, the transport bar, the practice bar and the program's settings, handed
// to them as a ListeningWindow (ListeningSession.h), so that they include none of the
// window's headers.
#pragma once

namespace qorvina::shell {

/// Gives the listening modes the window's side; at start-up, before they are installed.
void installListeningHooks();

} // namespace qorvina::shell
