// The main window and the player's notifications: the position, the sounded notes, the
// song's end and tempo changes, and what each feature is told of them.
#include "MainWnd.h"
#include "SongModel.h"

#include "Bottomtoolbar2Dlg.h"
#include "ListenMode.h"
#include "ListeningSession.h"
#include "Practice.h"
#include "Displays.h"
#include "HarpLayoutHooks.h"
#include "ShellState.h"
#include "Transport.h"
#include "SongState.h"

#include "HarpModel.h"
#include "SongLoader.h"
#include "TabView.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QStyle>
#include <QToolBar>
#include <QApplication>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenuBar>
#include <QMimeData>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

using namespace qorvina;
using namespace qorvina::shell;
namespace cmd = qorvina::res::cmd;

// ---- Player notifications ----

void Cwm_MainWnd::onMidiPlayer(WPARAM code, LPARAM value)
{
    switch (code) {
    case MPN_POSITION:
        listeningSession().onPosition(value);
        onPosition(value);
        practice::onPosition(value); // last: it may seek
        break;
    case MPN_NOTE:
        onNote(value);
        break;
    case MPN_END:
        listening::onEnd();
        onEnd();
        break;
    case MPN_TEMPO:
        onTempo(value);
        break;
    case MPN_LOOP:
        listening::onLoopPass();
        practice::onLoopPass(value);
        break;
    case MPN_SPEED:
        practice::onSpeedChanged(value);
        break;
    case MPN_COUNTIN:
        practice::onCountIn(value);
        break;
    case MPN_WAIT:
        listeningSession().onHold(value);
        break;
    default:
        break;
    }
}

void Cwm_MainWnd::onPosition(int32_t position)
{
    if (scrollDragging == 1)
        return; // the user's drag is not overridden
    songPosition = position;
    const int32_t d = songDivision();
    // A sixteenth needs at least four ticks per quarter note; the loader refuses smaller
    // divisions, and without one there are no steps to show.
    const int32_t q = d / 4;
    if (q > 0) {
        const int32_t step = songPosition / q;
        if (step != lastStep) {
            m_view->drawProgressLines();
            if (step % 4 == 0) {
                beatCounter.setText(QString::number(step / 4));
                // A thumb the user holds is left where it is: moved under the pointer it
                // would report a drag that the user never made.
                if (!m_scrollBar->isSliderDown())
                    m_scrollBar->setValue(static_cast<int>(step / 4));
                beatLight.setCheck(1);
            } else if (step % 4 == 1) {
                beatLight.setCheck(0);
            }
            lastStep = static_cast<int16_t>(step);
        }
    }
    // The strip is repainted when the next paint will turn the page (the view's own rule,
    // which follows the zoom), not on every position after it.
    if (harp::trackEventCount > 0 && harp::pagingDue(harp::tabView, m_view->song()))
        invalidateNoteStrip();
    m_view->followWords();
}

void Cwm_MainWnd::onNote(int32_t eventIndex)
{
    TrackEvent ev{};
    MIDIGETTRACKEVENT(selectedTrack(), static_cast<int16_t>(eventIndex), &ev);
    const int key = ev.data1 & 0xFF;
    harp::TabEntry tab{};
    const bool playable = harp::lookupTab(key, tab) == 0;
    if (ev.status != midi::NoteOn || ev.data2 == 0) {
        if (playable)
            highlightHarpHole(tab.holeIndex, tab.technique, tab.tabText, false);
        return;
    }
    if (!listening::holdsNoteDisplay())
        noteDisplay.setText(QString::fromStdString(harp::describeNote(key)));
    if (playable)
        highlightHarpHole(tab.holeIndex, tab.technique, tab.tabText, true);

    const std::span<const harp::DisplayNote> notes = song::shownSong().displayNotes();
    const int n = static_cast<int>(notes.size());
    if (n <= 0 || scrollDragging != 0)
        return;
    int i = harp::noteSearchIndex;
    if (i < 0 || i >= n)
        i = 0;
    harp::noteSearchIndex = -1;
    const auto wanted = static_cast<uint16_t>(eventIndex & 0xFFFF);
    for (int k = 0; k < n; ++k, i = (i + 1) % n) {
        if (notes[static_cast<std::size_t>(i)].eventIndex == wanted) {
            m_view->drawNote(i);
            harp::noteSearchIndex = static_cast<int16_t>((i + 1) % n);
            break;
        }
    }
}

void Cwm_MainWnd::onEnd()
{
    if (loadNextSong() != 0) {
        Play();
        return;
    }
    if (loopPlayList == 1) {
        if (playListCount() > 1)
            playListGoTo(0);
        else
            Rewind();
        Play();
    }
}

void Cwm_MainWnd::onTempo(int32_t tempo)
{
    // The player reports the tempo in force; the song's own tempo is kept, unscaled.
    song::shownSong().setSongTempo(practice::unscaledTempo(tempo));
    refreshTempoDisplays();
}
