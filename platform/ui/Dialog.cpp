/*
 * Runs template-built dialogs, modal and modeless. In both, create() builds the controls once,
 * then sets caption and position, and only then calls initialise, which can therefore rely on a
 * complete window. Qt's accept and reject arrive as the commands IDOK and IDCANCEL, so a dialog
 * closes only when its code calls endDialog or destroyWindow.
 */
#include "Dialog.h"

namespace qorvina::ui {
namespace {

// A popup dialog's template position is relative to its owner's window; (0, 0) asks
// for the usual placement, centred over the owner.
void placeDialog(QDialog *dlg, const DialogTemplate &t, const DialogUnits &units, QWidget *owner)
{
    // Only both zero means the default: (0, 20) is a real position.
    if ((t.x == 0 && t.y == 0) || !owner)
        return;
    const QWidget *top = owner->window();
    dlg->move(top->geometry().topLeft() + units.toPixels(QPoint(t.x, t.y)));
}

void setCaption(QDialog *dlg, const DialogTemplate &t)
{
    dlg->setWindowTitle(QString::fromUtf8(t.caption ? t.caption : ""));
}

} // namespace

Qt::WindowFlags dialogWindowFlags()
{
    // CustomizeWindowHint drops Qt's default decorations, leaving just the title and close button.
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
}

// ---------------------------------------------------------------- modal

CSimModalDlg::CSimModalDlg(std::string_view resourceName, QWidget *owner)
    : QDialog(owner, dialogWindowFlags()), CSimForm(resourceName)
{
}

CSimModalDlg::CSimModalDlg(const DialogTemplate &tpl, QWidget *owner)
    : QDialog(owner, dialogWindowFlags()), CSimForm(tpl)
{
}

bool CSimModalDlg::create()
{
    if (isCreated())
        return true;
    if (!buildOnto(this)) {
        reportCannotCreate();
        return false;
    }
    setCaption(this, *dialogTemplate());
    placeDialog(this, *dialogTemplate(), dialogUnits(), parentWidget());
    initialise(this);
    return true;
}

int CSimModalDlg::doModal()
{
    if (!create())
        return -1;
    setModal(true);
    return exec();
}

// Goes straight to done(), which ends exec() with this result, without passing through accept() or
// reject().
void CSimModalDlg::endDialog(int result) { done(result); }

void CSimModalDlg::accept() { onCommand(IDOK); }
void CSimModalDlg::reject() { onCommand(IDCANCEL); }

// ---------------------------------------------------------------- modeless

CSimModelessDlg::CSimModelessDlg(std::string_view resourceName, QWidget *owner)
    : QDialog(owner, dialogWindowFlags()), CSimForm(resourceName)
{
}

CSimModelessDlg::CSimModelessDlg(const DialogTemplate &tpl, QWidget *owner)
    : QDialog(owner, dialogWindowFlags()), CSimForm(tpl)
{
}

bool CSimModelessDlg::create()
{
    if (isCreated())
        return !m_destroyed;
    if (!buildOnto(this)) {
        reportCannotCreate();
        return false;
    }
    setModal(false);
    setCaption(this, *dialogTemplate());
    placeDialog(this, *dialogTemplate(), dialogUnits(), parentWidget());
    initialise(this);
    // initialise may already have called destroyWindow; such a dialog must not be shown again.
    if ((dialogTemplate()->style & DsVisible) && !m_destroyed)
        show();
    return !m_destroyed;
}

void CSimModelessDlg::destroyWindow()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    hide();
    // Deletion waits for the event loop, so handlers of this dialog may call this; the object must
    // be on the heap.
    deleteLater();
}

void CSimModelessDlg::accept() { onCommand(IDOK); }
void CSimModelessDlg::reject() { onCommand(IDCANCEL); }

} // namespace qorvina::ui
