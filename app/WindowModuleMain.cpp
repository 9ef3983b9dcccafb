// libqorvina_gui.so's entry points (see WindowModule.h).
#include "WindowModule.h"

#include "App.h"
#include "AppResources.h"
#include "MainWnd.h"
#include "QtSinks.h"
#include "CommandRegistry.h"
#include "Displays.h"
#include "HarpLayoutHooks.h"
#include "ShellState.h"
#include "Transport.h"

#define QORVINA_MODULE_EXPORT extern "C" __attribute__((visibility("default")))

QORVINA_MODULE_EXPORT int qorvinaWindowModuleVersion()
{
    return QORVINA_WINDOW_MODULE_VERSION;
}

// The window program: file names on the command line fill the play list and play.
QORVINA_MODULE_EXPORT int qorvinaWindowProgram(int argc, char **argv)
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

QORVINA_MODULE_EXPORT int qorvinaPaintSheet(qorvina::sheet::SheetLayout *layout, const std::string *title,
                                            const std::string *path, int format,
                                            std::vector<qorvina::sheet::OutputFile> *files,
                                            std::string *problem)
{
    *files = qorvina::shell::paintSheet(*layout, *title, *path,
                                        static_cast<qorvina::shell::SheetFormat>(format), *problem);
    return problem->empty() ? 0 : -1;
}
