// The Play List dialog (template PLAYLISTDLG): the play list's entries, each as its file
// name and then its folder (cut in the middle when long, the full path as its tooltip);
// Select (or a double click) loads the chosen one and, when a song was playing, plays it
// from its start. Add..., Remove, Move Up and Move Down build the list in place: the song
// shown and playing is left as it is. Modal; it opens also while a song plays.
#pragma once

#include "ControlIds.h"
#include "Controls.h"
#include "Dialog.h"

#include <QFont>
#include <QFontMetrics>

#include <string>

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

    /// What the list shows of an entry within width pixels of font: "name  —  folder"
    /// (a missing file's name marked "(missing)"), the folder cut in the middle to fit, the
    /// name never cut.
    static QString entryText(const std::string &path, const QFontMetrics &font, int width, bool missing = false);

protected:
    bool onInitDialog() override;
    void onCommand(int id) override;
    void onSelChange(int id) override;
    void onDblClk(int id) override;

private:
    /// Fills the list from the play list and selects entry selected (-1: none).
    void fillList(int selected);
    /// Remove, Move Up and Move Down as the selection allows.
    void enableEditButtons();
    /// Appends the files the user chooses and selects the first of them.
    void addSongs();
    void removeSelected();
    /// Moves the selected entry one place up (-1) or down (+1).
    void moveSelected(int direction);
    /// Loads the selected entry (beeping when there is none), keeps a running song
    /// running with it, and closes the dialog.
    void selectSong();
};

/// Runs the Play List dialog owned by window (the Play List command).
int showPlayList(QWidget *window);

} // namespace qorvina::shell
