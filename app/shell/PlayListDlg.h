// The Play List dialog (template PLAYLISTDLG): the play list's entries as full path
// names; Select (or a double click) loads the chosen one and, when a song was playing,
// plays it from its start. Modal; it opens also while a song plays.
#pragma once

#include "ControlIds.h"
#include "Controls.h"
#include "Dialog.h"

#include <QFont>

namespace qorvina::shell {

/// Control numbers of PLAYLISTDLG.
namespace playlistdlg = res::ctl::playlist;

/// The generated half: binds the list and the hint text and gives both the dialog's
/// small face.
class Cwm_PlayListDlgBaseDlg : public ui::CSimModalDlg
{
    Q_OBJECT
public:
    explicit Cwm_PlayListDlgBaseDlg(QWidget *owner = nullptr);

    ui::CSimListBox m_PlayList;
    ui::CSimStatic m_DropHint;

protected:
    bool onInitDialog() override;

private:
    QFont m_font;
};

/// The program's half: fills the list, selects the loaded song and loads the chosen one.
class Cwm_PlayListDlgDlg : public Cwm_PlayListDlgBaseDlg
{
    Q_OBJECT
public:
    using Cwm_PlayListDlgBaseDlg::Cwm_PlayListDlgBaseDlg;

protected:
    bool onInitDialog() override;
    void onCommand(int id) override;
    void onDblClk(int id) override;

private:
    /// Loads the selected entry (beeping when there is none), keeps a running song
    /// running with it, and closes the dialog.
    void selectSong();
};

/// Runs the Play List dialog owned by window (the Play List command).
int showPlayList(QWidget *window);

} // namespace qorvina::shell
