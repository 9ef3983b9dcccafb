// Who repaints the note strip: the tablature view registers its repaint here, so that the
// transport, the dialogs and the options can have the strip redrawn without knowing the
// view (and code without a window needs none).
#pragma once

#include <functional>

namespace qorvina::harp {

/// Has the note strip of the view repainted; does nothing while no view is registered.
void invalidateNoteStrip();
/// The view registers its repaint of the strip here; an empty function unregisters.
void setNoteStripInvalidator(std::function<void()> invalidate);

} // namespace qorvina::harp
