// Dialogs built from templates: modal ones that run until ended with a result, and
// modeless ones that live beside the main window until closed.
#pragma once

#include "Form.h"

#include <QDialog>

namespace qorvina::ui {

/// Window flags of the kit's dialogs: a title bar with a close box, no other buttons.
Qt::WindowFlags dialogWindowFlags();

/// A modal dialog. doModal() builds it, runs onInitDialog and the dialog until
/// endDialog; Enter presses the default button, Escape and the close box send IDCANCEL.
class CSimModalDlg : public QDialog, public CSimForm
{
    Q_OBJECT
public:
    explicit CSimModalDlg(std::string_view resourceName, QWidget *owner = nullptr);
    explicit CSimModalDlg(const DialogTemplate &tpl, QWidget *owner = nullptr);

    /// Builds the controls and runs onInitDialog, without showing. False, after the
    /// kit's error box, when the template cannot be built. Needed only to look at a
    /// dialog before it runs; doModal creates it when that has not happened.
    bool create();
    /// Runs the dialog; returns the value given to endDialog, or -1 when it cannot be
    /// created (the kit's error box has been shown).
    int doModal();
    /// Ends the dialog; doModal returns result.
    void endDialog(int result);

protected:
    void onOK() override { endDialog(IDOK); }
    void onCancel() override { endDialog(IDCANCEL); }
    void accept() override;
    void reject() override;
};

/// A modeless dialog. create() builds it and, when its template says visible, shows it.
/// Closing (IDOK, IDCANCEL or the close box by default) destroys the window and
/// deletes the object later from the event loop; keep a QPointer to it.
class CSimModelessDlg : public QDialog, public CSimForm
{
    Q_OBJECT
public:
    explicit CSimModelessDlg(std::string_view resourceName, QWidget *owner = nullptr);
    explicit CSimModelessDlg(const DialogTemplate &tpl, QWidget *owner = nullptr);

    /// Builds, places and initialises the dialog. False, after the kit's error box, when
    /// the template cannot be built; the caller then deletes the object.
    bool create();
    /// Closes the window for good and schedules the object's deletion.
    void destroyWindow();
    /// True from a successful create() until destroyWindow().
    bool isWindowValid() const { return isCreated() && !m_destroyed; }

protected:
    void onOK() override { destroyWindow(); }
    void onCancel() override { destroyWindow(); }
    void accept() override;
    void reject() override;

private:
    bool m_destroyed = false;
};

} // namespace qorvina::ui
