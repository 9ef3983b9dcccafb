#include "ViewOptions.h"

#include "StoredSettings.h"
#include "HintService.h"
#include "PlayList.h"
#include "Displays.h"
#include "ShellState.h"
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

// [View] and [Options]: the view's zoom and words line, the melody track, the tab notation
// and how text tabs are read. The numbers are read as the profile integers always were (the
// digits a value starts with); a zoom out of its range reads as 100 %.
constexpr settings::WholeSetting kZoom{"View", "Zoom", harp::kZoomNormal, harp::kZoomMin, harp::kZoomMax,
                                       settings::WholeText::Leading};
// The words line is on unless the user turned it off (anything but 0 counts as on).
constexpr settings::BoolSetting kShowLyrics{"View", "ShowLyrics", true, settings::WholeText::Leading};
constexpr settings::BoolSetting kShowMelody{"Options", "ShowMelodyTrack", false, settings::WholeText::Leading};
// Anything unreadable is the classic notation.
constexpr settings::TextSetting kTabNotation{"Options", "TabNotation"};
constexpr settings::TextSetting kTabReading{"Options", "TabReading", "auto"};

int currentZoom()
{
    return frame() && frame()->view() ? frame()->view()->zoom() : harp::kZoomNormal;
}

// The View menu says the zoom in force and where each step leads: "Zoom In (to 250 %)",
// "Actual Size (now 200 %)". Zoom In is unavailable at 400 %, Zoom Out at 50 %, Actual Size
// at 100 %.
void showZoom(int zoom)
{
    if (!frame())
        return;
    auto show = [](int id, bool on, const QString &text) {
        if (QAction *a = frame()->commandAction(id)) {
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
    if (!frame() || !frame()->view())
        return harp::kZoomNormal;
    const int before = currentZoom();
    const int zoom = frame()->view()->setZoom(percent);
    storeSetting(kZoom, zoom);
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
    if (frame() && frame()->view())
        frame()->view()->wordsOptionChanged();
    storeSetting(kShowLyrics, showLyrics == 1);
    return 0;
}

int toggleShowMelody()
{
    midifile::preferMelodyTrack = !midifile::preferMelodyTrack;
    setCommandChecked(res::cmd::ShowMelody, midifile::preferMelodyTrack);
    storeSetting(kShowMelody, midifile::preferMelodyTrack);
    return 0;
}

void restoreViewSettings()
{
    const int zoom = storedSetting(kZoom);
    if (frame() && frame()->view()) {
        frame()->view()->setZoom(zoom);
        showZoom(zoom);
    }
    midifile::preferMelodyTrack = storedSetting(kShowMelody);
    setCommandChecked(res::cmd::ShowMelody, midifile::preferMelodyTrack);
    showLyrics = storedSetting(kShowLyrics) ? 1 : 0;
    setCommandChecked(res::cmd::ShowLyrics, showLyrics == 1);
    // The tab notation: anything unreadable is the classic one.
    harp::tabNotation = harp::TabNotation::Classic;
    harp::overMarks = harp::OverMarks::O;
    harp::parseNotation(storedSetting(kTabNotation), harp::tabNotation, harp::overMarks);
    showNotationChecks();
    harp::buildTabTable();
    // How text tabs are read: found from the text unless the player said otherwise.
    import::TabNotation notation = import::TabNotation::Auto;
    import::tabNotationFromName(storedSetting(kTabReading), notation);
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
    storeSetting(kTabNotation, std::string(harp::tabNotationNames[static_cast<int>(harp::tabNotation)]) + ',' +
                            harp::overMarksNames[static_cast<int>(harp::overMarks)]);
    return 0;
}

void setTabReading(import::TabNotation notation)
{
    midifile::songImportOptions.notation = notation;
    storeSetting(kTabReading, std::string_view(import::tabNotationName(notation)));
    // The shown song, when it is a text tab, is read again in the new notation.
    const int16_t loaded = PlayListLoaded();
    char head[4096] = {};
    std::ifstream in(midifile::loadedSongPath, std::ios::binary);
    in.read(head, sizeof head);
    const std::string_view read(head, static_cast<std::size_t>(in.gcount()));
    if (frame() && loaded >= 0 && midifile::loadedTrackCount > 0 && !midifile::loadedSongMidi.empty() &&
        import::detectSongFormat(read, midifile::loadedSongPath) == import::SongFormat::TextTab)
        PlayListGoTo(frame()->songWindow(), loaded);
}

int toggleLoop()
{
    // Only looked at when a song ends.
    loopPlayList = static_cast<int16_t>(1 - loopPlayList);
    setCommandChecked(res::cmd::Loop, loopPlayList == 1);
    return 0;
}

} // namespace qorvina::shell
