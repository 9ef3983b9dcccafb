/*
 * Window handles and posted messages.
 *
 * A window handle is a number in a process-wide registry, never a pointer, and never
 * reused: posting to a window that was unregistered is dropped safely. A window
 * registers a receiver; PostMessage calls it at once on the posting thread (the timer
 * thread, for the player's notifications). A receiver only queues the message for its
 * own thread (the Qt main window re-posts it through the toolkit's thread-safe event
 * posting) and returns: it must not block, and must call neither unregisterWindow nor
 * the player library (a pass of the player is posting, holding the player's lock).
 */
#ifndef QORVINA_WINDOWREGISTRY_H
#define QORVINA_WINDOWREGISTRY_H

#include "mmsystem.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef uint32_t HWND;    /**< 0 = no window */
typedef uint32_t UINT;
typedef uint32_t WPARAM;
typedef int32_t  LPARAM;

typedef void (*WindowReceiver)(void *context, HWND window, UINT message, WPARAM wParam,
                               LPARAM lParam);

/** Registers a receiver and returns the window's handle (0 when receiver is null). */
QORVINA_MM_API HWND registerWindow(WindowReceiver receiver, void *context);
/** Removes the window; once it returns, its receiver is never called again. */
QORVINA_MM_API void unregisterWindow(HWND window);
/** 1 while the window is registered. */
QORVINA_MM_API int IsWindow(HWND window);
/** Delivers the message to the window's receiver: 1, or 0 when there is no such window. */
QORVINA_MM_API int PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

#ifdef __cplusplus
}
#endif

#endif /* QORVINA_WINDOWREGISTRY_H */
