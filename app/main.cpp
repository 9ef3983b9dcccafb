// qorvina: the harmonica tablature MIDI player.
#include "App.h"
#include "AppResources.h"
#include "ExportCommand.h"
#include "MainWnd.h"
#include "QtSinks.h"
#include "Shell.h"
#include "TabCommand.h"

#include <iostream>
#include <string>
#include <vector>

namespace {

// The window program: file names on the command line fill the play list and play.
int runWindowProgram(int argc, char **argv)
{
    Cwm_App app(argc, argv);
    qorvina::res::install();
    qorvina::ui::installQtSinks([](qorvina::ui::WindowId id) -> QWidget * {
        Cwm_MainWnd *w = qorvina::shell::mainWindow;
        return w && id != 0 && w->hwnd() == id ? w : nullptr;
    });
    if (!app.InitApplication() || !app.InitInstance())
        return app.ExitInstance(1);
    return app.ExitInstance(app.run());
}

} // namespace

int main(int argc, char **argv)
{
    const std::string program = "qorvina";
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    qorvina::shell::setExportCommand(qorvina::shell::runExportCommand);
    if (auto status = qorvina::shell::runCommandLine(program, args, std::cout, std::cerr))
        return *status;
    return runWindowProgram(argc, argv);
}
