// The Play List dialog: what it shows and selects on opening, Select and double click,
// Close, and the two ways of reaching it.
#include "ShellTestSupport.h"

#include "Controls.h"
#include "PlayListDlg.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QTest>
#include <QTimer>

using namespace qorvina;
using namespace qorvina::test;
namespace pl = qorvina::shell::playlistdlg;

namespace {

// Each test gets a started shell and three written songs, none of them loaded yet. A test then
// picks loadSongs() or listOnly(), depending on whether it needs a song in the player or just
// entries in the list.
class PlayListDlgTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(start());
        // Each song is one note whose last number is 96 * 200 = 19200, far beyond the position 960
        // that a test seeks to, so a song does not run out while a test is still looking at it.
        a = writeSong("pl-a.mid", 96, {{60, 0, 96 * 200}});
        b = writeSong("pl-b.mid", 96, {{62, 0, 96 * 200}});
        c = writeSong("pl-c.mid", 96, {{64, 0, 96 * 200}});
    }
    void TearDown() override
    {
        // Some tests end with a song still playing, so it is stopped before the base fixture takes
        // the shell down.
        shell::Stop();
        ShellTest::TearDown();
    }
    /// Fills the play list without loading anything.
    void listOnly(const std::vector<std::string> &paths)
    {
        // PlayListAdd appends, so without clearing first the entries of one table case would pile
        // up on those of the case before.
        shell::PlayListClear();
        for (const std::string &p : paths)
            shell::PlayListAdd(p);
    }
    /// What the list shows of a song whose folder fits: its name, then its folder.
    static std::string shownAs(const std::string &path)
    {
        // The path must hold a slash. "/tmp/pl-a.mid" is cut at its last one and becomes the name
        // "pl-a.mid", the dash and the folder "/tmp".
        const std::size_t slash = path.rfind('/');
        return path.substr(slash + 1) + "  \u2014  " + path.substr(0, slash);
    }
    /// The names the play list holds, in order.
    static std::vector<std::string> names()
    {
        // Read from the shell and not from the dialog, so a test sees what an edit did to the play
        // list itself and not just to the rows on screen.
        std::vector<std::string> out;
        for (int16_t i = 0; i < shell::PlayListCount(); ++i)
            out.push_back(shell::PlayListGet(i).substr(shell::PlayListGet(i).rfind('/') + 1));
        return out;
    }
    std::string a, b, c;
};

} // namespace

TEST_F(PlayListDlgTest, ShowsTheEntriesAndSelectsTheLoadedSong)
{
    struct Case {
        const char *what;
        std::vector<std::string> list;
        int loaded; // entry loaded before opening, -1 = none
        // The row expected to be selected, counted from 0; -1 means no selection, which is what an
        // empty list gives.
        int selected;
    };
    // The case with nothing loaded stands before those that load a song, so no earlier case can
    // have left one loaded. It expects row 0, the same as with the first song loaded.
    const Case cases[] = {
        {"empty list", {}, -1, -1},
        {"nothing loaded yet", {a, b, c}, -1, 0},
        {"first loaded", {a, b, c}, 0, 0},
        {"last loaded", {a, b, c}, 2, 2},
        {"middle loaded", {a, b, c}, 1, 1},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        listOnly(k.list);
        if (k.loaded >= 0)
            shell::PlayListGoTo(*shell::mainWindow, static_cast<int16_t>(k.loaded));
        // Made anew for each case, after the list is filled and the song loaded, because the test
        // is about what the dialog picks up on opening. create() builds the controls without a
        // modal loop, so they can be read right here.
        shell::Cwm_PlayListDlgDlg dlg(shell::mainWindow);
        ASSERT_TRUE(dlg.create());
        // This has to stop the test on a mismatch: the loop below indexes k.list by the dialog's
        // rows and would run past its end if the dialog showed more.
        ASSERT_EQ(dlg.m_PlayList.count(), static_cast<int>(k.list.size()));
        for (int i = 0; i < dlg.m_PlayList.count(); ++i) // in list order: the name, then the folder
            EXPECT_EQ(dlg.m_PlayList.text(i).toStdString(), shownAs(k.list[i]));
        EXPECT_EQ(dlg.m_PlayList.curSel(), k.selected);
    }
}

