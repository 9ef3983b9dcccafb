/*
 * Runs the bottom toolbar: it binds the controls, hands several of them to the shell's shared
 * variables, and turns clicks, list choices and scrolling into changes of play mode, shown track
 * and tempo. Setup starts in the base half, which binds the controls before the derived half fills
 * and shares them. Commands travel the other way: the derived half takes the play mode button and
 * passes the rest to the base. Track and tempo changes go through the shown song's model.
 */
#include "Bottomtoolbar2Dlg.h"
#include "SongModel.h"
#include "Tempo.h"

#include "HintService.h"
#include "Resources.h"
#include "Practice.h"
#include "CommandRegistry.h"
#include "Displays.h"
#include "ShellState.h"
#include "SongState.h"

#include "Notify.h"
#include "zentrax.h"

#include <QMainWindow>
#include <algorithm>

namespace qorvina::shell {

// Steps are taken in beats per minute, then converted back to microseconds per quarter note. For
// example, 500000 is 120 bpm; one line right makes 121 bpm, about 495868.
int32_t tempoAfterScroll(int32_t tempo, int code, int pos)
{
    // A tempo of zero or less has no meaningful bpm, so it is returned before any conversion.
    if (tempo <= 0)
        return tempo;
    double bpm = midifile::bpmOf(tempo);
    switch (code) {
    case ui::SB_LINELEFT:
        bpm -= 1;
        break;
    case ui::SB_LINERIGHT:
        bpm += 1;
        break;
    case ui::SB_PAGELEFT:
        bpm -= 10;
        break;
    case ui::SB_PAGERIGHT:
        bpm += 10;
        break;
    case ui::SB_THUMBTRACK:
        bpm = pos;
        break;
    default:
        break;
    }
    // Page left at 8 bpm gives -2, which is raised to 1, so the conversion back always gets a
    // positive value. Unlisted codes pass through here too.
    bpm = std::clamp(bpm, 1.0, 500.0);
    return midifile::tempoOfBpm(bpm);
}

// ---- The generated half ----

Cwm_Bottomtoolbar2BaseDlg::Cwm_Bottomtoolbar2BaseDlg(QWidget *parent)
    : ui::CSimToolbar("BOTTOMTOOLBAR2", parent)
{
}

bool Cwm_Bottomtoolbar2BaseDlg::onInitDialog()
{
    setBackground(QColor(192, 192, 192));
    m_Play = control<ui::CSimImageButton>(bar2::Play);
    m_Stop = control<ui::CSimImageButton>(bar2::Stop);
    m_Rewind = control<ui::CSimImageButton>(bar2::Rewind);
    m_TrackList = control<ui::CSimComboBox>(bar2::TrackList);
    m_NoteDisplay = control<ui::CSimStatic>(bar2::NoteDisplay);
    m_BeatCounter = control<ui::CSimStatic>(bar2::BeatCounter);
    m_PlayMode = control<ui::CSimButton>(bar2::PlayMode);
    m_TempoBar = control<ui::CSimScrollBar>(bar2::TempoBar);
    m_HarpKey = control<ui::CSimButton>(bar2::HarpKey);
    m_TempoText = control<ui::CSimStatic>(bar2::TempoText);
    m_BeatLight = control<ui::CSimButton>(bar2::BeatLight);
    m_HintLine = control<ui::CSimStatic>(bar2::HintLine);
    m_PrevSong = control<ui::CSimImageButton>(bar2::PrevSong);
    m_PlayList = control<ui::CSimImageButton>(bar2::PlayList);
    m_NextSong = control<ui::CSimImageButton>(bar2::NextSong);

    m_Play.setImage(ui::loadImage("TBPLAY"));
    m_Stop.setImage(ui::loadImage("TBSTOP"));
    m_Rewind.setImage(ui::loadImage("TBREW"));
    // The hint line's own small face: the desktop's sans-serif at 11 pixels, normal weight.
    m_hintFont = QFont(font().family());
    m_hintFont.setPixelSize(11);
    m_hintFont.setWeight(QFont::Normal);
    m_HintLine.setFont(m_hintFont);
    m_PrevSong.setImage(ui::loadImage("TBPREV"));
    m_PlayList.setImage(ui::loadImage("TBEJECT"));
    m_NextSong.setImage(ui::loadImage("TBNEXT"));
    // Must follow the bindings above, because the derived half's setup works on those controls.
    initControls();
    hintLine = m_HintLine;
    hintService().registerDisplay(m_HintLine.widget());
    return true;
}

void Cwm_Bottomtoolbar2BaseDlg::onCommand(int id)
{
    if (id == bar2::HarpKey) {
        // Opens the Harp Layout dialog, owned by this toolbar, once that dialog exists.
        runCommand(res::cmd::HarpLayout, this);
        return;
    }
    ui::CSimToolbar::onCommand(id);
}

void Cwm_Bottomtoolbar2BaseDlg::onHScroll(int id, int code, int pos)
{
    if (id == bar2::TempoBar)
        tempoScrolled(code, pos);
}

// ---- The program's half ----

Cwm_Bottomtoolbar2Dlg *Cwm_Bottomtoolbar2Dlg::create(QMainWindow *frame)
{
    auto *bar = new Cwm_Bottomtoolbar2Dlg;
    if (!bar->createBar(frame, Qt::BottomToolBarArea)) {
        delete bar;
        return nullptr;
    }
    // Reached only when the bar was created; a failure returns null and leaves this pointer
    // unassigned here.
    trackList = bar->m_TrackList;
    return bar;
}

void Cwm_Bottomtoolbar2Dlg::initControls()
{
    m_TrackList.addString(QStringLiteral("Midi File not loaded"));
    m_TrackList.setCurSel(0);
    noteDisplay = m_NoteDisplay;
    beatCounter = m_BeatCounter;
    harpKeyButton = m_HarpKey;
    beatLight = m_BeatLight;
    tempoText = m_TempoText;
    tempoBar = m_TempoBar;
    m_TempoBar.setRange(10, 500);
    refreshTempoDisplays();
    refreshHarpKeyCaption();
}

void Cwm_Bottomtoolbar2Dlg::onCommand(int id)
{
    if (id == bar2::PlayMode) {
        cyclePlayMode();
        return;
    }
    Cwm_Bottomtoolbar2BaseDlg::onCommand(id);
}

void Cwm_Bottomtoolbar2Dlg::onSelChange(int id)
{
    if (id == bar2::TrackList)
        chooseShownTrack();
}

// Steps 0, 1, 2 and back to 0, since (2 + 1) % 3 is 0.
void Cwm_Bottomtoolbar2Dlg::cyclePlayMode() { setPlayMode(static_cast<int16_t>((appPlayMode + 1) % 3)); }

// Keeps the shell's mode, the player's solo flag and the button's caption in step; setting
// appPlayMode alone would leave the other two behind.
void Cwm_Bottomtoolbar2Dlg::setPlayMode(int16_t mode)
{
    appPlayMode = mode;
    MIDISETSOLOFLAG(appPlayMode);
    m_PlayMode.setText(QString::fromLatin1(playModeText(appPlayMode)));
}

void Cwm_Bottomtoolbar2Dlg::chooseShownTrack()
{
    ui::setBusyCursor(true);
    // The row index serves directly as the track slot. A negative index, meaning no selection,
    // becomes slot 0, and the model refuses slots above 15.
    song::shownSong().showTrack(std::max(0, m_TrackList.curSel()));
    ui::setBusyCursor(false);
}

void Cwm_Bottomtoolbar2Dlg::tempoScrolled(int code, int pos)
{
    if (code == ui::SB_THUMBPOSITION) {
        // Letting go of the thumb only confirms the dragged value in the text.
        m_TempoText.setText(QStringLiteral("Tempo: %1 bpm").arg(pos));
        return;
    }
    // The bar shows the tempo in force; the song's tempo behind it is scaled back.
    const int32_t inForce = tempoAfterScroll(practice::scaledTempo(songTempo()), code, pos);
    // At speed 100 the value is stored without rescaling. At speed 50, a 120 bpm song shows 60;
    // one line right makes 61, stored as 122.
    song::shownSong().setSongTempo(practice::speed() == 100 ? inForce : practice::unscaledTempo(inForce));
    // The model tells no listener of a tempo change, so the player and the displays are updated
    // here, after the new value is stored.
    MIDISETTEMPO(songTempo());
    refreshTempoDisplays();
}

} // namespace qorvina::shell
