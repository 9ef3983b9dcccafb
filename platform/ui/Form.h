// The part shared by dialogs and toolbars: building the controls of a template onto a
// surface, reaching them by number, and passing their events to virtual handlers.
//
// A window class derives from CSimModalDlg, CSimModelessDlg or CSimToolbar, names its
// template in the constructor and overrides the handlers it needs:
//
//   class Cwm_MidiSetupDlg : public CSimModalDlg {
//   public:
//       explicit Cwm_MidiSetupDlg(QWidget *owner) : CSimModalDlg("MIDISETUP", owner) {}
//   protected:
//       bool onInitDialog() override { control<CSimComboBox>(10050).addString("x"); return true; }
//       void onCommand(int id) override { if (id == 10051) endDialog(1); else CSimModalDlg::onCommand(id); }
//   };
//
// Controls exist from creation on; onInitDialog runs once they all do.
#pragma once

#include "Controls.h"
#include "DialogUnits.h"
#include "Templates.h"

#include <QHash>
#include <QString>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QButtonGroup;
class QFont;
class QRect;
class QWidget;

namespace qorvina::ui {

class CSimForm
{
public:
    virtual ~CSimForm();
    CSimForm(const CSimForm &) = delete;
    CSimForm &operator=(const CSimForm &) = delete;

    /// The template's resource name as asked for.
    const std::string &resourceName() const { return m_name; }
    /// The template in use, or null before creation or when it was not found.
    const DialogTemplate *dialogTemplate() const { return m_template; }
    bool isCreated() const { return m_created; }
    /// The base units of the template's font, by which its dialog units were converted.
    DialogUnits dialogUnits() const { return m_units; }

    /// The control with this number, or null.
    QWidget *controlWidget(int id) const;
    /// The control with this number as a generic accessor.
    CSimControl control(int id) const { return CSimControl(controlWidget(id)); }
    /// The control with this number as a typed accessor, e.g. control<CSimListBox>(10097);
    /// invalid when there is none or it is of another kind.
    template <class T> T control(int id) const { return T(controlWidget(id)); }
    /// The numbers of the controls, in template order.
    std::vector<int> controlIds() const;

protected:
    explicit CSimForm(std::string_view resourceName);
    explicit CSimForm(const DialogTemplate &tpl);

    /// Runs once every control exists. Returning false is kept for the caller's use.
    virtual bool onInitDialog() { return true; }
    /// A button (push, check, radio, image) was clicked. Default: IDOK -> onOK,
    /// IDCANCEL -> onCancel, others nothing.
    virtual void onCommand(int id);
    /// The user changed the selection of a list box (when it notifies) or drop-down list.
    virtual void onSelChange(int id) { (void)id; }
    /// The user double-clicked an entry of a notifying list box.
    virtual void onDblClk(int id) { (void)id; }
    /// A horizontal scroll bar reports a scroll code (SB_...) and position.
    virtual void onHScroll(int id, int code, int pos) { (void)id, (void)code, (void)pos; }
    /// A vertical scroll bar reports a scroll code (SB_...) and position.
    virtual void onVScroll(int id, int code, int pos) { (void)id, (void)code, (void)pos; }
    virtual void onOK() {}
    virtual void onCancel() {}

    /// Finds the template (when given by name) and builds its controls onto surface,
    /// whose font and fixed size it sets. False when there is no such template or it
    /// cannot be built (two controls with one number).
    bool buildOnto(QWidget *surface);
    /// Runs onInitDialog and then the kit's dialog hook. Returns onInitDialog's result.
    bool initialise(QWidget *surface);
    /// Shows the kit's "Cannot create dialog box" error for this template.
    void reportCannotCreate() const;

private:
    void dispatchCommand(int id);
    /// Makes the control of c at r on surface, wired to this form's handlers; a radio button
    /// joins radios (a new group when it is null).
    QWidget *makeControl(const ControlTemplate &c, const QRect &r, const QFont &font, QWidget *surface,
                         QButtonGroup *&radios);
    /// A label whose text has a mnemonic gets the control after it in the template as its buddy.
    void giveLabelsTheirControls();

    std::string m_name;
    const DialogTemplate *m_template = nullptr;
    bool m_created = false;
    DialogUnits m_units;
    QHash<int, QWidget *> m_controls;
    std::vector<int> m_order;
};

/// Called with every dialog and toolbar the kit initialises (after its own initialisation
/// handler), e.g. to give it a special look. Returns what the hook returns, 0 without one.
using DialogInitHook = std::function<int(QWidget *)>;
DialogInitHook setDialogInitHook(DialogInitHook hook);

/// The problems of a template: controls with the same number, controls with no area,
/// controls reaching outside the dialog. Empty for a sound template.
std::vector<std::string> templateProblems(const DialogTemplate &tpl);

/// The text of a kit error box: the string of that number, a blank and the name.
QString kitErrorText(int stringId, std::string_view name);
/// The kit's box for a dialog or toolbar that cannot be created: string 4001, a blank
/// and the template name, stop icon, the application's name as caption.
void showCannotCreateDialog(std::string_view name);
/// The kit's box for a window that cannot be created: string 4005, a blank and the
/// window's name, information icon, the application's name as caption.
void showCannotCreateWindow(std::string_view name);

} // namespace qorvina::ui
