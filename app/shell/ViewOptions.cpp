#include "ViewOptions.h"

#include "AppResources.h"
#include "Shell.h"

namespace qorvina::shell {

int toggleShowNotes()
{
    showNotes = static_cast<int16_t>(1 - showNotes);
    setCommandChecked(res::cmd::ShowNotes, showNotes == 1);
    invalidateNoteStrip();
    return 0;
}

int toggleLoop()
{
    // Only looked at when a song ends.
    loopPlayList = static_cast<int16_t>(1 - loopPlayList);
    setCommandChecked(res::cmd::Loop, loopPlayList == 1);
    return 0;
}

} // namespace qorvina::shell
