#include "PlayListDlg.h"

#include "MainWnd.h"
#include "PlayList.h"
#include "Shell.h"

#include "Notify.h"
#include "zentrax.h"

namespace qorvina::shell {

// ---- The generated half ----

Cwm_PlayListDlgBaseDlg::Cwm_PlayListDlgBaseDlg(QWidget *owner) : ui::CSimModalDlg("PLAYLISTDLG", owner) {}

bool Cwm_PlayListDlgBaseDlg::onInitDialog()
{
    m_PlayList = control<ui::CSimListBox>(playlistdlg::List);
    m_DropHint = control<ui::CSimStatic>(playlistdlg::DropHint);
    // The dialog's small face: the desktop's sans-serif at 11 pixels, normal weight.
    m_font = QFont(font().family());
    m_font.setPixelSize(11);
    m_font.setWeight(QFont::Normal);
    m_PlayList.setFont(m_font);
    m_DropHint.setFont(m_font);
    return true;
}

// ---- The program's half ----

bool Cwm_PlayListDlgDlg::onInitDialog()
{
    Cwm_PlayListDlgBaseDlg::onInitDialog();
    m_PlayList.resetContent();
    const int16_t count = PlayListCount();
    for (int16_t i = 0; i < count; ++i)
        // An entry of a set list whose file was missing stays, marked, so saving keeps it.
        m_PlayList.addString(QString::fromStdString(PlayListGet(i)) +
                             (PlayListMissing(i) ? QStringLiteral("  (missing)") : QString()));
    // The loaded song (one before current), or the first entry when none is loaded.
    const int16_t current = PlayListCurrent();
    m_PlayList.setCurSel(current >= 2 ? current - 1 : 0);
    return true;
}

void Cwm_PlayListDlgDlg::onCommand(int id)
{
    switch (id) {
    case playlistdlg::Select:
        selectSong();
        break;
    case playlistdlg::Close:
        endDialog(ui::IDCANCEL);
        break;
    default:
        Cwm_PlayListDlgBaseDlg::onCommand(id);
        break;
    }
}

void Cwm_PlayListDlgDlg::onDblClk(int id)
{
    if (id == playlistdlg::List)
        selectSong();
}

void Cwm_PlayListDlgDlg::selectSong()
{
    const int index = m_PlayList.curSel();
    const bool wasPlaying = MIDIISPLAYING() != 0;
    if (wasPlaying)
        Stop(); // keeps the position, for the same song to go on after a refusal
    const int16_t loaded = mainWindow ? PlayListGoTo(*mainWindow, static_cast<int16_t>(index)) : 0;
    if (loaded == 0)
        ui::beep();
    if (wasPlaying)
        Play(); // the chosen song from its start, or the old one from where it stood
    endDialog(ui::IDOK);
}

int showPlayList(QWidget *window)
{
    Cwm_PlayListDlgDlg dlg(window);
    return dlg.doModal();
}

} // namespace qorvina::shell
