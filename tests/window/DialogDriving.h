// Driving the program's modal dialogs in tests: act on one once its modal loop has shown
// it, and run commands as their menu items do.
#pragma once

#include "MainWnd.h"
#include "CommandRegistry.h"
#include "Displays.h"
#include "HarpLayoutHooks.h"
#include "ShellState.h"
#include "Transport.h"
#include "Controls.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QTimer>

#include <functional>

namespace qorvina::test {

/// Runs act on the modal dialog of type Dlg once the command's modal loop has shown it. A
/// dialog still open after act is cancelled (and the test fails), so no test can hang.
template <class Dlg>
void whenOpen(std::function<void(Dlg &)> act)
{
    QTimer::singleShot(0, [act] {
        auto *dlg = qobject_cast<Dlg *>(QApplication::activeModalWidget());
        if (!dlg) {
            ADD_FAILURE() << "no dialog was opened";
            return;
        }
        if (!QTest::qWaitForWindowExposed(dlg, 2000))
            ADD_FAILURE() << "the dialog was not shown";
        act(*dlg);
        if (dlg->isVisible()) {
            ADD_FAILURE() << "the dialog is still open";
            dlg->done(ui::IDCANCEL);
        }
    });
}

/// Runs a command as the menu item does.
inline void trigger(int command)
{
    QAction *item = shell::mainWindow->commandAction(command);
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
}

} // namespace qorvina::test
