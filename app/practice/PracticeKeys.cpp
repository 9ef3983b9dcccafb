// The window's keys: one command for each key, wherever the keyboard was left (a drop-down
// list or the menu bar), except in the controls that are typed into; the keys shown in the
// menu items and the Keyboard Shortcuts list.
#include "Practice.h"
#include "PracticeState.h"

#include "ControlIds.h"
#include "Frame.h"
#include "CommandRegistry.h"

#include "zentrax.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolBar>

#include <algorithm>

namespace qorvina::shell::practice {

using namespace detail;
namespace cmd = res::cmd;

namespace {

bool isWindowKey(int key, Qt::KeyboardModifiers modifiers);

/// The keys of the main window, before any control of it sees them, except for the
/// controls that are typed into (lists, edit fields, an editable drop-down list). A closed
/// drop-down list keeps only the keys that are not the window's (Up and Down step it,
/// letters search it). The menu items that show a key take none themselves: the shortcut
/// that Qt would look for first is held back, so that a key reaches exactly one command.
class KeyFilter : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const bool press = event->type() == QEvent::KeyPress;
        QWidget *window = frame() ? frame()->widget() : nullptr;
        if ((!press && event->type() != QEvent::ShortcutOverride) || !window)
            return false;
        auto *w = qobject_cast<QWidget *>(watched);
        auto *key = static_cast<QKeyEvent *>(event);
        if (!w || !isWindowKey(key->key(), key->modifiers()))
            return false;
        if (qobject_cast<QMenu *>(w)) {
            // An open menu moves and chooses with its keys (Space chooses the item under the
            // highlight) instead of running an item of it that shows the key.
            if (!press && movesInMenu(key->key()))
                key->accept();
            return false;
        }
        if (w->window() != window || typedInto(w))
            return false; // it has the key first; one it leaves comes back through its parent
        if (auto *bar = qobject_cast<QMenuBar *>(w)) {
            if (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right)
                return false; // with the keyboard in it they move between its menus
            if (press)
                leaveMenuBar(bar);
        }
        if (!press) {
            key->accept(); // no shortcut: the key press comes here
            return true;
        }
        return handleKey(key->key(), key->modifiers(), window);
    }

private:
    static bool typedInto(const QWidget *w)
    {
        if (const auto *combo = qobject_cast<const QComboBox *>(w))
            return combo->isEditable();
        return qobject_cast<const QAbstractItemView *>(w) || qobject_cast<const QLineEdit *>(w) ||
               qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QTextEdit *>(w) ||
               qobject_cast<const QPlainTextEdit *>(w);
    }
    static bool movesInMenu(int key)
    {
        switch (key) {
        case Qt::Key_Space: case Qt::Key_Home: case Qt::Key_End: case Qt::Key_PageUp:
        case Qt::Key_PageDown: case Qt::Key_Left: case Qt::Key_Right: return true;
        default: return false;
        }
    }
    // The menu bar holds the keyboard after Alt or a menu closed with Escape, until another
    // Escape; a key of the window ends that, as Escape would, and the focus goes back.
    static void leaveMenuBar(QMenuBar *bar)
    {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(bar, &escape);
    }
};

void showShortcutsInMenus()
{
    if (!frame())
        return;
    for (const Shortcut &s : shortcuts()) {
        QAction *a = frame()->commandAction(s.command);
        if (!a)
            continue;
        // Shown in the item only: the keys themselves go through handleKey, so that a
        // list or a drop-down list with the focus keeps its own keys.
        a->setShortcutContext(Qt::WidgetShortcut);
        a->setShortcut(QKeySequence(QString::fromLatin1(s.keys)));
    }
}

} // namespace

