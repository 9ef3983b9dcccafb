// The shown song's listeners, set in one place and in the model's one order (see
// song::Listener): what each feature does when the song is loaded, closed or shown
// otherwise. The main window sets them when it is made and removes them when it goes.
#pragma once

class Cwm_MainWnd;

namespace qorvina::shell {

/// Sets the model's listeners for the window, and the play list's hooks: the song left
/// is kept by the per-song memory, a song loaded is the model's Load.
void installSongListeners(Cwm_MainWnd &window);
void uninstallSongListeners();

} // namespace qorvina::shell
