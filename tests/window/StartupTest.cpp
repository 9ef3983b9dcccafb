// Start-up and shutdown: the device setting, the player's initialisation, the main window
// and the songs named on the command line.
#include "ShellTestSupport.h"

#include "Form.h"
#include "HarpModel.h"
#include "NoteBrushes.h"
#include "ProfileFile.h"
#include "WindowPlacement.h"

#include <QAction>
#include <QMenuBar>

#include <stdexcept>

using namespace qorvina;
using namespace qorvina::test;

namespace {

int storedDevice()
{
    return settings::ProfileFile(settingsPath()).getInt("MidiSetup", "MidiOutDevice", -99);
}

} // namespace

TEST_F(ShellTest, FirstStartUsesTheMapperAndWritesTheSetting)
{
    ASSERT_TRUE(start());
    EXPECT_TRUE(sinks.boxes.empty());
    EXPECT_EQ(theMidiOut.m_nDeviceId, -1);
    EXPECT_EQ(storedDevice(), -1);
    EXPECT_NE(readFile(settingsPath()).find("[MidiSetup]"), std::string::npos);

    ASSERT_NE(shell::mainWindow, nullptr);
    EXPECT_EQ(shell::mainWindow->windowTitle(), "Qorvina 0.6beta");
    // Three quarters of the offscreen screen's 800 x 800 each way, centred on it.
    EXPECT_EQ(shell::mainWindow->geometry(), QRect(100, 100, 600, 600));
    EXPECT_TRUE(shell::mainWindow->isVisible());
    EXPECT_TRUE(IsWindow(shell::mainWindow->hwnd()));
    EXPECT_NE(harp::noteBrushes, nullptr);
    EXPECT_STREQ(ShellEnvironment::app->m_szHelpFilePath.data(), "QORVINA.HLP");
}

// The 16-bit desktop's 3-D control look is never loaded: while the program runs, every
// dialog the kit builds passes the application's dialog hook, which leaves the dialog's
// look as it was; the hook is gone once the program has ended.
TEST_F(ShellTest, DialogHookSeesEachDialogAndLeavesItsLook)
{
    ASSERT_TRUE(start());
    ui::DialogInitHook installed = ui::setDialogInitHook({});
    ASSERT_TRUE(installed) << "the program installs its dialog hook at start";
    std::vector<QWidget *> seen;
    ui::setDialogInitHook([&](QWidget *dialog) {
        seen.push_back(dialog);
        const QPalette palette = dialog->palette();
        const QString sheet = dialog->styleSheet();
        const int result = installed(dialog);
        EXPECT_EQ(dialog->palette(), palette);
        EXPECT_EQ(dialog->styleSheet(), sheet);
        return result;
    });
    ASSERT_TRUE(shell::runCommand(res::cmd::HarpLayout, shell::mainWindow));
    ASSERT_FALSE(seen.empty()) << "the Harp Layout dialog did not pass the hook";
    EXPECT_EQ(installed(seen.front()), 0);

    ui::setDialogInitHook(installed);
    ShellEnvironment::app->ExitInstance(0);
    started = false;
    EXPECT_FALSE(ui::setDialogInitHook({})) << "the hook outlives the program";
}

TEST(WindowPlacement, FirstStartFitsTheScreenAndKeptPlacesOnlyWhereTheyFit)
{
    struct FirstCase {
        QRect available, expected;
    };
    for (const FirstCase c : {FirstCase{QRect(0, 0, 1920, 1040), QRect(240, 130, 1440, 780)},
                              FirstCase{QRect(0, 0, 800, 600), QRect(100, 70, 600, 460)},
                              FirstCase{QRect(1920, 0, 2560, 1400), QRect(2240, 175, 1920, 1050)},
                              FirstCase{QRect(0, 0, 500, 400), QRect(0, 0, 500, 400)}}) {
        SCOPED_TRACE(c.expected.x());
        EXPECT_EQ(shell::firstStartGeometry(c.available), c.expected);
    }
    const QList<QRect> two = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    struct KeptCase {
        QRect kept;
        std::optional<QRect> expected;
    };
    for (const KeptCase &c : {KeptCase{QRect(100, 100, 800, 600), QRect(100, 100, 800, 600)},
                              KeptCase{QRect(2000, 50, 1000, 900), QRect(2000, 50, 1000, 900)},
                              // across both screens, or on one that has gone: centred on the first
                              KeptCase{QRect(1500, 50, 1000, 600), QRect(460, 240, 1000, 600)},
                              KeptCase{QRect(5000, 5000, 640, 480), QRect(640, 300, 640, 480)},
                              KeptCase{QRect(0, 0, 2400, 800), std::nullopt},
                              KeptCase{QRect(0, 0, 0, 480), std::nullopt}}) {
        SCOPED_TRACE(c.kept.x());
        EXPECT_EQ(shell::fittedGeometry(c.kept, two), c.expected);
    }
    EXPECT_EQ(shell::fittedGeometry(QRect(0, 0, 640, 480), {}), std::nullopt);
}

