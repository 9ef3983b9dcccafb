// The top toolbar and the two options of the Options menu.
#include "ShellTestSupport.h"

#include "TabView.h"
#include "ToptoolbarDlg.h"

#include <QAction>
#include <QImage>
#include <QToolBar>

using namespace qorvina;
using namespace qorvina::test;

namespace {

class ViewOptionsTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(start());
    }
    void TearDown() override
    {
        shell::Stop();
        harp::setNoteStripInvalidator({});
        ShellTest::TearDown();
    }
    QAction *item(int id) const { return shell::mainWindow->commandAction(id); }
};

} // namespace

TEST_F(ViewOptionsTest, TopToolbarIsDockedAtTheTopWithItsFourButtons)
{
    auto *top = qobject_cast<shell::Cwm_ToptoolbarDlg *>(shell::mainWindow->topBar());
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(shell::mainWindow->toolBarArea(top->toolBar()), Qt::TopToolBarArea);
    EXPECT_EQ(top->controlIds(), (std::vector<int>{10022, 10082, 10081, 10093}));
    for (const ui::CSimImageButton &b : {top->m_HarpLayout, top->m_Statistics, top->m_Open, top->m_ResetMidi}) {
        SCOPED_TRACE(b.id());
        EXPECT_FALSE(b.image().isNull());
    }
    // Above the view, which sits above the transport toolbar.
    EXPECT_LT(top->mapTo(shell::mainWindow, QPoint()).y(),
              shell::mainWindow->view()->mapTo(shell::mainWindow, QPoint()).y());
}

TEST_F(ViewOptionsTest, TopToolbarButtonsSendTheirCommands)
{
    auto *top = qobject_cast<shell::Cwm_ToptoolbarDlg *>(shell::mainWindow->topBar());
    ASSERT_NE(top, nullptr);
    std::vector<int> ran;
    for (int id : {10022, 10082, 10081, 10093})
        shell::registerCommand(id, [&ran, id](QWidget *) { ran.push_back(id); });
    top->m_Open.click();
    top->m_HarpLayout.click();
    top->m_Statistics.click();
    top->m_ResetMidi.click();
    // The next start registers the program's own handlers again.
    for (int id : {10022, 10082, 10081, 10093})
        shell::unregisterCommand(id);
    EXPECT_EQ(ran, (std::vector<int>{10022, 10082, 10081, 10093}));
}

TEST_F(ViewOptionsTest, ShowNotesTwiceComesBackToTabTexts)
{
    // A C harp blows +4 for middle C; with Show Notes the box says C instead.
    loadSongs({writeSong("notes.mid", 96, {{60, 0, 96}, {62, 96, 96}})});
    harp::TabView *view = shell::mainWindow->view();
    int repaints = 0;
    harp::setNoteStripInvalidator([&] {
        ++repaints;
        view->invalidateNoteStrip();
    });
    QAction *showNotes = item(res::cmd::ShowNotes);
    ASSERT_NE(showNotes, nullptr);
    EXPECT_TRUE(showNotes->isEnabled());
    EXPECT_TRUE(showNotes->isCheckable());
    EXPECT_FALSE(showNotes->isChecked());
    const QImage tabTexts = view->grab().toImage();

    showNotes->trigger();
    EXPECT_EQ(shell::showNotes, 1);
    EXPECT_TRUE(showNotes->isChecked());
    EXPECT_EQ(repaints, 1);
    EXPECT_NE(view->grab().toImage(), tabTexts);

    showNotes->trigger();
    EXPECT_EQ(shell::showNotes, 0);
    EXPECT_FALSE(showNotes->isChecked());
    EXPECT_EQ(repaints, 2);
    EXPECT_EQ(view->grab().toImage(), tabTexts);
}

TEST_F(ViewOptionsTest, LoopRepeatsASingleSong)
{
    loadSongs({writeSong("loop.mid", 96, {{60, 0, 96 * 100}})});
    QAction *loop = item(res::cmd::Loop);
    ASSERT_NE(loop, nullptr);
    EXPECT_TRUE(loop->isCheckable());
    EXPECT_FALSE(loop->isChecked());
    shell::Play();
    loop->trigger(); // while playing: the song goes on
    EXPECT_EQ(shell::loopPlayList, 1);
    EXPECT_TRUE(loop->isChecked());
    EXPECT_EQ(MIDIISPLAYING(), 1);

    struct Case {
        bool loopOn;
        bool playsAgain;
    };
    for (const Case k : {Case{true, true}, Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(k.loopOn ? "loop on" : "loop off");
        if (k.loopOn != (shell::loopPlayList == 1))
            loop->trigger();
        EXPECT_EQ(loop->isChecked(), k.loopOn);
        // The song ends: the player has stopped at its last tick.
        MIDISTOPPLAY(static_cast<int16_t>(shell::mainWindow->hwnd()));
        shell::songPosition = 96 * 100;
        postFromPlayer(MPN_END, 96 * 100);
        EXPECT_EQ(MIDIISPLAYING(), k.playsAgain ? 1 : 0);
        if (k.playsAgain) {
            EXPECT_EQ(shell::songPosition, 0);
        }
        EXPECT_EQ(shell::PlayListCurrent(), 1);
    }
}
