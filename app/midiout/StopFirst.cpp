/*
 * Asks MIDIISPLAYING and shows the refusal itself, so a caller just gives up when it gets true.
 */
#include "StopFirst.h"

#include "Notify.h"
#include "zentrax.h"

namespace qorvina::midiout {

bool refuseWhilePlaying(const char *caption)
{
    if (!MIDIISPLAYING())
        return false;
    ui::messageBox("Please STOP playing first", caption, ui::MessageIcon::None, ui::mainWindowId());
    return true;
}

} // namespace qorvina::midiout
