/*
 * Keeps one handler per command number and a single listener, changing the table before notifying,
 * so hasCommand gives the new state inside the listener.
 */
#include "CommandRegistry.h"

#include <map>

namespace qorvina::shell {
namespace {

std::map<int, CommandHandler> &handlers()
{
    // Built on first use, so even static initialisers elsewhere can register commands.
    static std::map<int, CommandHandler> table;
    return table;
}

CommandListener &listener()
{
    static CommandListener current;
    return current;
}

void notify(int id)
{
    if (listener())
        listener()(id);
}

} // namespace

void registerCommand(int id, CommandHandler handler)
{
    if (!handler) {
        unregisterCommand(id);
        return;
    }
    handlers()[id] = std::move(handler);
    // Sent for a replaced handler too.
    notify(id);
}

void unregisterCommand(int id)
{
    // erase returns 0 for an unknown id, which stays silent.
    if (handlers().erase(id))
        notify(id);
}

bool hasCommand(int id) { return handlers().count(id) != 0; }

bool runCommand(int id, QWidget *window)
{
    auto it = handlers().find(id);
    if (it == handlers().end())
        return false;
    // A copy, so that a handler may replace or remove itself while it runs.
    CommandHandler handler = it->second;
    handler(window);
    return true;
}

CommandListener setCommandListener(CommandListener l)
{
    CommandListener old = std::move(listener());
    // Commands already registered are not replayed to the new listener.
    listener() = std::move(l);
    return old;
}

} // namespace qorvina::shell
