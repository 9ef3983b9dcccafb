// The commands of the menu and the toolbars, by number, and the handler of each. A command
// without a handler is shown disabled and does nothing; registering a handler enables it
// at once wherever it appears.
#pragma once

#include <functional>

class QWidget;

namespace qorvina::shell {

/// Runs a command; window is the window that was active when it came (the main window).
using CommandHandler = std::function<void(QWidget *window)>;

/// Makes id available with this handler (replacing an earlier one). An empty handler is
/// the same as unregisterCommand.
void registerCommand(int id, CommandHandler handler);
/// Makes id unavailable again.
void unregisterCommand(int id);
/// Whether id has a handler.
bool hasCommand(int id);
/// Runs the handler of id with window; false (and nothing happens) when it has none.
bool runCommand(int id, QWidget *window);

/// Called with the number of every command whose availability changed; the main window
/// listens to enable or disable its items. Returns the previous listener.
using CommandListener = std::function<void(int id)>;
CommandListener setCommandListener(CommandListener listener);

} // namespace qorvina::shell
