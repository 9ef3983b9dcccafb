#include "PlayListDlg.h"

#include "Frame.h"
#include "PlayList.h"

#include "SetListCommands.h"

#include "zentrax.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QStyle>

#include <algorithm>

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

QString Cwm_PlayListDlgDlg::entryText(const std::string &path, const QFontMetrics &font, int width, bool missing)
{
    const QFileInfo file(QFile::decodeName(path.c_str()));
    // An entry of a set list whose file was missing stays, marked, so saving keeps it.
    const QString name = (file.fileName().isEmpty() ? file.filePath() : file.fileName()) +
                         (missing ? QStringLiteral("  (missing)") : QString());
    const QString between = QStringLiteral("  \u2014  ");
    const QString folder = QDir::toNativeSeparators(file.path());
    const int room = width - font.horizontalAdvance(name + between);
    if (room <= font.horizontalAdvance(QStringLiteral("\u2026")))
        return name + between + QStringLiteral("\u2026");
    return name + between + font.elidedText(folder, Qt::ElideMiddle, room);
}

bool Cwm_PlayListDlgDlg::onInitDialog()
{
    Cwm_PlayListDlgBaseDlg::onInitDialog();
    // The loaded song (one before current), or the first entry when none is loaded.
    const int16_t current = PlayListCurrent();
    fillList(current >= 2 ? current - 1 : 0);
    return true;
}

void Cwm_PlayListDlgDlg::fillList(int selected)
{
    m_PlayList.resetContent();
    QListWidget *list = m_PlayList.list();
    const QFontMetrics font(m_PlayList.widget()->font());
    const int width = list->width() - 2 * list->frameWidth() - list->style()->pixelMetric(QStyle::PM_ScrollBarExtent) -
                      font.averageCharWidth();
    const int16_t count = PlayListCount();
    for (int16_t i = 0; i < count; ++i) {
        const int at = m_PlayList.addString(entryText(PlayListGet(i), font, width, PlayListMissing(i)));
        if (QListWidgetItem *item = list->item(at))
            item->setToolTip(QFile::decodeName(PlayListGet(i).c_str()));
    }
    m_PlayList.setCurSel(selected);
    enableEditButtons();
}

void Cwm_PlayListDlgDlg::enableEditButtons()
{
    const int at = m_PlayList.curSel();
    control(playlistdlg::Remove).enable(at >= 0);
    control(playlistdlg::MoveUp).enable(at > 0);
    control(playlistdlg::MoveDown).enable(at >= 0 && at + 1 < m_PlayList.count());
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
    case playlistdlg::Add:
        addSongs();
        break;
    case playlistdlg::Remove:
        removeSelected();
        break;
    case playlistdlg::MoveUp:
    case playlistdlg::MoveDown:
        moveSelected(id == playlistdlg::MoveUp ? -1 : 1);
        break;
    default:
        Cwm_PlayListDlgBaseDlg::onCommand(id);
        break;
    }
}

void Cwm_PlayListDlgDlg::onSelChange(int id)
{
    if (id == playlistdlg::List)
        enableEditButtons();
}

void Cwm_PlayListDlgDlg::onDblClk(int id)
{
    if (id == playlistdlg::List)
        selectSong();
}

void Cwm_PlayListDlgDlg::addSongs()
{
    const int first = PlayListCount();
    const QStringList names = frame() ? frame()->chooseSongFiles(this) : QStringList();
    if (names.isEmpty())
        return; // cancelled: the list is as it was
    const int added = addToPlayList(names);
    fillList(added > 0 ? first : m_PlayList.curSel());
}

void Cwm_PlayListDlgDlg::removeSelected()
{
    const int at = m_PlayList.curSel();
    if (at < 0)
        return;
    PlayListRemove(static_cast<int16_t>(at));
    fillList(std::min(at, PlayListCount() - 1));
}

void Cwm_PlayListDlgDlg::moveSelected(int direction)
{
    const int at = m_PlayList.curSel();
    const int to = at + direction;
    if (at < 0 || to < 0 || to >= PlayListCount())
        return;
    PlayListSwap(static_cast<int16_t>(std::min(at, to)));
    fillList(to);
}

void Cwm_PlayListDlgDlg::selectSong()
{
    const int index = m_PlayList.curSel();
    const bool wasPlaying = MIDIISPLAYING() != 0;
    if (Frame *f = frame(); f && wasPlaying)
        f->stop(); // keeps the position, for the same song to go on after a refusal
    const int16_t loaded = frame() ? PlayListGoTo(frame()->songWindow(), static_cast<int16_t>(index)) : 0;
    if (loaded == 0)
        ui::beep();
    if (Frame *f = frame(); f && wasPlaying)
        f->play(); // the chosen song from its start, or the old one from where it stood
    endDialog(ui::IDOK);
}

int showPlayList(QWidget *window)
{
    Cwm_PlayListDlgDlg dlg(window);
    return dlg.doModal();
}

} // namespace qorvina::shell
