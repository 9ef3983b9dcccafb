// The program's commands in one table: every command number the menu, the toolbars or the
// harp key button send, with the handler that runs it. Installing the table registers each
// handler with the command registry, which enables the command wherever it appears; a
// number that is not in the table stays disabled.
//
// To add a command: name its number in app/resources/CommandIds.h, give it a menu item
// (MainMenu.cpp) and a hint (StringIds.h, StringTable.cpp, the hint table of
// HintService.cpp), then add a row here.
#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

#include <span>
#include <vector>

class QWidget;

namespace qorvina::shell {

/// One command and its handler; window is the window that was active when it came (the
/// main window in practice), to own dialogs and message boxes.
struct CommandEntry {
    int id;
    void (*run)(QWidget *window);
};

/// Every command the program handles.
std::span<const CommandEntry> commandTable();

/// A menu item's own keys (working anywhere in the window) and its line in the Keyboard
/// Shortcuts list; what is null for a command listed among the window keys instead.
struct MenuShortcut {
    int command;
    QList<QKeySequence> keys; ///< the first is the one the list shows
    const char *what;
};
/// The keys the menu items are given.
const std::vector<MenuShortcut> &menuShortcuts();
/// Keys as the list shows them: "Ctrl++ or Ctrl+=".
QString keysText(const QList<QKeySequence> &keys);
/// Help > Keyboard Shortcuts: one line per key, the window keys (practice::shortcuts())
/// and then the menu items' own, each from the table that gives the key.
QString keyboardShortcutsText();

/// Registers the handlers of the table, gives Show Notes and Loop their check marks and
/// joins the dialogs to the main window's displays (the Harp Layout highlighting and
/// caption, the view a transposition repaints). Once the main window exists.
void installCommands();

} // namespace qorvina::shell
