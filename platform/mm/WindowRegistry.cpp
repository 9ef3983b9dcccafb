// Window handles as numbers in a registry; PostMessage hands a message to the window's
// receiver, or drops it when the window is gone.
#include "WindowRegistry.h"

#include <map>
#include <mutex>

namespace {

struct Registry {
    // Held while a receiver runs, so that unregisterWindow returns only once no call into
    // the receiver is in progress; recursive so that a receiver may post again.
    std::recursive_mutex mutex;
    std::map<HWND, std::pair<WindowReceiver, void *>> windows;
    HWND next = 1;
};

Registry &registry()
{
    static Registry *r = new Registry; // posts may still arrive while the process exits
    return *r;
}

} // namespace

extern "C" {

HWND registerWindow(WindowReceiver receiver, void *context)
{
    if (!receiver)
        return 0;
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    const HWND h = r.next++;
    r.windows[h] = {receiver, context};
    return h;
}

void unregisterWindow(HWND window)
{
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    r.windows.erase(window);
}

int IsWindow(HWND window)
{
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    return r.windows.count(window) ? 1 : 0;
}

int PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.windows.find(window);
    if (it == r.windows.end())
        return 0;
    it->second.first(it->second.second, window, message, wParam, lParam);
    return 1;
}

} // extern "C"