TEST_F(PlayListDlgTest, HasItsTextsAndSmallFace)
{
    shell::Cwm_PlayListDlgDlg dlg(shell::mainWindow);
    ASSERT_TRUE(dlg.create());
    EXPECT_EQ(dlg.windowTitle(), "Play List");
    EXPECT_EQ(dlg.control(pl::Title).text(), "Qorvina Play List");
    EXPECT_EQ(dlg.m_DropHint.text(), "Drop In more files or Choose File Open to get more.");
    EXPECT_EQ(dlg.control(pl::Select).text(), "Select");
    EXPECT_EQ(dlg.control(pl::Close).text(), "Close");
    // Qt reports a pixel size of -1 for a font whose size was set in points, so this also checks
    // that the face is set in pixels.
    EXPECT_EQ(dlg.m_PlayList.widget()->font().pixelSize(), 11);
    EXPECT_EQ(dlg.m_DropHint.widget()->font().pixelSize(), 11);
}

TEST_F(PlayListDlgTest, SelectWhilePlayingPlaysTheChosenSongFromItsStart)
{
    struct Case {
        const char *what;
        // The row to select, counted from 0. PlayListCurrent() counts from 1, so choosing row 2
        // must give 3 below.
        int chosen;
        std::string title;
    };
    const Case cases[] = {
        {"another song", 2, c},
        {"the playing song itself", 0, a},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        // Loaded again for each case, so that both start with a as the playing song whatever the
        // case before selected.
        loadSongs({a, b, c});
        shell::Play();
        ASSERT_EQ(MIDIISPLAYING(), 1);
        // Moves the song well away from its start. Without this, a Select that let the playing
        // song run on could not be told from one that starts it again.
        shell::songPosition = MIDISEEKPLAY(shell::mainWindow->hwnd(), 960);
        ASSERT_EQ(shell::songPosition, 960);

        shell::Cwm_PlayListDlgDlg dlg(shell::mainWindow);
        ASSERT_TRUE(dlg.create());
        dlg.m_PlayList.setCurSel(k.chosen);
        dlg.control<ui::CSimButton>(pl::Select).click();

        EXPECT_EQ(dlg.result(), ui::IDOK); // closed
        EXPECT_EQ(shell::mainWindow->windowTitle(), loadedTitle(k.title));
        EXPECT_EQ(shell::PlayListCurrent(), k.chosen + 1);
        EXPECT_EQ(MIDIISPLAYING(), 1);
        // Stopped before the position is read, so that the song does not move on in between.
        EXPECT_EQ(shell::Stop(), 0);
        // Compared with 960 and not with 0, because the restarted song may have run a little
        // before it was stopped.
        EXPECT_LT(shell::songPosition, 960); // started again from 0, not from where it stood
        EXPECT_EQ(sinks.beeps, 0);
    }
}

TEST_F(PlayListDlgTest, SelectWhileStoppedOnlyLoads)
{
    // Play() is not called here, so Select finds the player stopped and must leave it so, with the
    // position at 0.
    loadSongs({a, b});
    shell::Cwm_PlayListDlgDlg dlg(shell::mainWindow);
    ASSERT_TRUE(dlg.create());
    // Unlike the other tests this one sends real mouse events, so the dialog has to be on screen
    // and laid out before the place of a row can be asked for.
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    // A double click on an entry is Select.
    auto *list = qobject_cast<QListWidget *>(dlg.m_PlayList.widget());
    // The cast gives null if the control is built on another widget class, and the pointer is used
    // from here on.
    ASSERT_NE(list, nullptr);
    // The rectangle is in the coordinates of the viewport, which is why the events go to
    // list->viewport() and not to the list itself.
    const QRect second = list->visualItemRect(list->item(1));
    // As the platform delivers it: press, release, double click, release.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second.center());
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(dlg.result(), ui::IDOK);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(shell::mainWindow->windowTitle(), loadedTitle(b));
    EXPECT_EQ(shell::PlayListCurrent(), 2);
    EXPECT_EQ(MIDIISPLAYING(), 0);
    EXPECT_EQ(shell::songPosition, 0);
}

TEST_F(PlayListDlgTest, SelectWithAnEmptyListBeepsAndCloses)
{
    listOnly({});
    shell::Cwm_PlayListDlgDlg dlg(shell::mainWindow);
    ASSERT_TRUE(dlg.create());
    dlg.control<ui::CSimButton>(pl::Select).click();
    // Nothing to select is told by one beep and no message box, and the dialog still ends with
    // IDOK as after a normal Select.
    EXPECT_EQ(sinks.beeps, 1);
    EXPECT_EQ(dlg.result(), ui::IDOK);
    EXPECT_EQ(shell::loadedTrackCount(), 0);
    EXPECT_TRUE(sinks.boxes.empty());
}

