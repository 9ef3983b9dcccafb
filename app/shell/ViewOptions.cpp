#include "ViewOptions.h"

#include "AppResources.h"
#include "App.h"
#include "HintService.h"
#include "MainWnd.h"
#include "PlayList.h"
#include "Shell.h"
#include "MelodyTrack.h"
#include "SongLoader.h"
#include "HarpLayoutDlg.h"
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
constexpr char kNotationKey[] = "TabNotation";
constexpr char kTabReadingKey[] = "TabReading";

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

// The View menu says the zoom in force and where each step leads: "Zoom In (to 250 %)",
// "Actual Size (now 200 %)". Zoom In is unavailable at 400 %, Zoom Out at 50 %, Actual Size
// at 100 %.
void showZoom(int zoom)
{
    if (!mainWindow)
        return;
    auto show = [](int id, bool on, const QString &text) {
        if (QAction *a = mainWindow->commandAction(id)) {
            a->setEnabled(on);
            a->setText(text);
        }
    };
    auto step = [zoom](const char *name, int direction) {
        const int to = harp::zoomStep(zoom, direction);
        return to == zoom ? QString::fromLatin1(name) : QStringLiteral("%1 (to %2 %)").arg(QLatin1String(name)).arg(to);
    };
    show(res::cmd::ZoomIn, zoom < harp::kZoomMax, step("Zoom &In", +1));
    show(res::cmd::ZoomOut, zoom > harp::kZoomMin, step("Zoom &Out", -1));
    show(res::cmd::ActualSize, zoom != harp::kZoomNormal, QStringLiteral("&Actual Size (now %1 %)").arg(zoom));
}

void showNotationChecks()
{
    for (int n = 0; n < harp::kTabNotationCount; ++n)
        setCommandChecked(res::cmd::TabNotationFirst + n, static_cast<int>(harp::tabNotation) == n);
    for (int m = 0; m < harp::kOverMarksCount; ++m)
        setCommandChecked(res::cmd::OverMarksFirst + m, static_cast<int>(harp::overMarks) == m);
}

} // namespace

int setZoom(int percent)
{
    if (!mainWindow || !mainWindow->view())
        return harp::kZoomNormal;
    const int before = currentZoom();
    const int zoom = mainWindow->view()->setZoom(percent);
    storeInt(kViewSection, kZoomKey, zoom);
    showZoom(zoom);
    if (zoom != before)
        hintService().showMessage(QStringLiteral("Zoom: %1 %").arg(zoom));
    return zoom;
}

int stepZoom(int direction) { return setZoom(harp::zoomStep(currentZoom(), direction)); }

int toggleShowLyrics()
{
    showLyrics = static_cast<int16_t>(1 - showLyrics);
    setCommandChecked(res::cmd::ShowLyrics, showLyrics == 1);
    if (mainWindow && mainWindow->view())
        mainWindow->view()->wordsOptionChanged();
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
        showZoom(zoom);
    }
    midifile::preferMelodyTrack = storedInt(kOptionsSection, kMelodyKey, 0) == 1;
    setCommandChecked(res::cmd::ShowMelody, midifile::preferMelodyTrack);
    // The words line: on unless the user turned it off (anything but 0 counts as on).
    showLyrics = storedInt(kViewSection, kShowLyricsKey, 1) == 0 ? 0 : 1;
    setCommandChecked(res::cmd::ShowLyrics, showLyrics == 1);
    // The tab notation: anything unreadable is the classic one.
    harp::tabNotation = harp::TabNotation::Classic;
    harp::overMarks = harp::OverMarks::O;
    if (theApp())
        harp::parseNotation(theApp()->GetProfileString(kOptionsSection, kNotationKey), harp::tabNotation,
                            harp::overMarks);
    showNotationChecks();
    harp::buildTabTable();
    // How text tabs are read: found from the text unless the player said otherwise.
    import::TabNotation notation = import::TabNotation::Auto;
    if (theApp())
        import::tabNotationFromName(theApp()->GetProfileString(kOptionsSection, kTabReadingKey, "auto"), notation);
    midifile::songImportOptions.notation = notation;
}

int chooseTabNotation(int notation, int marks)
{
    if (notation >= 0 && notation < harp::kTabNotationCount)
        harp::tabNotation = static_cast<harp::TabNotation>(notation);
    if (marks >= 0 && marks < harp::kOverMarksCount)
        harp::overMarks = static_cast<harp::OverMarks>(marks);
    showNotationChecks();
    harp::refreshHoleButtons(); // the tab table, and the Harp Layout's holes when open
    invalidateNoteStrip();
    if (theApp())
        theApp()->WriteProfileString(kOptionsSection, kNotationKey,
                                     std::string(harp::tabNotationNames[static_cast<int>(harp::tabNotation)]) +
                                         ',' + harp::overMarksNames[static_cast<int>(harp::overMarks)]);
    return 0;
}

void setTabReading(import::TabNotation notation)
{
    midifile::songImportOptions.notation = notation;
    if (theApp())
        theApp()->WriteProfileString(kOptionsSection, kTabReadingKey, import::tabNotationName(notation));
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
