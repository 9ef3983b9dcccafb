#include "DialogCommands.h"

#include "MainWnd.h"
#include "MidiOutCommands.h"
#include "Shell.h"
#include "ViewOptions.h"

void registerDialogCommands(Cwm_MainWnd *window)
{
    (void)window;
    // Each dialog module registers its command here, e.g.
    //     registerTransposeCommand();
    registerHarpDialogCommands();
    qorvina::midiout::registerMidiOutCommands();
    qorvina::shell::registerShellDialogCommands();
}
