#include "MidiOutCommands.h"

#include "AppResources.h"
#include "MidiSetupDlg.h"
#include "Shell.h"
#include "TDialogDlg.h"

namespace qorvina::midiout {

void registerMidiOutCommands()
{
    shell::registerCommand(res::cmd::MidiSetup, [](QWidget *window) { openMidiSetup(window); });
    shell::registerCommand(res::cmd::Transpose, [](QWidget *window) { openTranspose(window); });
}

} // namespace qorvina::midiout
