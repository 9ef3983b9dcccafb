/*
 * Makes the top toolbar in two steps: create constructs the bar and has it docked in the frame,
 * while onInitDialog ties the button members to their controls and sets their pictures.
 */
#include "ToptoolbarDlg.h"

#include "Resources.h"

#include <QColor>
#include <QMainWindow>

namespace qorvina::shell {

Cwm_ToptoolbarBaseDlg::Cwm_ToptoolbarBaseDlg(QWidget *parent) : ui::CSimToolbar("TOPTOOLBAR", parent) {}

bool Cwm_ToptoolbarBaseDlg::onInitDialog()
{
    setBackground(QColor(192, 192, 192));
    m_HarpLayout = control<ui::CSimImageButton>(topbar::HarpLayout);
    m_Statistics = control<ui::CSimImageButton>(topbar::Statistics);
    m_Open = control<ui::CSimImageButton>(topbar::Open);
    m_ResetMidi = control<ui::CSimImageButton>(topbar::ResetMidi);
    // Pictures come after the binding above, since each assignment replaces what the member held.
    m_HarpLayout.setImage(ui::loadImage("TLAYOUT"));
    m_Statistics.setImage(ui::loadImage("TSTATS"));
    m_Open.setImage(ui::loadImage("TBOPEN"));
    m_ResetMidi.setImage(ui::loadImage("TBRSTMID"));
    return true;
}

Cwm_ToptoolbarDlg *Cwm_ToptoolbarDlg::create(QMainWindow *frame)
{
    auto *bar = new Cwm_ToptoolbarDlg;
    if (!bar->createBar(frame, Qt::TopToolBarArea)) {
        // The bar was made without a parent, so a failed build is freed here and callers must
        // expect null.
        delete bar;
        return nullptr;
    }
    return bar;
}

} // namespace qorvina::shell
