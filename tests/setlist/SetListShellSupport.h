// The fixture of the set-list and per-song memory tests in the running program: three
// songs, the file choosers replaced, the harp as at a first start.
#pragma once

#include "ShellTestSupport.h"

#include "HarpModel.h"
#include "PerSongSettings.h"
#include "Practice.h"
#include "SetListCommands.h"
#include "SetListFile.h"
#include "SongMemory.h"
#include "SongModel.h"
#include "TabView.h"

#include <QAction>
#include <QFile>
#include <QMenu>

#include <filesystem>
#include <fstream>


namespace qorvina::test {

class SetListShellTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(start());
        a = writeSong("sl-a.mid", 96, {{60, 0, 96}, {62, 96, 96}});
        b = writeSong("sl-b.mid", 96, {{64, 0, 96}});
        c = writeSong("sl-c.mid", 96, {{67, 0, 96}});
        // The lambda reads chosen when the program asks and not when it is set here, so a test
        // fills chosen first and triggers the command after that.
        oldChooser = Cwm_MainWnd::setFileChooser([this](QWidget *) { return chosen; });
        // Keeps the proposed name for the test to check and answers with saveAs, where an empty
        // string means that the user cancelled.
        oldSaveChooser = shell::setSaveChooser([this](QWidget *, const QString &suggested) {
            suggestedSave = suggested;
            return saveAs;
        });
        harp::harpKey = 5;
        harp::harpOctave = 5;
        harp::harpTuning = 0;
    }
    void TearDown() override
    {
        shell::Stop();
        // Both choosers hold this fixture's pointer, so the old ones must be back before the
        // fixture is gone.
        Cwm_MainWnd::setFileChooser(oldChooser);
        shell::setSaveChooser(oldSaveChooser);
        ShellTest::TearDown();
        harp::harpKey = 5;
        harp::harpOctave = 5;
        harp::harpTuning = 0;
        harp::buildTabTable();
    }

    // Goes through the menu command and the replaced chooser, so the tests take the same road as a
    // user.
    void openWithFileOpen(const std::vector<std::string> &paths)
    {
        chosen.clear();
        for (const std::string &p : paths)
            chosen << QString::fromStdString(p);
        shell::mainWindow->commandAction(res::cmd::FileOpen)->trigger();
    }
    void run(int command) { shell::mainWindow->commandAction(command)->trigger(); }
    /// What a user does in the Harp Layout dialog, in short: the shown song's harp.
    static void chooseHarp(int key, int octave) { song::shownSong().chooseHarp(key, octave); }
    static QString title() { return shell::mainWindow->windowTitle(); }
    static std::string loadedPath()
    {
        // PlayListCurrent() counts from 1 and PlayListGet() from 0.
        return shell::PlayListGet(static_cast<int16_t>(shell::PlayListCurrent() - 1));
    }

    std::string a, b, c;
    QStringList chosen;
    QString saveAs, suggestedSave;
    Cwm_MainWnd::FileChooser oldChooser;
    shell::SaveChooser oldSaveChooser;
};

// Replaces a file that is already there. Binary mode keeps zero bytes and line ends as given, and
// the stream is closed at the end of its statement, so the file is complete when the path is
// returned.
inline std::string writeText(const std::string &name, const std::string &text)
{
    const std::string path = tempPath(name);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

} // namespace qorvina::test
