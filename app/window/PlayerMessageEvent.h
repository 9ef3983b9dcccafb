// A player notification carried from the posting thread to the window's thread, stamped with
// the window's notification generation when it was posted.
#pragma once

#include "WindowRegistry.h"

#include <QEvent>

#include <cstdint>

/// A player notification carried from the posting thread to the window's thread.
class PlayerMessageEvent : public QEvent
{
public:
    static QEvent::Type type()
    {
        static const auto t = static_cast<QEvent::Type>(QEvent::registerEventType());
        return t;
    }
    PlayerMessageEvent(uint32_t g, UINT m, WPARAM w, LPARAM l)
        : QEvent(type()), generation(g), message(m), wParam(w), lParam(l)
    {
    }
    uint32_t generation; ///< the window's notification generation when it was posted
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
