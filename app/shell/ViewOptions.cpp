#include "ViewOptions.h"

#include "AppResources.h"
#include "App.h"
#include "MainWnd.h"
#include "PlayList.h"
#include "Shell.h"
#include "MelodyTrack.h"
#include "SongLoader.h"
#include "TabView.h"

#include <fstream>

namespace qorvina::shell {

int toggleShowNotes()
{
    showNotes = static_cast<int16_t>(1 - showNotes);
    setCommandChecked(res::cmd::ShowNotes, showNotes == 1);
    invalidateNoteStrip();
    return 0;
}

namespace {

constexpr char kViewSection[] = "View";
constexpr char kZoomKey[] = "Zoom";
constexpr char kShowLyricsKey[] = "ShowLyrics";
constexpr char kOptionsSection[] = "Options";
constexpr char kMelodyKey[] = "ShowMelodyTrack";
constexpr char kTabNotationKey[] = "TabNotation";

int storedInt(const char *section, const char *key, int def)
{
    return theApp() ? theApp()->GetProfileInt(section, key, def) : def;
}

void storeInt(const char *section, const char *key, int value)
{
    if (theApp())
        theApp()->WriteProfileInt(section, key, value);
}

int currentZoom()
{
    return mainWindow && mainWindow->view() ? mainWindow->view()->zoom() : harp::kZoomNormal;
}

// Zoom In is unavailable at 400 %, Zoom Out at 50 %, Actual Size at 100 %.
void showZoomLimits(int zoom)
{
    if (!mainWindow)
        return;
    auto enable = [](int id, bool on) {
        if (QAction *a = mainWindow->commandAction(id))
            a->setEnabled(on);
    };
    enable(res::cmd::ZoomIn, zoom < harp::kZoomMax);
    enable(res::cmd::ZoomOut, zoom > harp::kZoomMin);
    enable(res::cmd::ActualSize, zoom != harp::kZoomNormal);
}

} // namespace

int setZoom(int percent)
{
    if (!mainWindow || !mainWindow->view())
        return harp::kZoomNormal;
    const int zoom = mainWindow->view()->setZoom(percent);
    storeInt(kViewSection, kZoomKey, zoom);
    showZoomLimits(zoom);
    return zoom;
}

int stepZoom(int direction) { return setZoom(harp::zoomStep(currentZoom(), direction)); }

int toggleShowLyrics()
{
    showLyrics = static_cast<int16_t>(1 - showLyrics);
    setCommandChecked(res::cmd::ShowLyrics, showLyrics == 1);
    invalidateNoteStrip();
    storeInt(kViewSection, kShowLyricsKey, showLyrics);
    return 0;
}

int toggleShowMelody()
{
    midifile::preferMelodyTrack = !midifile::preferMelodyTrack;
    setCommandChecked(res::cmd::ShowMelody, midifile::preferMelodyTrack);
    storeInt(kOptionsSection, kMelodyKey, midifile::preferMelodyTrack ? 1 : 0);
    return 0;
}

void restoreViewSettings()
{
    int zoom = storedInt(kViewSection, kZoomKey, harp::kZoomNormal);
    if (zoom < harp::kZoomMin || zoom > harp::kZoomMax)
        zoom = harp::kZoomNormal;
    if (mainWindow && mainWindow->view()) {
        mainWindow->view()->setZoom(zoom);
        showZoomLimits(zoom);
    }
    midifile::preferMelodyTrack = storedInt(kOptionsSection, kMelodyKey, 0) == 1;
    setCommandChecked(res::cmd::ShowMelody, midifile::preferMelodyTrack);
    // The words line: on unless the user turned it off (anything but 0 counts as on).
    showLyrics = storedInt(kViewSection, kShowLyricsKey, 1) == 0 ? 0 : 1;
    setCommandChecked(res::cmd::ShowLyrics, showLyrics == 1);
    import::TabNotation notation = import::TabNotation::Auto;
    if (theApp())
        import::tabNotationFromName(theApp()->GetProfileString(kOptionsSection, kTabNotationKey, "auto"), notation);
    midifile::songImportOptions.notation = notation;
}

void setTabNotation(import::TabNotation notation)
{
    midifile::songImportOptions.notation = notation;
    if (theApp())
        theApp()->WriteProfileString(kOptionsSection, kTabNotationKey, import::tabNotationName(notation));
    // The shown song, when it is a text tab, is read again in the new notation.
    const int16_t loaded = PlayListLoaded();
    char head[4096] = {};
    std::ifstream in(midifile::loadedSongPath, std::ios::binary);
    in.read(head, sizeof head);
    const std::string_view read(head, static_cast<std::size_t>(in.gcount()));
    if (mainWindow && loaded >= 0 && midifile::loadedTrackCount > 0 && !midifile::loadedSongMidi.empty() &&
        import::detectSongFormat(read, midifile::loadedSongPath) == import::SongFormat::TextTab)
        PlayListGoTo(*mainWindow, loaded);
}

int toggleLoop()
{
    // Only looked at when a song ends.
    loopPlayList = static_cast<int16_t>(1 - loopPlayList);
    setCommandChecked(res::cmd::Loop, loopPlayList == 1);
    return 0;
}

} // namespace qorvina::shell