TEST_F(PlayListDlgTest, CloseChangesNothing)
{
    loadSongs({a, b});
    shell::Play();
    shell::Cwm_PlayListDlgDlg dlg(shell::mainWindow);
    ASSERT_TRUE(dlg.create());
    // Another row than the playing song's is selected first, so the test would notice if Close
    // acted on the selection as Select does.
    dlg.m_PlayList.setCurSel(1);
    dlg.control<ui::CSimButton>(pl::Close).click();
    EXPECT_EQ(dlg.result(), ui::IDCANCEL);
    EXPECT_EQ(shell::mainWindow->windowTitle(), loadedTitle(a));
    EXPECT_EQ(shell::PlayListCurrent(), 1);
    EXPECT_EQ(MIDIISPLAYING(), 1);
    EXPECT_EQ(sinks.beeps, 0);
}

TEST_F(PlayListDlgTest, OpensModalFromTheMenuAndTheTransportButton)
{
    loadSongs({a, b});
    QAction *item = shell::mainWindow->commandAction(res::cmd::PlayList);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    shell::Cwm_Bottomtoolbar2Dlg *bar = shell::mainWindow->transportBar();
    ASSERT_NE(bar, nullptr);

    // Both ways in are wrapped as callables, so that the same checks run on the dialog whichever
    // of them opened it.
    const std::function<void()> opens[] = {
        [&] { item->trigger(); },
        [&] { bar->m_PlayList.click(); },
    };
    for (const auto &open : opens) {
        // An ASSERT inside the lambda leaves the lambda and not the test. The counter, checked
        // after open(), tells whether the dialog was really found, and found once.
        int seen = 0;
        // Must be set before open(), which blocks in the dialog's modal loop. The timer fires
        // inside that loop and ends the dialog with Select; set any later, it would never be
        // reached.
        QTimer::singleShot(0, [&] {
            auto *dlg = qobject_cast<shell::Cwm_PlayListDlgDlg *>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            ++seen;
            EXPECT_EQ(dlg->m_PlayList.count(), 2);
            EXPECT_EQ(dlg->m_PlayList.curSel(), 0);
            dlg->m_PlayList.setCurSel(1);
            dlg->control<ui::CSimButton>(pl::Select).click();
        });
        open(); // returns once the dialog has ended
        EXPECT_EQ(seen, 1);
        EXPECT_EQ(shell::mainWindow->windowTitle(), loadedTitle(b));
        // Puts a back as the loaded song, because the next way in again expects row 0 to be
        // selected on opening.
        loadSongs({a, b});
    }
}

// Building the list in the dialog: Remove, Move Up and Move Down act on the selected entry
// and are enabled as it allows; the song shown and playing is left as it is.
TEST_F(PlayListDlgTest, RemoveAndMoveEditTheListAroundThePlayingSong)
{
    loadSongs({a, b, c});
    shell::NextSong(); // b is shown
    shell::Play();
    shell::Cwm_PlayListDlgDlg dlg(shell::mainWindow);
    ASSERT_TRUE(dlg.create());
    // Asks the buttons anew at each call and gives them in the order Remove, Move Up, Move Down.
    auto enabled = [&] {
        return std::vector<bool>{dlg.control(pl::Remove).isEnabled(), dlg.control(pl::MoveUp).isEnabled(),
                                 dlg.control(pl::MoveDown).isEnabled()};
    };
    auto click = [&](int id) { dlg.control<ui::CSimButton>(id).click(); };
    ASSERT_EQ(dlg.m_PlayList.curSel(), 1);
    EXPECT_EQ(enabled(), (std::vector<bool>{true, true, true}));

    click(pl::MoveDown);
    EXPECT_EQ(names(), (std::vector<std::string>{"pl-a.mid", "pl-c.mid", "pl-b.mid"}));
    EXPECT_EQ(dlg.m_PlayList.curSel(), 2) << "the moved entry stays selected";
    EXPECT_EQ(enabled(), (std::vector<bool>{true, true, false})) << "the last cannot go down";
    EXPECT_EQ(dlg.m_PlayList.text(2).toStdString(), shownAs(b));
    // The two moves take a, c, b to a, b, c and then to b, a, c. The second needs no new
    // selection, as the selection follows the moved entry.
    click(pl::MoveUp);
    click(pl::MoveUp);
    EXPECT_EQ(names(), (std::vector<std::string>{"pl-b.mid", "pl-a.mid", "pl-c.mid"}));
    EXPECT_EQ(enabled(), (std::vector<bool>{true, false, true})) << "the first cannot go up";
    EXPECT_EQ(shell::PlayListCurrent(), 1) << "b, still loaded, is entry 0 now";

    // Row 2 is pl-c.mid, the last. With it gone two rows remain, so the selection has to step back
    // to row 1.
    dlg.m_PlayList.setCurSel(2);
    click(pl::Remove);
    EXPECT_EQ(names(), (std::vector<std::string>{"pl-b.mid", "pl-a.mid"}));
    EXPECT_EQ(dlg.m_PlayList.curSel(), 1) << "the entry before the removed last one";
    dlg.m_PlayList.setCurSel(0);
    click(pl::Remove); // the playing song's own entry
    EXPECT_EQ(names(), std::vector<std::string>{"pl-a.mid"});
    EXPECT_EQ(MIDIISPLAYING(), 1) << "the song plays on";
    EXPECT_EQ(shell::mainWindow->windowTitle(), loadedTitle(b));
    // No row is selected by the test here: this click relies on the removal before it having left
    // the remaining entry selected.
    click(pl::Remove);
    EXPECT_EQ(shell::PlayListCount(), 0);
    EXPECT_EQ(dlg.m_PlayList.curSel(), -1);
    EXPECT_EQ(enabled(), (std::vector<bool>{false, false, false}));
    // The result stays 0 until the dialog is ended by Select or Close.
    EXPECT_EQ(dlg.result(), 0) << "editing does not close the dialog";
    EXPECT_EQ(sinks.beeps, 0);
}