// Closing the window keeps its size, place and maximised state; the next start opens so.
// A kept place off every screen, or a broken one, opens as a first start does.
TEST_F(ShellTest, WindowOpensWhereItWasClosed)
{
    auto restart = [&] {
        ShellEnvironment::app->ExitInstance(0);
        started = false;
        ASSERT_TRUE(start());
    };
    ASSERT_TRUE(start());
    shell::mainWindow->setGeometry(40, 30, 700, 520);
    ASSERT_TRUE(shell::mainWindow->close());
    const settings::ProfileFile file(settingsPath());
    EXPECT_EQ(file.getInt("Window", "Left", -1), 40);
    EXPECT_EQ(file.getInt("Window", "Top", -1), 30);
    EXPECT_EQ(file.getInt("Window", "Width", -1), 700);
    EXPECT_EQ(file.getInt("Window", "Height", -1), 520);
    EXPECT_EQ(file.getInt("Window", "Maximized", -1), 0);
    restart();
    EXPECT_EQ(shell::mainWindow->geometry(), QRect(40, 30, 700, 520));
    EXPECT_FALSE(shell::mainWindow->isMaximized());

    shell::mainWindow->showMaximized();
    ASSERT_TRUE(shell::mainWindow->close());
    EXPECT_EQ(settings::ProfileFile(settingsPath()).getInt("Window", "Maximized", -1), 1);
    restart();
    EXPECT_TRUE(shell::mainWindow->isMaximized());

    for (const char *width : {"2000", "-5", "wide"}) {
        SCOPED_TRACE(width);
        settings::ProfileFile(settingsPath()).writeString("Window", "Width", width);
        settings::ProfileFile(settingsPath()).writeInt("Window", "Maximized", 0);
        restart();
        EXPECT_EQ(shell::mainWindow->geometry(), QRect(100, 100, 600, 600));
    }
}

TEST_F(ShellTest, StoredDeviceIsCheckedAndKept)
{
    // The capture device is the only one: 0 opens, 1 and above fall back to the mapper.
    struct Case {
        int stored;
        bool complains;
        int chosen;
    };
    for (const Case c : {Case{0, false, 0}, Case{1, true, -1}, Case{7, true, -1}}) {
        SCOPED_TRACE(c.stored);
        ASSERT_TRUE(settings::ProfileFile(settingsPath()).writeInt("MidiSetup", "MidiOutDevice", c.stored));
        sinks.boxes.clear();
        ASSERT_TRUE(start());
        if (c.complains) {
            ASSERT_EQ(sinks.boxes.size(), 1u);
            EXPECT_EQ(sinks.boxes[0].text, "Cannot Open Midi Device!");
            EXPECT_EQ(sinks.boxes[0].caption, "Error");
            EXPECT_EQ(sinks.boxes[0].owner, 0u);
        } else {
            EXPECT_TRUE(sinks.boxes.empty());
        }
        EXPECT_EQ(theMidiOut.m_nDeviceId, c.chosen);
        EXPECT_EQ(storedDevice(), c.stored); // written back before the check
        EXPECT_NE(shell::mainWindow, nullptr);
        ShellEnvironment::app->ExitInstance(0);
        started = false;
    }
}

TEST_F(ShellTest, FailingPlayerStartEndsBeforeAnyWindow)
{
    struct Case {
        int16_t result;
        const char *text;
    };
    for (const Case c : {Case{-1, "Not enough memory!"}, Case{-2, "Cannot init timer!"}, Case{-7, nullptr}}) {
        SCOPED_TRACE(c.result);
        sinks.boxes.clear();
        auto old = Cwm_App::setPlayerInit([&] { return c.result; });
        EXPECT_FALSE(start());
        Cwm_App::setPlayerInit(old);
        EXPECT_EQ(shell::mainWindow, nullptr);
        EXPECT_EQ(harp::noteBrushes, nullptr);
        if (c.text) {
            ASSERT_EQ(sinks.boxes.size(), 1u);
            EXPECT_EQ(sinks.boxes[0].text, c.text);
            EXPECT_EQ(sinks.boxes[0].caption, "Error");
            EXPECT_EQ(sinks.boxes[0].owner, 0u);
        } else {
            EXPECT_TRUE(sinks.boxes.empty());
        }
        ShellEnvironment::app->ExitInstance(1); // finds nothing to release
        started = false;
        EXPECT_EQ(harp::noteBrushes, nullptr);
    }
}

