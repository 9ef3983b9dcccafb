#include "App.h"
#include "SongModel.h"
#include "SongLoader.h"

#include "CommandTable.h"
#include "MainWnd.h"
#include "MidiOut.h"
#include "MidiSetupDlg.h"
#include "PlayerSettings.h"
#include "ShellState.h"
#include "Transport.h"
#include "PerSongSettings.h"
#include "SetListCommands.h"
#include "SongState.h"
#include "SongListeners.h"
#include "WindowFrame.h"
#include "SoundSetup.h"
#include "SoundSetupDlg.h"

#include "NoteBrushes.h"

#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

using namespace qorvina;

namespace {

// Kept as the base: the base constructor records it before the Cwm_App part exists, and
// a downcast of an object not yet of that type is undefined.
Cwm_AppBase *appObject = nullptr;

Cwm_App::PlayerInit &playerInit()
{
    static Cwm_App::PlayerInit init = [] { return MIDIPLAYERINIT(); };
    return init;
}

// A termination signal only writes a byte here; the event loop reads it and closes the
// main window, so that the program ends through its ordinary shutdown.
int termPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(termPipe[1], &byte, 1);
}

constexpr const char *AppTitle = midifile::kApplicationTitle;

} // namespace

Cwm_App *theApp() { return static_cast<Cwm_App *>(appObject); }

// ---- Cwm_AppBase ----

bool Cwm_AppBase::terminationRequested() const { return shell::terminating; }

Cwm_AppBase::Cwm_AppBase(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Qorvina"));
    setApplicationVersion(QString::fromLatin1(midifile::kVersionText));
    m_commandLine = arguments().mid(1);
    appObject = this;
    shell::setSettingsKept(true);
    shell::terminating = false;
    installTerminationHandler();
}

Cwm_AppBase::~Cwm_AppBase()
{
    if (appObject == this) {
        appObject = nullptr;
        shell::setSettingsKept(false);
    }
}

bool Cwm_AppBase::InitInstance()
{
    // The 3-D controls library belongs to the 16-bit desktop and is never loaded here.
    m_hCtl3d = 0;
    ui::setDialogInitHook([this](QWidget *dialog) { return SubclassDlg3d(dialog); });
    if (!createMainWindow())
        return false;
    std::strncpy(m_szHelpFilePath.data(), "QORVINA.HLP", m_szHelpFilePath.size() - 1);
    return true;
}

int Cwm_AppBase::ExitInstance(int exitCode)
{
    ui::setDialogInitHook({});
    delete shell::mainWindow; // clears mainWindow
    return exitCode;
}

int Cwm_AppBase::SubclassDlg3d(QWidget *dialog)
{
    (void)dialog;
    return 0;
}

// The profile calls name their keys at run time; they read and write the program's settings.
int Cwm_AppBase::GetProfileInt(const char *section, const char *key, int def) const
{
    return settings::programSettings().file().getInt(section, key, def);
}

bool Cwm_AppBase::WriteProfileInt(const char *section, const char *key, int value)
{
    return settings::programSettings().file().writeInt(section, key, value);
}

std::string Cwm_AppBase::GetProfileString(const char *section, const char *key, const std::string &def) const
{
    return settings::programSettings().file().getString(section, key).value_or(def);
}

bool Cwm_AppBase::WriteProfileString(const char *section, const char *key, const std::string &value)
{
    return settings::programSettings().file().writeString(section, key, value);
}

bool Cwm_AppBase::createMainWindow()
{
    auto *wnd = new Cwm_MainWnd;
    if (!wnd->create()) {
        delete wnd;
        ui::showCannotCreateWindow("Main");
        return false;
    }
    wnd->setWindowTitle(QString::fromLatin1(AppTitle));
    wnd->setAcceptDrops(true);
    shell::setMainWindow(wnd);
    ui::setMainWindowId(wnd->hwnd());
    shell::installCommands();
    wnd->showStartup();

    // A termination signal during the boxes of start-up ends the program before any song
    // is loaded or played.
    if (!m_commandLine.isEmpty() && !shell::terminating) {
        // Each argument is one file name; an empty one names nothing, as blanks alone did.
        // A set list among them is opened instead.
        shell::openFiles(m_commandLine, false);
        if (!shell::terminating)
            shell::Play();
    }
    return true;
}

void Cwm_AppBase::installTerminationHandler()
{
    if (termPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, termPipe) != 0)
        return;
    m_termNotifier = new QSocketNotifier(termPipe[0], QSocketNotifier::Read, this);
    connect(m_termNotifier, &QSocketNotifier::activated, this, &Cwm_AppBase::onTerminationSignal);
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
}

void Cwm_AppBase::onTerminationSignal()
{
    char buffer[16];
    [[maybe_unused]] ssize_t n = ::read(termPipe[0], buffer, sizeof buffer);
    // Closing every window and leaving every event loop, the nested ones of message boxes
    // and modal dialogs included, ends the program; instance exit then stops the player
    // and releases everything in order. A loop still to come (a box later in start-up, or
    // the main loop when the signal came before it) returns at once: see run().
    shell::terminating = true;
    closeAllWindows();
    exit(0);
}

