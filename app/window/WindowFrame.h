// The window layer's Frame: what the features below the window ask of it, answered by the
// main window, the transport, the displays and the view options.
#pragma once

class Cwm_MainWnd;

namespace qorvina::shell {

/// Makes window the main window and the features' frame (null: neither).
void setMainWindow(Cwm_MainWnd *window);

} // namespace qorvina::shell
