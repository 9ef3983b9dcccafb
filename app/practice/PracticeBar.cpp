// The practice bar under the transport toolbar: the speed text and bar, the trainer's pass
// and the loop.
#include "Practice.h"
#include "PracticeState.h"

#include "ControlIds.h"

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

Cwm_PracticebarDlg::Cwm_PracticebarDlg(QWidget *parent) : ui::CSimToolbar("PRACTICEBAR", parent) {}

Cwm_PracticebarDlg *Cwm_PracticebarDlg::create(QMainWindow *frame)
{
    auto *bar = new Cwm_PracticebarDlg;
    // Starts a new line in the bottom area, so that the bar does not join the toolbar already
    // there.
    frame->addToolBarBreak(Qt::BottomToolBarArea);
    if (!bar->createBar(frame, Qt::BottomToolBarArea)) {
        delete bar;
        return nullptr;
    }
    // Must come before refreshPracticeDisplays, which finds the bar through this pointer and does
    // nothing while it is null.
    barInstance() = bar;
    // Clears the pointer when the bar goes, so that later refreshes do not reach a deleted bar.
    // The comparison keeps an old bar's end from clearing the pointer to a newer one; bar itself
    // is only compared here, never used.
    QObject::connect(bar, &QObject::destroyed, [bar] {
        if (barInstance() == bar)
            barInstance() = nullptr;
    });
    refreshPracticeDisplays();
    return bar;
}

bool Cwm_PracticebarDlg::onInitDialog()
{
    setBackground(QColor(192, 192, 192));
    m_SpeedText = control<ui::CSimStatic>(res::ctl::practicebar::SpeedText);
    m_SpeedBar = control<ui::CSimScrollBar>(res::ctl::practicebar::SpeedBar);
    m_PassText = control<ui::CSimStatic>(res::ctl::practicebar::PassText);
    m_LoopText = control<ui::CSimStatic>(res::ctl::practicebar::LoopText);
    // The range goes first, so that the position is set within limits already in force.
    m_SpeedBar.setRange(ZX_SPEED_MIN, ZX_SPEED_MAX);
    m_SpeedBar.setPos(speed());
    return true;
}

void Cwm_PracticebarDlg::onHScroll(int id, int code, int pos)
{
    if (id != res::ctl::practicebar::SpeedBar)
        return;
    // With the speed at 80, a thumb dragged to 78 rounds to 80 again: nothing changes for the
    // player, but the thumb has to be put back from 78.
    const int next = speedAfterScroll(speed(), code, pos);
    if (next != speed())
        setSpeed(next);
    else
        refreshPracticeDisplays(); // the thumb goes back onto a step of 5
}

Cwm_PracticebarDlg *practiceBar() { return barInstance(); }

void refreshPracticeDisplays()
{
    // The bar may not exist yet or may be gone; callers need not check, because the state keeps
    // the values until the next refresh.
    Cwm_PracticebarDlg *bar = practiceBar();
    if (!bar)
        return;
    const State &s = state();
    bar->m_SpeedText.setText(QStringLiteral("Speed %1 %").arg(s.speed));
    if (bar->m_SpeedBar.pos() != s.speed)
        bar->m_SpeedBar.setPos(s.speed);
    // A pass shows only with a loop in force. This also replaces the count-in text that onCountIn
    // wrote.
    bar->m_PassText.setText(s.pass > 0 && s.loop.isSet() ? QStringLiteral("Pass %1").arg(s.pass) : QString());
    if (s.loop.isSet())
        bar->m_LoopText.setText(QStringLiteral("Loop %1 - %2").arg(barBeat(s.loop.start), barBeat(s.loop.end)));
    else if (s.pendingStart >= 0)
        bar->m_LoopText.setText(QStringLiteral("Loop %1 -").arg(barBeat(s.pendingStart)));
    else
        bar->m_LoopText.setText(QString());
}

int speedAfterScroll(int percent, int code, int pos)
{
    int next = percent;
    switch (code) {
    case ui::SB_LINELEFT: next -= kSpeedStep; break;
    case ui::SB_LINERIGHT: next += kSpeedStep; break;
    case ui::SB_PAGELEFT: next -= kSpeedPage; break;
    case ui::SB_PAGERIGHT: next += kSpeedPage; break;
    case ui::SB_THUMBTRACK:
    // Rounds the thumb to the nearest step: with steps of 5, position 77 gives 75 and 78 gives 80.
    case ui::SB_THUMBPOSITION: next = (pos + kSpeedStep / 2) / kSpeedStep * kSpeedStep; break;
    default: break;
    }
    // A page down from 40 would give 15 and ends at 25. An unknown code returns the speed it was
    // given, within the same limits.
    return std::clamp(next, ZX_SPEED_MIN, ZX_SPEED_MAX);
}

} // namespace qorvina::shell::practice