int Cwm_AppBase::run()
{
    // Qt starts its main loop afresh even after exit(): a signal taken during start-up
    // must not leave the program running without its window.
    return shell::terminating ? 0 : exec();
}

namespace {

// Qt cannot let an exception pass through its event loop (it would end the process with
// the user's song, list and settings); it is told once per event, and a box raised by the
// report itself is not reported again.
void reportEventFault(const char *what)
{
    static bool reporting = false;
    std::fprintf(stderr, "qorvina: an error was caught: %s\n", what);
    if (reporting)
        return;
    reporting = true;
    ui::messageBox(std::string("Qorvina met an error and went on: ") + what +
                       "\nThe song and the play list were kept.",
                   "Error", ui::MessageIcon::Stop, ui::mainWindowId());
    reporting = false;
}

} // namespace

bool Cwm_AppBase::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        reportEventFault(e.what());
    } catch (...) {
        reportEventFault("an unknown error");
    }
    return true;
}

// ---- Cwm_App ----

Cwm_App::PlayerInit Cwm_App::setPlayerInit(PlayerInit init)
{
    PlayerInit old = std::move(playerInit());
    playerInit() = init ? std::move(init) : [] { return MIDIPLAYERINIT(); };
    return old;
}

bool Cwm_App::InitInstance()
{
    // The tunings of the tuning files first: the player's profile and the songs' settings
    // name them. A damaged file is named and left out.
    if (const std::string problems = harp::loadTuningFiles(); !problems.empty())
        ui::messageBox(problems, "Tunings", ui::MessageIcon::Exclamation);
    // 1. The chosen device, written back at once so that the settings file exists. A value
    // that is no number reads as the mapper; so does a number no device can have (below
    // the mapper or beyond 16 bits, where it would wrap to some other device's number).
    // Either way the write-back leaves a well-formed setting in the file.
    const int stored = midiout::storedMidiOutDevice();
    theMidiOut.m_nDeviceId = static_cast<int16_t>(stored);
    midiout::storeMidiOutDevice(stored);
    // The player's profile for the harp finder; a damaged [Player] key is written back.
    shell::loadPlayerProfile();

    // The built-in synthesizer's sound as kept, before the device first opens.
    midiout::applyStoredSoundSetup();

    // 2. Check that it opens; the mapper stands in for a number beyond the devices.
    theMidiOut.m_nDevices = static_cast<int16_t>(midiOutGetNumDevs());
    if (midiout::isSynthDevice(stored)) {
        // Opening the built-in synthesizer builds it and reads its SoundFont: that is done
        // on the sound setup's worker while the window comes up, and a failure is told
        // once it is known. A Play meanwhile waits for it.
        theMidiOut.m_nDeviceId = static_cast<int16_t>(stored);
        midiout::prepareSoundInBackground(nullptr, [](MMRESULT r, const std::string &) {
            if (r != MMSYSERR_NOERROR)
                ui::messageBox("Cannot Open Midi Device!", "Error");
        });
    } else if (theMidiOut.SelectDevice(static_cast<int16_t>(stored)) != 0) {
        ui::messageBox("Cannot Open Midi Device!", "Error");
    }

    // 3. The tab table of a C harp with no octave shift.
    song::shownSong().chooseHarp(5, 5);
    song::shownSong().changeTuning(harp::Richter);
    harp::buildTabTable();

    // 4. The player's play mode, then 5. the player itself.
    shell::appPlayMode = PLAY_ALL;
    MIDISETSOLOFLAG(shell::appPlayMode);
    const int16_t init = playerInit()();
    if (init != 0) {
        if (init == ZX_ERR_MEMORY)
            ui::messageBox("Not enough memory!", "Error");
        else if (init == ZX_ERR_TIMER)
            ui::messageBox("Cannot init timer!", "Error");
        return false;
    }

    // 6. The shell's state as a fresh start has it.
    shell::scrollDragging = 0;
    shell::songPosition = 0;
    shell::lastStep = -1;
    harp::clearSelection();

    // 7. The note brushes.
    harp::createNoteBrushes();

    // 8. The main window.
    return Cwm_AppBase::InitInstance();
}

int Cwm_App::ExitInstance(int exitCode)
{
    shell::cancelWaitingPlay(); // the worker's last report must not start a song
    midiout::waitForSoundSetup();
    // The song is left: its settings are kept (also one that stays after New).
    shell::keepLoadedSongSettings();
    shell::playListClear();
    shell::uninstallSongSettings();
    shell::uninstallSongListeners();
    shell::resetSetList();
    MIDIPLAYEREND();
    harp::freeDisplayNotes();
    harp::deleteNoteBrushes();
    return Cwm_AppBase::ExitInstance(exitCode);
}