namespace {

// The command a key of the window sends with these modifiers (keypad aside), or 0.
int keyCommand(int key, Qt::KeyboardModifiers mods)
{
    const bool plain = mods == Qt::NoModifier;
    const bool ctrl = mods == Qt::ControlModifier;
    // Keys that send one command alone and maybe another with Ctrl.
    struct KeyRow {
        int key, plain, ctrl;
    };
    static constexpr KeyRow rows[] = {
        {Qt::Key_Home, cmd::Rewind, 0},
        {Qt::Key_Left, cmd::BarBack, cmd::BeatBack},
        {Qt::Key_Right, cmd::BarForward, cmd::BeatForward},
        {Qt::Key_PageUp, cmd::PrevSong, 0},
        {Qt::Key_PageDown, cmd::NextSong, 0},
        {Qt::Key_BracketLeft, cmd::SetLoopStart, 0},
        {Qt::Key_BracketRight, cmd::SetLoopEnd, 0},
        {Qt::Key_Backslash, cmd::ClearLoop, 0},
        {Qt::Key_O, 0, cmd::FileOpen},
    };
    for (const KeyRow &row : rows)
        if (row.key == key)
            return plain ? row.plain : ctrl ? row.ctrl : 0;
    // The speed keys take Shift on layouts that need it for + (Ctrl with them zooms the view).
    const bool speedKey = !(mods & (Qt::ControlModifier | Qt::AltModifier));
    switch (key) {
    // A Play that waits for the built-in synthesizer's sound counts as playing: Space takes it back.
    case Qt::Key_Space: return plain ? (MIDIISPLAYING() || (frame() && frame()->waitingToPlay()) ? cmd::Stop : cmd::Play) : 0;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return speedKey ? cmd::SpeedDown : 0;
    case Qt::Key_Plus:
    case Qt::Key_Equal: return speedKey ? cmd::SpeedUp : 0;
    default: return 0;
    }
}

bool isWindowKey(int key, Qt::KeyboardModifiers modifiers)
{
    return key == Qt::Key_BraceLeft || key == Qt::Key_BraceRight ||
           keyCommand(key, modifiers & ~Qt::KeypadModifier) != 0;
}

} // namespace

bool handleKey(int key, Qt::KeyboardModifiers modifiers, QWidget *window)
{
    switch (key) {
    case Qt::Key_BraceLeft: // Shift+[ on most layouts: to the sixteenth
        setLoopStartHere(true);
        return true;
    case Qt::Key_BraceRight:
        setLoopEndHere(true);
        return true;
    default: break;
    }
    const int id = keyCommand(key, modifiers & ~Qt::KeypadModifier);
    if (id == 0)
        return false;
    runCommand(id, window);
    return true;
}

const std::vector<Shortcut> &shortcuts()
{
    static const std::vector<Shortcut> table = {
        {cmd::Play, "Space", "Play or stop"}, // one item owns a key: Stop shows none
        {cmd::Rewind, "Home", "Rewind"},
        {cmd::BarBack, "Left", "Back one bar"},
        {cmd::BarForward, "Right", "Forward one bar"},
        {cmd::BeatBack, "Ctrl+Left", "Back one beat"},
        {cmd::BeatForward, "Ctrl+Right", "Forward one beat"},
        {cmd::PrevSong, "PgUp", "Previous song"},
        {cmd::NextSong, "PgDown", "Next song"},
        {cmd::SetLoopStart, "[", "Loop start at the nearest beat (Shift: sixteenth)"},
        {cmd::SetLoopEnd, "]", "Loop end at the nearest beat (Shift: sixteenth)"},
        {cmd::ClearLoop, "\\", "Clear the loop"},
        {cmd::SpeedDown, "-", "Slower by 5 %"},
        {cmd::SpeedUp, "+", "Faster by 5 %"},
        {cmd::FileOpen, "Ctrl+O", "Open MIDI files"},
    };
    return table;
}

void detail::installKeys()
{
    showShortcutsInMenus();
    static KeyFilter *filter = nullptr;
    if (!filter) {
        filter = new KeyFilter;
        qApp->installEventFilter(filter);
    }
}

} // namespace qorvina::shell::practice
