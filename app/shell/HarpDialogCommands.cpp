// The Harp Layout and Statistics dialogs joined to the main window: their commands (the
// menu, the top toolbar and the transport toolbar's harp key button), the pressing of the
// sounding hole and its release when the position displays are cleared, and the displays
// the Harp Layout dialog refreshes after a change of key or octave.
#include "Bottomtoolbar2Dlg.h"
#include "DialogCommands.h"
#include "HarpLayoutDlg.h"
#include "Shell.h"
#include "StatisticsDlg.h"

#include "AppResources.h"

#include <QWidget>

namespace {

// A modeless dialog is owned by the top-level window the command came from, so that it
// never goes with another dialog.
QWidget *ownerOf(QWidget *window) { return window ? window->window() : nullptr; }

} // namespace

void registerHarpDialogCommands()
{
    using namespace qorvina;
    shell::registerCommand(res::cmd::HarpLayout, [](QWidget *window) { harp::showHarpLayout(ownerOf(window)); });
    shell::registerCommand(res::cmd::Statistics, [](QWidget *window) { harp::showStatistics(ownerOf(window)); });
    shell::setHarpLayoutHooks({harp::highlightHole, harp::releaseAllHighlights});
    harp::setHarpLayoutCallbacks({
        shell::refreshHarpKeyCaption,
        [] { shell::noteDisplay.setText(QString()); },
    });
}
