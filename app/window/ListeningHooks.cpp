// The window's side of the listening modes (Listen, Wait for Me, Follow Me): what they need
// of the main window, the transport bar, the practice bar and the program's settings, handed
// to them as a ListeningWindow, and Listen's offer of the Mute play mode, which names the
// transport bar's play modes.
#include "Bottomtoolbar2Dlg.h"
#include "HintService.h"
#include "ListenMode.h"
#include "ListeningSession.h"
#include "MainWnd.h"
#include "Practice.h"
#include "Displays.h"
#include "ShellState.h"
#include "SongState.h"
#include "TabView.h"
#include "zentrax.h"

#include <QString>

namespace qorvina::shell {

void installListeningHooks()
{
    ListeningWindow w;
    w.owner = []() -> QObject * { return mainWindow; };
    w.repaintView = [] {
        if (mainWindow && mainWindow->view())
            mainWindow->view()->update();
    };
    w.showHint = [](const std::string &text) { hintService().showMessage(QString::fromStdString(text)); };
    w.showNoteText = [](const std::string &text) { noteDisplay.setText(QString::fromStdString(text)); };
    w.setChecked = [](int command, bool checked) { setCommandChecked(command, checked); };
    w.speed = [] { return practice::speed(); };
    w.setSpeed = [](int percent, bool remember) { return practice::setSpeed(percent, remember); };
    w.loopStart = [] {
        const practice::Loop loop = practice::loop();
        return loop.isSet() ? std::optional<int32_t>(loop.start) : std::nullopt;
    };
    w.shownTrack = [] { return selectedTrack(); };
    setListeningWindow(std::move(w));
}

namespace listening {

void offerToMute(bool fromMicrophone)
{
    static bool told = false;
    const std::string advice = ownSoundAdvice(appPlayMode, fromMicrophone);
    if (told || advice.empty())
        return;
    told = true;
    if (ui::askYesNo(advice, "Listen", ui::mainWindowId()) && mainWindow && mainWindow->transportBar())
        mainWindow->transportBar()->setPlayMode(PLAY_MUTE);
}

std::string ownSoundAdvice(int playMode, bool fromMicrophone)
{
    if (!fromMicrophone || playMode == PLAY_MUTE)
        return {};
    return "The shown track plays through the speakers, and the microphone hears it as if you played it.\n"
           "Play all but the shown track (\"" +
           std::string(playModeText(PLAY_MUTE)) + "\") so that only you are heard?";
}

} // namespace listening

} // namespace qorvina::shell