TEST_F(ShellTest, CommandLineFillsThePlayListAndPlaysTheFirst)
{
    const std::string a = writeSong("a.mid", 96, {{60, 0, 96}, {62, 96, 96}});
    const std::string b = writeSong("b.mid", 96, {{64, 0, 96}});
    ASSERT_TRUE(start({QString::fromStdString(a), QString::fromStdString(b)}));
    EXPECT_EQ(shell::PlayListCount(), 2);
    EXPECT_EQ(shell::PlayListGet(0), a);
    EXPECT_EQ(shell::PlayListGet(1), b);
    EXPECT_EQ(shell::PlayListCurrent(), 1);
    EXPECT_EQ(shell::mainWindow->windowTitle(), loadedTitle(a));
    EXPECT_EQ(MIDIISPLAYING(), 1);

    // Shutdown stops the player and empties the play list.
    ShellEnvironment::app->ExitInstance(0);
    started = false;
    EXPECT_EQ(MIDIISPLAYING(), 0);
    EXPECT_EQ(shell::PlayListCount(), 0);
    EXPECT_EQ(shell::mainWindow, nullptr);
    EXPECT_EQ(harp::noteBrushes, nullptr);
}

TEST_F(ShellTest, EmptyNamesOnTheCommandLineLoadNothing)
{
    shell::PlayListAdd(tempPath("left-over.mid"));
    ASSERT_TRUE(start({QString(), QString()}));
    EXPECT_EQ(shell::PlayListCount(), 0); // cleared, and nothing added
    EXPECT_EQ(shell::loadedTrackCount(), 0);
    EXPECT_EQ(MIDIISPLAYING(), 0);
    EXPECT_TRUE(sinks.boxes.empty());
}

TEST_F(ShellTest, MissingSongOnTheCommandLineIsReportedAndTheWindowStays)
{
    ASSERT_TRUE(start({QString::fromStdString(tempPath("no-such-song.mid"))}));
    // The loader's own boxes; Play finds no track and says nothing more.
    ASSERT_FALSE(sinks.boxes.empty());
    EXPECT_EQ(sinks.boxes[0].text, "Error opening file!");
    for (const ui::MessageBoxRequest &box : sinks.boxes)
        EXPECT_NE(box.text, "Cannot Play");
    EXPECT_EQ(shell::PlayListCount(), 1);
    EXPECT_EQ(MIDIISPLAYING(), 0);
    EXPECT_NE(shell::mainWindow, nullptr);
}

TEST_F(ShellTest, NoCommandLineLoadsNothing)
{
    ASSERT_TRUE(start());
    EXPECT_EQ(shell::PlayListCount(), 0);
    EXPECT_EQ(shell::loadedTrackCount(), 0);
    EXPECT_EQ(MIDIISPLAYING(), 0);
    EXPECT_EQ(shell::trackList.count(), 1);
    EXPECT_EQ(shell::trackList.text(0), "Midi File not loaded");
    EXPECT_EQ(shell::harpKeyButton.text(), "C Harp (+0va)");
    EXPECT_EQ(shell::tempoText.text(), "Tempo: 120 bpm");
}

namespace {

// A handler that fails the way a library call deep inside one can.
class ThrowingObject : public QObject
{
public:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            throw std::runtime_error("cannot read the recording");
        return QObject::event(e);
    }
};

} // namespace

// An exception that a handler lets out is reported and the program goes on with its window
// and song, instead of ending inside the event loop.
TEST_F(ShellTest, AnErrorInAHandlerIsReportedAndTheProgramGoesOn)
{
    ASSERT_TRUE(start());
    ThrowingObject failing;
    for (int i = 0; i < 2; ++i) {
        QCoreApplication::postEvent(&failing, new QEvent(QEvent::User));
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(sinks.boxes.size(), 2u);
    EXPECT_EQ(sinks.boxes[0].text,
              "Qorvina met an error and went on: cannot read the recording\nThe song and the play list were kept.");
    EXPECT_EQ(sinks.boxes[0].caption, "Error");
    EXPECT_TRUE(shell::mainWindow && shell::mainWindow->isVisible());
}
