// The hint service: its prompt table, its displays and error flags, and the prompts the
// menus and the pointer bring into the transport toolbar's hint line.
#include "ShellTestSupport.h"

#include "HintService.h"
#include "Resources.h"
#include "TabView.h"
#include "ToptoolbarDlg.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTest>

#include <memory>

using namespace qorvina;
using namespace qorvina::test;
using shell::HintService;
namespace mf = qorvina::shell::menuflag;

TEST(HintTable, PromptsComeFromTheStringTable)
{
    struct Case {
        int id;
        const char *prompt; // "" = the empty text
    };
    const Case cases[] = {
        {res::cmd::FileOpen, "Open MIDI Files (multiple selection)"},
        {res::cmd::Play, "Play"},
        {res::cmd::Stop, "Stop"},
        {res::ctl::bar2::HarpKey, "View Harmonica Layout"},
        {res::cmd::HarpLayout, "View Harmonica Layout"},
        {res::cmd::Exit, "Exit Qorvina"},
        {res::cmd::Loop, "Play forever"},
        {res::cmd::PlayList, "Play List"},
        {res::cmd::SetLoopStart, "Start the loop at the nearest beat"},
        {res::cmd::SpeedUpEachPass, "Raise the speed at each return to the loop's start"},
        {res::cmd::Metronome, "A click on every beat"},
        {res::cmd::KeyboardShortcuts, "List the keyboard shortcuts"},
        {res::ctl::practicebar::SpeedBar, "Change Speed"},
        {res::ctl::practicebar::SpeedText, ""}, // the speed text
        {res::cmd::ShowLyrics, "Show the song's words under the tab"},
        {shell::syscmd::Move, "Move the window."},
        {shell::syscmd::HotKey, "Activate the window associated with the application-specified hot key."},
        {res::ctl::bar2::HintLine, ""}, // the hint line itself
        {res::ctl::bar2::NoteDisplay, ""}, // note display
        {res::ctl::bar2::BeatCounter, ""}, // beat counter
        {res::cmd::FileClose, "Unload the song and empty the play list"},
        {res::cmd::FileAddToPlayList, "Add songs to the end of the play list"},
        {res::cmd::FileRecent1 + 7, "Open this recently used song or set list"},
        {res::cmd::RememberSongSettings, "Remember each song's harp, track and settings"},
        {res::cmd::WaitForMe, "Hold the song at each note of the shown track until the harp plays it"},
        {res::cmd::FollowMe, "Let the song follow the tempo the harp plays in, and wait when the harp stops"},
        {0, ""},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.id);
        const int string = shell::promptStringFor(k.id);
        if (*k.prompt == '\0') {
            EXPECT_EQ(string, 0);
            continue;
        }
        const auto text = ui::loadString(string);
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(*text, k.prompt);
    }
    // Every prompt of the table exists, and the idle text's string deliberately does not.
    for (int id = 4000; id < 0xF200; ++id)
        if (const int string = shell::promptStringFor(id)) {
            EXPECT_GE(string, 1713);
            EXPECT_LE(string, 1821) << "prompts are numbered from 1713 on";
            EXPECT_TRUE(ui::loadString(string).has_value()) << string;
        }
    EXPECT_FALSE(ui::loadString(shell::IdleTextString).has_value());
}

TEST(HintService, RegistersUpToTenDisplaysAndShowsInTheNewest)
{
    HintService s;
    EXPECT_EQ(s.registerDisplay(nullptr), 0);
    // The first registration tried to load the idle text, which is missing.
    EXPECT_EQ(s.errorFlags, HintService::ErrInvalidWindow | HintService::ErrMissingString);
    EXPECT_EQ(s.idleText, "");

    std::vector<std::unique_ptr<QLabel>> labels;
    for (int i = 0; i < 11; ++i)
        labels.push_back(std::make_unique<QLabel>());
    s.errorFlags = 0;
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(s.registerDisplay(labels[i].get()), 1);
    EXPECT_EQ(s.registerDisplay(labels[10].get()), 0);
    EXPECT_EQ(s.errorFlags, HintService::ErrNoRoom);
    // Registering one again makes it the newest without taking more room.
    EXPECT_EQ(s.registerDisplay(labels[3].get()), 1);
    s.menuSelect(res::cmd::Play, 0, &s);
    EXPECT_EQ(labels[3]->text(), "Play");
    EXPECT_EQ(labels[9]->text(), "");

    // A display that is gone is dropped; the newest remaining one takes over.
    labels[3].reset();
    s.errorFlags = 0;
    s.menuSelect(res::cmd::Stop, 0, &s);
    EXPECT_EQ(labels[9]->text(), "Stop");
    EXPECT_EQ(s.errorFlags, HintService::ErrDeadRemoved);
    EXPECT_EQ(s.displayCount, 9);

    labels.clear();
    s.errorFlags = 0;
    s.menuSelect(res::cmd::Play, 0, &s);
    EXPECT_EQ(s.errorFlags, HintService::ErrDeadRemoved | HintService::ErrNoDisplay);
    EXPECT_EQ(s.currentDisplay, -1);
}

