// The Transpose dialog: a scroll bar from -48 to +48 semitones under the label that names
// its value. OK shifts every note of the displayed track by that much in the player's track
// store, so that both what plays and what the tablature shows move, and rebuilds the view.
// The template's choices of other tracks, a range and a direction are shown greyed out and
// do nothing: only the displayed track is transposed.
#pragma once

#include "ControlIds.h"
#include "Controls.h"
#include "Dialog.h"

#include <cstdint>

namespace qorvina::midifile {
class SongWindow;
}

class QWidget;

/// The controls of TDIALOG, bound when the dialog is initialised: the two range fields, the
/// semitone scroll bar and its label.
class Cwm_TDialogBaseDlg : public qorvina::ui::CSimModalDlg
{
    Q_OBJECT
public:
    explicit Cwm_TDialogBaseDlg(QWidget *owner);

    static constexpr int kFromEditId = qorvina::res::ctl::tdialog::FromEdit;
    static constexpr int kToEditId = qorvina::res::ctl::tdialog::ToEdit;
    static constexpr int kSemitoneBarId = qorvina::res::ctl::tdialog::SemitoneBar;
    static constexpr int kValueLabelId = qorvina::res::ctl::tdialog::ValueLabel;

protected:
    /// Runs once the controls are bound.
    virtual bool onInitTDialog() { return true; }
    /// A notification of the semitone scroll bar: scroll code and position.
    virtual void onSemitoneScroll(int code, int pos) { (void)code, (void)pos; }

    bool onInitDialog() override;
    void onHScroll(int id, int code, int pos) override;

    qorvina::ui::CSimEdit m_ToEdit;
    qorvina::ui::CSimEdit m_FromEdit;
    qorvina::ui::CSimScrollBar m_SemitoneBar;
    qorvina::ui::CSimStatic m_ValueLabel;
};

class Cwm_TDialogDlg : public Cwm_TDialogBaseDlg
{
    Q_OBJECT
public:
    explicit Cwm_TDialogDlg(QWidget *owner);

    static constexpr int kMinSemitones = -48;
    static constexpr int kMaxSemitones = 48;
    static constexpr int kOctave = 12;

protected:
    bool onInitTDialog() override;
    void onSemitoneScroll(int code, int pos) override;
    void onCommand(int id) override;
    void onOK() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showValue();
};

namespace qorvina::midiout {

/// The caption of the refusal while a song plays.
inline constexpr const char *TransposeRefusalCaption = "Music Transpose";

/// Opens the dialog modally, owned by owner. While a song plays it only says "Please STOP
/// playing first" and returns 0; otherwise it returns the dialog's result (IDOK after a
/// transposition, IDCANCEL, -1 when it could not be created).
int openTranspose(QWidget *owner);

/// The position after one scroll code at position p (thumb position pos), kept within
/// -48..48. Not for SB_THUMBTRACK, which leaves the value alone.
int semitonesAfterScroll(int p, int code, int pos);

/// Shifts every note of the displayed track by semitones, under the busy cursor (what OK
/// does): the shown song's transposition, which brings the note list, the displays and every
/// other feature up to date.
void transposeShownTrack(int16_t semitones);

} // namespace qorvina::midiout
