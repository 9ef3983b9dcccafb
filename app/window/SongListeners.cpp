#include "SongListeners.h"

#include "Bottomtoolbar2Dlg.h"
#include "ListenMode.h"
#include "MainWnd.h"
#include "PerSongSettings.h"
#include "PlayList.h"
#include "Practice.h"
#include "Displays.h"
#include "Transport.h"

#include "HarpLayoutDlg.h"
#include "HoleUsage.h"
#include "SongLoader.h"
#include "TabView.h"

namespace qorvina::shell {
namespace {

using song::Change;
using song::Listener;

/// The tablature view, the track list and the Harp Layout dialog.
void showInView(Cwm_MainWnd &window, Change change)
{
    song::SongModel &model = song::shownSong();
    switch (change) {
    case Change::Load:
        window.view()->setMeters(model.isLoaded() ? practice::songMeters() : std::vector<practice::Meter>{});
        if (model.includes(Change::ShowTrack)) {
            window.selectTrack(model.selectedTrack());
            harp::clearSelection();
        }
        if (model.includes(Change::ChooseHarp) || model.includes(Change::ChangeTuning))
            harp::refreshHoleButtons(); // the tab table, and the Harp Layout dialog's holes when open
        return;
    case Change::ShowTrack:
        // The player follows the new track already: what it posted of the old one goes.
        window.forgetPlayerNotifications();
        window.selectTrack(model.selectedTrack());
        harp::refreshHarpLayoutPosition();
        harp::clearSelection();
        return;
    case Change::Transpose:
        return;
    case Change::ChooseHarp:
    case Change::ChangeTuning:
        harp::refreshHoleButtons();
        return;
    case Change::Close:
    case Change::New:
        harp::clearSelection();
        window.setLyrics(model.words());
        window.view()->setMeters({});
        window.setTrackList({"Midi File not loaded"});
        window.selectTrack(0);
        window.setScrollRange(0);
        window.setTitle(midifile::kApplicationTitle);
        return;
    }
}

/// The harp key caption, the position and tempo displays and the note strip.
void refreshDisplays(Change change)
{
    const song::SongModel &model = song::shownSong();
    switch (change) {
    case Change::Load:
        // Another harp only when the song's remembered settings chose one.
        if (model.includes(Change::ChooseHarp) || model.includes(Change::ChangeTuning))
            refreshHarpKeyCaption();
        break;
    case Change::ShowTrack:
    case Change::Transpose:
        clearPositionDisplays();
        break;
    case Change::ChooseHarp:
    case Change::ChangeTuning:
        refreshHarpKeyCaption();
        break;
    case Change::Close:
    case Change::New:
        refreshTempoDisplays();
        clearPositionDisplays();
        beatLight.setCheck(0);
        harp::recountStatistics();
        break;
    }
    invalidateNoteStrip();
}

} // namespace

void installSongListeners(Cwm_MainWnd &window)
{
    song::SongModel &model = song::shownSong();
    model.clearListeners();
    model.setListener(Listener::Practice, practice::songChanged);
    model.setListener(Listener::Sound, [](Change c) {
        if (c == Change::Load)
            prepareSongSound();
    });
    model.setListener(Listener::SongMemory, songSettingsHear);
    // Listener::NoteList stays the model's own.
    model.setListener(Listener::View, [&window](Change c) { showInView(window, c); });
    model.setListener(Listener::Listening, listening::songChanged);
    model.setListener(Listener::Displays, refreshDisplays);
    PlayListSetHooks({[](int16_t) { keepLoadedSongSettings(); }, [](int16_t) { song::shownSong().songLoaded(); }});
}

void uninstallSongListeners()
{
    PlayListSetHooks({});
    song::shownSong().clearListeners();
}

} // namespace qorvina::shell
