// The transport toolbar docked along the bottom of the main window (template
// BOTTOMTOOLBAR2): play, stop, rewind, previous and next song, the play list and harp key
// buttons, the track list, the play mode button, the tempo bar and text, and the displays
// that follow playback (note display, beat counter, beat light, hint line).
#pragma once

#include "ControlIds.h"
#include "Controls.h"
#include "Toolbar.h"
#include "TransportControls.h"

#include <QFont>

class QMainWindow;

namespace qorvina::shell {

/// Control numbers of BOTTOMTOOLBAR2.
namespace bar2 = res::ctl::bar2;

/// The generated half: binds the controls, loads the button pictures, sets the hint line's
/// font and dispatches the harp key button and the scroll bars.
class Cwm_Bottomtoolbar2BaseDlg : public ui::CSimToolbar
{
    Q_OBJECT
public:
    explicit Cwm_Bottomtoolbar2BaseDlg(QWidget *parent = nullptr);

    ui::CSimImageButton m_Play, m_Stop, m_Rewind;
    ui::CSimComboBox m_TrackList;
    ui::CSimStatic m_NoteDisplay, m_BeatCounter;
    ui::CSimButton m_PlayMode;
    ui::CSimScrollBar m_TempoBar;
    ui::CSimButton m_HarpKey;
    ui::CSimStatic m_TempoText;
    ui::CSimButton m_BeatLight;
    ui::CSimStatic m_HintLine;
    ui::CSimImageButton m_PrevSong, m_PlayList, m_NextSong;

protected:
    bool onInitDialog() override;
    void onCommand(int id) override;
    void onHScroll(int id, int code, int pos) override;
    /// Fills the controls once they are bound.
    virtual void initControls() {}
    /// The tempo bar reported a scroll code and thumb position.
    virtual void tempoScrolled(int code, int pos) { (void)code, (void)pos; }

private:
    QFont m_hintFont;
};

/// The program's half: the track list, the play mode cycle and the tempo bar.
class Cwm_Bottomtoolbar2Dlg : public Cwm_Bottomtoolbar2BaseDlg
{
    Q_OBJECT
public:
    explicit Cwm_Bottomtoolbar2Dlg(QWidget *parent = nullptr) : Cwm_Bottomtoolbar2BaseDlg(parent) {}

    /// Builds the toolbar and docks it at the bottom of frame; null after the kit's error
    /// box when it cannot be built.
    static Cwm_Bottomtoolbar2Dlg *create(QMainWindow *frame);

    /// Plays with mode (PLAY_ALL, PLAY_SOLO, PLAY_MUTE) from now on, and shows it.
    void setPlayMode(int16_t mode);

protected:
    void initControls() override;
    void tempoScrolled(int code, int pos) override;
    void onSelChange(int id) override;
    void onCommand(int id) override;

private:
    void chooseShownTrack();
    void cyclePlayMode();
};


/// The tempo after one tempo bar scroll code at the current tempo (microseconds per quarter
/// note), thumb position pos; the bpm is kept within 1..500. Unchanged for codes that do
/// not move the tempo.
int32_t tempoAfterScroll(int32_t tempo, int code, int pos);

} // namespace qorvina::shell
