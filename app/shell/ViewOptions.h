// The two options of the Options menu, Show Notes and Loop.
#pragma once

namespace qorvina::shell {

/// Show Notes: the view writes note names into its boxes instead of tab texts, or back.
/// Sets the menu's check mark and repaints the view. Returns 0.
int toggleShowNotes();
/// Loop: at the end of the last song the play list starts again (a single song repeats).
/// Sets the menu's check mark; a song that plays goes on. Returns 0.
int toggleLoop();

} // namespace qorvina::shell