TEST(HintService, MenuHighlightingAndItsSwitches)
{
    HintService s;
    QLabel line;
    ASSERT_EQ(s.registerDisplay(&line), 1);
    const int menu = 0; // any menu handle
    struct Case {
        const char *what;
        int item;
        uint16_t flags;
        const void *menu;
        int16_t systemMenuHints;
        const char *shown;
    };
    const Case cases[] = {
        {"Exit", res::cmd::Exit, 0, &menu, 1, "Exit Qorvina"},
        {"a disabled item", res::cmd::SoundSetup, mf::Grayed | mf::Disabled, &menu, 1, "Sound Device Setup"},
        {"an item without a prompt", res::ctl::bar2::NoteDisplay, 0, &menu, 1, ""},
        {"a popup title", 0, mf::Popup, &menu, 1, ""},
        {"a separator", 0, mf::Separator, &menu, 1, ""},
        {"the menu closed", 0, mf::Closed, nullptr, 1, ""},
        {"window menu Move", shell::syscmd::Move, mf::SysMenu, &menu, 1, "Move the window."},
        {"window menu Move, without its hints", shell::syscmd::Move, mf::SysMenu, &menu, 0, ""},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        line.setText("before");
        s.systemMenuHints = k.systemMenuHints;
        s.menuSelect(k.item, k.flags, k.menu);
        EXPECT_EQ(line.text(), k.shown);
    }
    // With a non-empty idle text, closing the menu shows it.
    EXPECT_EQ(s.setIdleText(QString(81, 'x')), 0);
    EXPECT_EQ(s.setIdleText("Ready"), 1);
    s.menuSelect(0, mf::Closed, nullptr);
    EXPECT_EQ(line.text(), "Ready");
    // Switched off, nothing is shown at all.
    s.hintsEnabled = 0;
    s.menuSelect(res::cmd::Exit, 0, &menu);
    EXPECT_EQ(line.text(), "Ready");
}

TEST(HintService, PointerOverControls)
{
    HintService s;
    QLabel line;
    ASSERT_EQ(s.registerDisplay(&line), 1);
    s.setIdleText("idle");
    QWidget frame;
    QWidget surface(&frame); // a toolbar's surface: no control number
    QPushButton play(&surface), stop(&surface);
    play.setProperty(ui::ControlIdProperty, res::cmd::Play);
    stop.setProperty(ui::ControlIdProperty, res::cmd::Stop);

    s.pointerOver(&play, &frame);
    EXPECT_EQ(line.text(), "Play");
    line.setText("kept");
    s.pointerOver(&play, &frame); // still over the same window: nothing changes
    EXPECT_EQ(line.text(), "kept");
    s.pointerOver(&stop, &frame);
    EXPECT_EQ(line.text(), "Stop");
    s.pointerOver(&surface, &frame);
    EXPECT_EQ(line.text(), "idle");
    s.pointerOver(&play, &frame);
    s.pointerOver(&frame, &frame);
    EXPECT_EQ(line.text(), "idle");

    // Explained only on a click: over the button the idle text, on a press the prompt,
    // also a second press over the same button.
    s.hintOnClickOnly = 1;
    s.pointerOver(&stop, &frame);
    EXPECT_EQ(line.text(), "idle");
    s.pointerOver(&stop, &frame, true);
    EXPECT_EQ(line.text(), "Stop");
    line.setText("again");
    s.pointerOver(&stop, &frame, true);
    EXPECT_EQ(line.text(), "Stop");
}

namespace {

/// The program running, its window shown, so that the pointer can move over it.
class HintLineTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(start());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shell::mainWindow));
        bar = shell::mainWindow->transportBar();
        ASSERT_NE(bar, nullptr);
        shell::hintService().forgetLastWindow();
    }
    QString line() const { return shell::hintLine.text(); }
    QMenu *popup(int index) const
    {
        return shell::mainWindow->menuBar()->actions().at(index)->menu();
    }
    /// The pointer moves onto w at pos (its centre by default).
    void pointTo(QWidget *w, QPoint pos = {})
    {
        ASSERT_NE(w, nullptr);
        QTest::mouseMove(w, pos.isNull() ? w->rect().center() : pos);
    }
    shell::Cwm_Bottomtoolbar2Dlg *bar = nullptr;
};

} // namespace

