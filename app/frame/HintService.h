// The hint service: a one-line prompt at the left of the transport toolbar (hintLine)
// that says what the highlighted menu item or the control under the pointer does. It
// maps the item's or control's number to a prompt of the string table and writes it into
// the registered display window. One application-wide object, independent of any window
// class; the main window feeds it its menu highlighting and the pointer's movements.
#pragma once

#include "CommandIds.h"
#include "StringIds.h"

#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>

class QMainWindow;
class QWidget;

namespace qorvina::shell {

/// Menu flags of a highlighted item, as the menu reports them.
namespace menuflag {
constexpr uint16_t Grayed = 0x0001;
constexpr uint16_t Disabled = 0x0002;
constexpr uint16_t Popup = 0x0010;
constexpr uint16_t Separator = 0x0800;
constexpr uint16_t SysMenu = 0x2000;
constexpr uint16_t Closed = 0xFFFF; ///< with no menu: the menu has been closed
} // namespace menuflag

/// Commands of the window manager's window menu. Qt gives no access to that menu, so
/// nothing highlights them here, but their prompts stay in the table.
namespace syscmd = res::syscmd;

/// The string number of the prompt of a command or control number; 0 when it has none
/// (its prompt is the empty text).
int promptStringFor(int id);

/// The string number of the idle text. The string table deliberately has no such string,
/// so the line rests empty.
constexpr int IdleTextString = res::str::IdleText;

class HintService
{
public:
    static constexpr int kMaxDisplays = 10;
    static constexpr int kTextMax = 80; ///< characters of a prompt or the idle text

    /// Error flags, one bit each; they accumulate until someone clears them.
    enum : uint16_t {
        ErrNoRoom = 1,        ///< no room for another display
        ErrDeadRemoved = 2,   ///< displays that no longer exist were removed
        ErrNoDisplay = 4,     ///< there was no display to show a text in
        ErrInvalidWindow = 8, ///< the window to register was not valid
        ErrMissingString = 16 ///< a prompt string (or the idle text) is missing
    };

    /// Makes display the window that shows prompts (the last registered one that still
    /// exists is used). 1 on success; 0 when display is null or ten displays exist.
    /// The first call loads the idle text.
    int registerDisplay(QWidget *display);
    /// Sets the text shown when there is nothing to explain; 0 for a text longer than
    /// kTextMax characters.
    int setIdleText(const QString &text);

    /// A menu item was highlighted: its number, its menu flags and the menu it belongs
    /// to; flags Closed with no menu when the menu has been closed.
    void menuSelect(int item, uint16_t flags, const void *menu);
    /// The pointer is over w, a window of the frame (or the frame itself);
    /// leftButtonDown when the mouse event is a press of the left button.
    void pointerOver(QWidget *w, const QWidget *frame, bool leftButtonDown = false);

    /// Shows a message of the program (a score, what was just heard) on the line until the
    /// next prompt or the idle text replaces it.
    void showMessage(const QString &text) { showText(text); }
    /// Puts the idle text back when the line still shows the message text.
    void endMessage(const QString &text);

    /// Forgets the window the pointer was last handled over, so that the next pointer
    /// report is handled even over the same window.
    void forgetLastWindow() { m_lastWindow.clear(); m_lastWindowSet = false; }

    // The service's state, in the order it is kept.
    std::array<QPointer<QWidget>, kMaxDisplays> displays{};
    int16_t displayCount = 0;
    int16_t currentDisplay = -1;   ///< index into displays, -1 = none
    uint16_t errorFlags = 0;
    int16_t hintsEnabled = 1;      ///< prompts are shown
    int16_t systemMenuHints = 1;   ///< items of the window menu are explained
    int16_t hintOnClickOnly = 0;   ///< controls are explained only while the left button is down
    QString idleText;              ///< at most kTextMax characters

private:
    QWidget *display();
    void removeDead();
    void showText(const QString &text);
    void showPrompt(int id);

    bool m_idleLoaded = false;
    QPointer<QWidget> m_lastWindow;
    bool m_lastWindowSet = false;
};

/// The program's one hint service.
HintService &hintService();

/// Feeds the hint service from frame: the highlighting of its menus, their closing, and
/// the pointer entering the frame's windows and controls. Once per frame, after its menu
/// bar is built.
void attachHints(QMainWindow *frame);

} // namespace qorvina::shell
