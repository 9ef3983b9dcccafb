#include "TDialogDlg.h"
#include "NoteStrip.h"

#include "DisplayNotes.h"
#include "Notify.h"
#include "SongLoader.h"
#include "SongModel.h"
#include "StopFirst.h"
#include "TabLayout.h"
#include "zentrax.h"

#include <QKeyEvent>

#include <algorithm>

namespace qorvina::midiout {
namespace {

// The template's greyed-out choices: other tracks, a range of tracks, a direction.
namespace td = res::ctl::tdialog;
constexpr int inertRadioIds[] = {td::DisplayedTrack, td::AllTracks, td::FromTrack, td::Steps, td::Down, td::Up};

} // namespace

int semitonesAfterScroll(int p, int code, int pos)
{
    int next = p;
    switch (code) {
    case ui::SB_LINELEFT:
        next = p - 1;
        break;
    case ui::SB_LINERIGHT:
        next = p + 1;
        break;
    case ui::SB_PAGELEFT:
        next = p - Cwm_TDialogDlg::kOctave;
        break;
    case ui::SB_PAGERIGHT:
        next = p + Cwm_TDialogDlg::kOctave;
        break;
    case ui::SB_THUMBPOSITION:
        next = pos;
        break;
    default:
        break;
    }
    return std::clamp(next, Cwm_TDialogDlg::kMinSemitones, Cwm_TDialogDlg::kMaxSemitones);
}

void transposeShownTrack(int16_t semitones)
{
    ui::setBusyCursor(true);
    song::shownSong().transpose(semitones);
    ui::setBusyCursor(false);
}

int openTranspose(QWidget *owner)
{
    // The track store changes only while the player is stopped.
    if (refuseWhilePlaying(TransposeRefusalCaption))
        return 0;
    Cwm_TDialogDlg dlg(owner);
    return dlg.doModal();
}

} // namespace qorvina::midiout

using namespace qorvina;

// ---------------------------------------------------------------- base

Cwm_TDialogBaseDlg::Cwm_TDialogBaseDlg(QWidget *owner) : CSimModalDlg("TDIALOG", owner) {}

bool Cwm_TDialogBaseDlg::onInitDialog()
{
    m_ToEdit = control<ui::CSimEdit>(kToEditId);
    m_FromEdit = control<ui::CSimEdit>(kFromEditId);
    m_SemitoneBar = control<ui::CSimScrollBar>(kSemitoneBarId);
    m_ValueLabel = control<ui::CSimStatic>(kValueLabelId);
    return onInitTDialog();
}

void Cwm_TDialogBaseDlg::onHScroll(int id, int code, int pos)
{
    if (id == kSemitoneBarId)
        onSemitoneScroll(code, pos);
    else
        CSimModalDlg::onHScroll(id, code, pos);
}

// ---------------------------------------------------------------- the program's handlers

Cwm_TDialogDlg::Cwm_TDialogDlg(QWidget *owner) : Cwm_TDialogBaseDlg(owner) {}

bool Cwm_TDialogDlg::onInitTDialog()
{
    m_SemitoneBar.setRange(kMinSemitones, kMaxSemitones);
    m_SemitoneBar.setPos(0);
    showValue();
    // The bar is the one control to work with: the arrow and page keys move it at once,
    // and Enter still presses OK.
    if (QWidget *bar = m_SemitoneBar.widget()) {
        bar->setFocusPolicy(Qt::StrongFocus);
        bar->setFocus();
        bar->installEventFilter(this);
    }
    return true;
}

bool Cwm_TDialogDlg::eventFilter(QObject *watched, QEvent *event)
{
    // Qt's horizontal scroll bar steps the wrong way for the Left and Right keys (its
    // controls are inverted for the sake of vertical bars): here Left lowers the value and
    // Right raises it, as the arrows drawn at either end do.
    QScrollBar *bar = m_SemitoneBar.bar();
    if (bar && watched == bar && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Left || key == Qt::Key_Right) {
            bar->triggerAction(key == Qt::Key_Left ? QAbstractSlider::SliderSingleStepSub
                                                   : QAbstractSlider::SliderSingleStepAdd);
            return true;
        }
    }
    return Cwm_TDialogBaseDlg::eventFilter(watched, event);
}

void Cwm_TDialogDlg::showValue()
{
    m_ValueLabel.setText(QStringLiteral("%1 semitones").arg(m_SemitoneBar.pos()));
}

void Cwm_TDialogDlg::onSemitoneScroll(int code, int pos)
{
    // While the thumb is dragged the value stays where it was until the thumb is let go.
    if (code != ui::SB_THUMBTRACK)
        m_SemitoneBar.setPos(midiout::semitonesAfterScroll(m_SemitoneBar.pos(), code, pos));
    showValue();
}

void Cwm_TDialogDlg::onCommand(int id)
{
    if (std::find(std::begin(midiout::inertRadioIds), std::end(midiout::inertRadioIds), id) !=
        std::end(midiout::inertRadioIds))
        return;
    Cwm_TDialogBaseDlg::onCommand(id);
}

void Cwm_TDialogDlg::onOK()
{
    midiout::transposeShownTrack(static_cast<int16_t>(m_SemitoneBar.pos()));
    endDialog(ui::IDOK);
}