TEST_F(HintLineTest, TheTransportToolbarsHintLineIsTheDisplay)
{
    shell::hintService().menuSelect(res::cmd::Exit, 0, this);
    EXPECT_EQ(line(), "Exit Qorvina");
}

TEST_F(HintLineTest, MenuHighlightingAndClosing)
{
    QMenu *file = popup(0);
    ASSERT_NE(file, nullptr);
    file->popup(shell::mainWindow->mapToGlobal(QPoint(10, 30)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(file));

    file->setActiveAction(shell::mainWindow->commandAction(res::cmd::Exit));
    EXPECT_EQ(line(), "Exit Qorvina");

    // The pointer on a separator empties the line; on a disabled item (which Qt does not
    // report) it shows the item's prompt.
    auto moveOnto = [file](const QAction *a) {
        const QPoint at = file->actionGeometry(const_cast<QAction *>(a)).center();
        QMouseEvent move(QEvent::MouseMove, at, file->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(file, &move);
    };
    const QAction *separator = file->actions().at(9);
    ASSERT_TRUE(separator->isSeparator());
    moveOnto(separator);
    EXPECT_EQ(line(), "");
    file->setActiveAction(shell::mainWindow->commandAction(res::cmd::FileOpen));
    EXPECT_EQ(line(), "Open MIDI Files (multiple selection)");
    file->setActiveAction(shell::mainWindow->commandAction(res::cmd::ExportTab));
    EXPECT_EQ(line(), "Write the tab as a sheet: PDF, page images or text for forums");
    file->setActiveAction(shell::mainWindow->commandAction(res::cmd::Print));
    EXPECT_EQ(line(), "Print the tab as a sheet, after a preview");
    shell::unregisterCommand(res::cmd::FileClose);
    ASSERT_FALSE(shell::mainWindow->commandAction(res::cmd::FileClose)->isEnabled());
    moveOnto(shell::mainWindow->commandAction(res::cmd::FileClose));
    EXPECT_EQ(line(), "Unload the song and empty the play list");
    moveOnto(separator);
    EXPECT_EQ(line(), "");

    // Closing the menu shows the idle text, which is empty.
    file->setActiveAction(shell::mainWindow->commandAction(res::cmd::Exit));
    ASSERT_EQ(line(), "Exit Qorvina");
    file->hide();
    EXPECT_EQ(line(), "");

    // Highlighting a popup title on the menu bar empties the line.
    shell::hintLine.setText("before");
    emit shell::mainWindow->menuBar()->hovered(shell::mainWindow->menuBar()->actions().at(2));
    EXPECT_EQ(line(), "");
}

TEST_F(HintLineTest, ThePointerOverTheToolbarsControls)
{
    auto *top = qobject_cast<shell::Cwm_ToptoolbarDlg *>(shell::mainWindow->topBar());
    ASSERT_NE(top, nullptr);
    struct Step {
        QWidget *over;
        const char *shown;
    };
    const Step steps[] = {
        {bar->m_Play.widget(), "Play"},
        {bar->m_Stop.widget(), "Stop"},
        {bar->m_NoteDisplay.widget(), ""},
        {bar->m_TrackList.widget(), "Change Active Track"},
        {bar->m_BeatCounter.widget(), ""},
        {bar->m_PlayList.widget(), "Play List"},
        {bar, ""}, // the toolbar's surface
        {top->m_Open.widget(), "Open MIDI Files (multiple selection)"},
        {top->m_ResetMidi.widget(), "Reset MIDI"},
        {shell::mainWindow->view(), ""},
        {bar->m_HarpKey.widget(), "View Harmonica Layout"},
    };
    for (const Step &k : steps) {
        SCOPED_TRACE(k.shown);
        if (k.over == bar)
            pointTo(bar, bar->dialogUnits().toPixels(QPoint(53, 10))); // between the transport and the harp key
        else
            pointTo(k.over);
        EXPECT_EQ(line(), k.shown);
    }

    // Moving within one button changes nothing.
    pointTo(bar->m_Play.widget());
    ASSERT_EQ(line(), "Play");
    shell::hintLine.setText("kept");
    pointTo(bar->m_Play.widget(), QPoint(2, 2));
    EXPECT_EQ(line(), "kept");
}
