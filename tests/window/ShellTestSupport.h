// Shared by the shell's tests: the application object as the test program's QApplication,
// a private configuration folder and capture device, and a fixture that starts the program
// as the platform would (InitInstance) and ends it (ExitInstance) around each test.
#pragma once

#include "App.h"
#include "AppResources.h"
#include "Bottomtoolbar2Dlg.h"
#include "MainWnd.h"
#include "MidiOut.h"
#include "Notify.h"
#include "PlayList.h"
#include "CommandRegistry.h"
#include "Displays.h"
#include "HarpLayoutHooks.h"
#include "ShellState.h"
#include "Transport.h"
#include "SmfBuilder.h"
#include "SongLoader.h"
#include "SongState.h"
#include "TabLayout.h"
#include "WindowRegistry.h"
#include "zentrax.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

/// Readable QStrings in failure messages.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace qorvina::test {

/// The window title loading a file sets: the title and the file name without its folder
/// and extension.
inline QString loadedTitle(const std::string &path)
{
    return QStringLiteral("Qorvina 0.6beta - ") + QString::fromStdString(path).section('/', -1).section('.', 0, 0);
}

/// The process-wide set-up: a private XDG_CONFIG_HOME and XDG_DATA_HOME, and the capture device as the only
/// MIDI output, so that no test touches the user's settings or sounds.
class ShellEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        dir = new QTemporaryDir;
        ::setenv("XDG_CONFIG_HOME", (dir->path() + "/config").toLocal8Bit().constData(), 1);
        ::setenv("XDG_DATA_HOME", (dir->path() + "/data").toLocal8Bit().constData(), 1);
        ::setenv("QORVINA_MIDI_CAPTURE", (dir->path() + "/capture.txt").toLocal8Bit().constData(), 1);
        static int argc = 1;
        static char name[] = "shell_tests";
        static char *argv[] = {name, nullptr};
        app = new Cwm_App(argc, argv);
        app->setQuitOnLastWindowClosed(false);
        res::install();
    }
    static inline QTemporaryDir *dir = nullptr;
    static inline Cwm_App *app = nullptr;
};

inline std::string tempPath(const std::string &name)
{
    return (ShellEnvironment::dir->path() + "/").toStdString() + name;
}

inline std::string settingsPath() { return tempPath("config/qorvina/QORVINA.INI"); }
inline std::string songMemoryPath() { return tempPath("data/qorvina/songs.ini"); }

inline std::string readFile(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

/// One note of a test song.
struct TestNote {
    int key;
    uint32_t start, length;
};

/// A format-0 song on channel 0 with these notes (note-on, then note-off), at division and
/// tempo; written to name in the test folder, whose full path is returned.
inline std::string writeSong(const std::string &name, int division, std::vector<TestNote> notes,
                             uint32_t tempo = 500000)
{
    struct Ev {
        uint32_t time;
        int status, key, velocity;
    };
    std::vector<Ev> events;
    for (const TestNote &n : notes) {
        events.push_back({n.start, 0x90, n.key, 100});
        events.push_back({n.start + n.length, 0x80, n.key, 0});
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const Ev &a, const Ev &b) { return a.time < b.time; });
    testing::TrackBuilder t;
    t.tempo(0, tempo).program(0, 0, 22);
    uint32_t now = 0;
    for (const Ev &e : events) {
        t.msg(e.time - now, e.status, e.key, e.velocity);
        now = e.time;
    }
    t.endOfTrack();
    testing::SmfBuilder song;
    song.header(0, 1, division).track(t);
    const std::string path = tempPath(name);
    song.writeFile(path);
    return path;
}

/// Records the boxes and beeps of its lifetime.
class RecordingSinks
{
public:
    RecordingSinks()
    {
        m_oldMessage = ui::setMessageSink([this](const ui::MessageBoxRequest &r) { boxes.push_back(r); });
        m_oldQuestion = ui::setQuestionSink([this](const ui::MessageBoxRequest &r) {
            questions.push_back(r);
            if (answers.empty())
                return ui::SaveAnswer::Cancel;
            const ui::SaveAnswer a = answers.front();
            answers.erase(answers.begin());
            return a;
        });
        m_oldYesNo = ui::setYesNoSink([this](const ui::MessageBoxRequest &r) {
            yesNoQuestions.push_back(r);
            return yesNoAnswer;
        });
        m_oldBeep = ui::setBeepSink([this] { ++beeps; });
        m_oldCursor = ui::setCursorSink([](bool) {});
    }
    ~RecordingSinks()
    {
        ui::setMessageSink(m_oldMessage);
        ui::setQuestionSink(m_oldQuestion);
        ui::setYesNoSink(m_oldYesNo);
        ui::setBeepSink(m_oldBeep);
        ui::setCursorSink(m_oldCursor);
    }
    std::vector<ui::MessageBoxRequest> boxes;
    /// The Save / Discard / Cancel boxes asked, and the answers to give them in turn
    /// (Cancel once they run out).
    std::vector<ui::MessageBoxRequest> questions;
    std::vector<ui::SaveAnswer> answers;
    /// The Yes / No boxes asked, and the answer given to each.
    std::vector<ui::MessageBoxRequest> yesNoQuestions;
    bool yesNoAnswer = false;
    int beeps = 0;

private:
    ui::MessageSink m_oldMessage;
    ui::QuestionSink m_oldQuestion;
    ui::YesNoSink m_oldYesNo;
    ui::BeepSink m_oldBeep;
    ui::CursorSink m_oldCursor;
};

/// Delivers what was posted to the main window (player notifications) without painting.
inline void deliverPosted()
{
    QCoreApplication::sendPostedEvents(shell::mainWindow, 0);
}

/// Posts a notification to the main window as the player's timer pass does, and delivers it.
inline void postFromPlayer(WPARAM code, LPARAM value)
{
    ASSERT_NE(shell::mainWindow, nullptr);
    PostMessage(shell::mainWindow->hwnd(), WM_MIDIPLAYER, code, value);
    deliverPosted();
}

/// Starts the program before each test (with a settings file holding storedDevice unless
/// it is "none") and ends it after.
class ShellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::remove(settingsPath().c_str());
        std::remove(songMemoryPath().c_str());
        ShellEnvironment::app->setCommandLine({});
        // A fresh process has no song; tests share one process.
        midifile::loadedTrackCount = 0;
        midifile::songLength = 0;
        midifile::selectedTrack = 0;
        midifile::songReader.division = 192;
        midifile::songReader.tempo = 500000;
    }
    void TearDown() override
    {
        if (started)
            ShellEnvironment::app->ExitInstance(0);
        shell::loopPlayList = 0;
        shell::showNotes = 0;
        shell::showLyrics = 1;
    }
    /// Runs instance initialisation; true when the program came up.
    bool start(const QStringList &commandLine = {})
    {
        ShellEnvironment::app->setCommandLine(commandLine);
        started = true;
        return ShellEnvironment::app->InitInstance();
    }
    /// Puts these songs on the play list and loads the first, without playing.
    void loadSongs(const std::vector<std::string> &paths)
    {
        shell::PlayListClear();
        for (const std::string &p : paths)
            shell::PlayListAdd(p);
        shell::PlayListGoTo(*shell::mainWindow, 0);
    }

    RecordingSinks sinks;
    bool started = false;
};

} // namespace qorvina::test
