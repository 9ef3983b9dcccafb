// The main window's generated half: its handle for the player's posted notifications, the
// menu with its commands' items and the docked toolbars.
#include "MainWnd.h"

#include "AppResources.h"
#include "HintService.h"
#include "CommandRegistry.h"
#include "WindowPlacement.h"

#include "Menus.h"
#include "zentrax.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QStyle>
#include <QToolBar>
#include <QApplication>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenuBar>
#include <QMimeData>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "PlayerMessageEvent.h"

using namespace qorvina;
using namespace qorvina::shell;
namespace cmd = qorvina::res::cmd;

// ---- Cwm_MainBaseWnd ----

Cwm_MainBaseWnd::Cwm_MainBaseWnd()
{
    m_hWnd = registerWindow(&Cwm_MainBaseWnd::receive, this);
}

Cwm_MainBaseWnd::~Cwm_MainBaseWnd()
{
    setCommandListener({});
    unregisterWindow(m_hWnd);
}

void Cwm_MainBaseWnd::receive(void *context, HWND, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Called on the poster's thread (the player's timer): only queue it for the UI thread.
    auto *window = static_cast<Cwm_MainBaseWnd *>(context);
    QCoreApplication::postEvent(
        window, new PlayerMessageEvent(window->m_notificationGeneration.load(std::memory_order_acquire),
                                       message, wParam, lParam));
}

namespace {

// QORVINA_STARTUP_STAMP names a file that gets the line "mapped NANOSECONDS", with the
// monotonic clock's time when the main window is first painted on the screen: the start-up
// benchmark (bench/startup) times exec to a visible window with it. Appended: the
// built-in synthesizer adds the time of the first note to the same file.
void stampFirstPaint()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    const char *file = std::getenv("QORVINA_STARTUP_STAMP");
    if (!file || !*file)
        return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (FILE *f = std::fopen(file, "a")) {
        std::fprintf(f, "mapped %lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
        std::fclose(f);
    }
}

} // namespace

bool Cwm_MainBaseWnd::event(QEvent *e)
{
    if (e->type() == QEvent::Paint)
        stampFirstPaint();
    if (e->type() == PlayerMessageEvent::type()) {
        auto *m = static_cast<PlayerMessageEvent *>(e);
        // A notification of an earlier song, track or start would be read against the
        // current one (another track's event, another song's tempo): it is dropped.
        if (m->message == WM_MIDIPLAYER &&
            m->generation == m_notificationGeneration.load(std::memory_order_acquire))
            onMidiPlayer(m->wParam, m->lParam);
        return true;
    }
    return QMainWindow::event(e);
}

bool Cwm_MainBaseWnd::create()
{
    if (m_hWnd == 0)
        return false;
    setWindowIcon(res::icon("QORVINA"));
    m_actions = ui::buildMenuBar(menuBar(), res::mainMenu());
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it) {
        const int id = it.key();
        connect(it.value(), &QAction::triggered, this, [this, id] { routeCommand(id); });
    }
    setCommandListener([this](int id) { updateCommand(id); });
    attachHints(this);
    if (!onCreate())
        return false;
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it)
        updateCommand(it.key());
    return true;
}

void Cwm_MainBaseWnd::showStartup()
{
    // Where it was last closed, where that still fits the screens; else sized to the screen.
    shell::showAtStoredPlacement(*this);
}

void Cwm_MainBaseWnd::setCommandChecked(int id, bool checked)
{
    if (QAction *a = m_actions.value(id)) {
        a->setCheckable(true);
        a->setChecked(checked);
    }
}

void Cwm_MainBaseWnd::routeCommand(int id)
{
    // "The window" of a command is the active window: in practice this frame, as commands
    // come from its menu and toolbars.
    QWidget *window = QApplication::activeWindow();
    runCommand(id, window ? window : this);
}

void Cwm_MainBaseWnd::connectToolbar(ui::CSimToolbar *bar)
{
    if (bar)
        connect(bar, &ui::CSimToolbar::command, this, [this](int id) { routeCommand(id); });
}

void Cwm_MainBaseWnd::updateCommand(int id)
{
    if (QAction *a = m_actions.value(id))
        a->setEnabled(hasCommand(id));
}
