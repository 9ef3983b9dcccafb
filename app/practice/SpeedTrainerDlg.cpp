// Practice > Speed Up Each Pass...: the speed trainer's dialog.
#include "Practice.h"
#include "PracticeState.h"

#include "ControlIds.h"

#include "Dialog.h"
#include "SongLoader.h"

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

class Cwm_SpeedtrainerDlg : public ui::CSimModalDlg
{
public:
    static constexpr int On = res::ctl::speedtrainer::On, Start = res::ctl::speedtrainer::Start;
    static constexpr int Step = res::ctl::speedtrainer::Step, Target = res::ctl::speedtrainer::Target;
    explicit Cwm_SpeedtrainerDlg(QWidget *owner) : ui::CSimModalDlg("SPEEDTRAINER", owner) {}

protected:
    bool onInitDialog() override
    {
        const Trainer t = trainer();
        control<ui::CSimCheckBox>(On).setCheck(t.on ? 1 : 0);
        control<ui::CSimEdit>(Start).setText(QString::number(t.start));
        control<ui::CSimEdit>(Step).setText(QString::number(t.step));
        control<ui::CSimEdit>(Target).setText(QString::number(t.target));
        return true;
    }
    void onOK() override
    {
        bool okStart = false, okStep = false, okTarget = false;
        Trainer t;
        t.on = control<ui::CSimCheckBox>(On).check() == 1;
        t.start = control<ui::CSimEdit>(Start).text().trimmed().toInt(&okStart);
        t.step = control<ui::CSimEdit>(Step).text().trimmed().toInt(&okStep);
        t.target = control<ui::CSimEdit>(Target).text().trimmed().toInt(&okTarget);
        if (!okStart || !okStep || !okTarget || !setTrainer(t)) {
            ui::messageBox("The speeds must lie between 25 and 200 %, the step between 1 and 50 %.\n"
                           "The speed trainer is as it was.",
                           "Speed Up Each Pass", ui::MessageIcon::Exclamation, 0);
            return; // the dialog stays open with the values typed
        }
        endDialog(ui::IDOK);
    }
};

} // namespace

void openSpeedTrainer(QWidget *window)
{
    Cwm_SpeedtrainerDlg dlg(window);
    dlg.doModal();
}

} // namespace qorvina::shell::practice