TEST_F(PlayListDlgTest, AddAppendsTheChosenSongsAndSelectsTheFirst)
{
    loadSongs({a});
    // The answers of the file chooser in the order of the clicks: an empty list stands for a
    // cancelled chooser, then come two songs. Each Add takes one from the front, so there must be
    // no more clicks than answers.
    std::vector<QStringList> chosen = {{}, {QString::fromStdString(b), QString::fromStdString(c)}};
    const auto old = Cwm_MainWnd::setFileChooser([&](QWidget *) {
        QStringList next = chosen.front();
        chosen.erase(chosen.begin());
        return next;
    });
    shell::Cwm_PlayListDlgDlg dlg(shell::mainWindow);
    ASSERT_TRUE(dlg.create());
    dlg.control<ui::CSimButton>(pl::Add).click(); // cancelled
    EXPECT_EQ(names(), std::vector<std::string>{"pl-a.mid"});
    dlg.control<ui::CSimButton>(pl::Add).click();
    // The chooser is set for the whole program and its lambda refers to locals of this test, so
    // the old one has to be back before they go out of scope.
    Cwm_MainWnd::setFileChooser(old);
    EXPECT_EQ(names(), (std::vector<std::string>{"pl-a.mid", "pl-b.mid", "pl-c.mid"}));
    ASSERT_EQ(dlg.m_PlayList.count(), 3);
    // One entry was there before, so the first added song is row 1. The selection moves to it,
    // while the loaded song stays entry 1 in PlayListCurrent()'s count from 1.
    EXPECT_EQ(dlg.m_PlayList.curSel(), 1);
    EXPECT_EQ(shell::mainWindow->windowTitle(), loadedTitle(a)) << "the song shown stays";
    EXPECT_EQ(shell::PlayListCurrent(), 1);
}

// A long path is cut in its folder's middle; the file name is always whole, first.
TEST_F(PlayListDlgTest, ALongFolderIsCutInTheMiddleNeverAtTheName)
{
    const QFont font;
    const QFontMetrics metrics(font);
    const std::string folder = "/home/player/" + std::string(200, 'x') + "/blues/slow";
    const std::string path = folder + "/Worried Life.mid";
    // Measured with the same metrics that entryText gets, so the test does not depend on the font
    // of the machine. The width has room for the name, the dash and a short piece of the folder,
    // whose 200 x's cannot fit.
    const int width = metrics.horizontalAdvance(QStringLiteral("Worried Life.mid  \u2014  /home/player/xxxxxxxxxxx"));
    const QString shown = shell::Cwm_PlayListDlgDlg::entryText(path, metrics, width);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Worried Life.mid  \u2014  /home"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("slow"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    // The cut text must start and end as the whole one does and still keep within the width that
    // was asked for.
    EXPECT_LE(metrics.horizontalAdvance(shown), width);
    // No room for the folder at all: the name stays whole.
    EXPECT_EQ(shell::Cwm_PlayListDlgDlg::entryText(path, metrics, 10),
              QStringLiteral("Worried Life.mid  \u2014  \u2026"));
    // A missing song says so after its name.
    EXPECT_EQ(shell::Cwm_PlayListDlgDlg::entryText("/s/gone.mid", metrics, 1000, true),
              QStringLiteral("gone.mid  (missing)  \u2014  /s"));
}
