#include "ViewOptions.h"

#include "AppResources.h"
#include "PlayListDlg.h"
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

void registerShellDialogCommands()
{
    registerCommand(res::cmd::PlayList, [](QWidget *window) { showPlayList(window); });
    registerCommand(res::cmd::ShowNotes, [](QWidget *) { toggleShowNotes(); });
    registerCommand(res::cmd::Loop, [](QWidget *) { toggleLoop(); });
    // Check-mark items from the start, so that the menu keeps room for the mark.
    setCommandChecked(res::cmd::ShowNotes, showNotes == 1);
    setCommandChecked(res::cmd::Loop, loopPlayList == 1);
}

} // namespace qorvina::shell
