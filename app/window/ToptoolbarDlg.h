// The top toolbar docked along the top of the main window (template TOPTOOLBAR): four
// picture buttons for frequent commands, Open, Harp Layout, Statistics and Reset MIDI.
// It handles none of them itself: each sends its number to the main window, which runs
// it exactly like the menu command of that number.
#pragma once

#include "ControlIds.h"
#include "Controls.h"
#include "Toolbar.h"

class QMainWindow;

namespace qorvina::shell {

/// Control numbers of TOPTOOLBAR; each is also the command it sends.
namespace topbar = res::ctl::topbar;

/// The generated half: binds the four buttons and loads their pictures.
class Cwm_ToptoolbarBaseDlg : public ui::CSimToolbar
{
    Q_OBJECT
public:
    explicit Cwm_ToptoolbarBaseDlg(QWidget *parent = nullptr);

    ui::CSimImageButton m_HarpLayout, m_Statistics, m_Open, m_ResetMidi;

protected:
    bool onInitDialog() override;
};

/// The program's half: nothing of its own.
class Cwm_ToptoolbarDlg : public Cwm_ToptoolbarBaseDlg
{
    Q_OBJECT
public:
    using Cwm_ToptoolbarBaseDlg::Cwm_ToptoolbarBaseDlg;

    /// Builds the toolbar and docks it at the top of frame; null after the kit's error
    /// box ("Cannot create dialog box TOPTOOLBAR") when it cannot be built.
    static Cwm_ToptoolbarDlg *create(QMainWindow *frame);
};

} // namespace qorvina::shell
