// The top toolbar and the two options of the Options menu.
#include "ShellTestSupport.h"
#include "NoteStrip.h"

#include "MelodyTrack.h"
#include "ProfileFile.h"
#include "TabView.h"
#include "ToptoolbarDlg.h"
#include "WordsLine.h"
#include "ViewOptions.h"
#include "HarpModel.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QTest>
#include <QToolBar>
#include <QWheelEvent>

#include <fstream>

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

// The region a widget repaints: what goes to the screen, unlike grab(), which paints it all.
class PaintedRegion : public QObject
{
public:
    explicit PaintedRegion(QWidget *w) : widget(w) { w->installEventFilter(this); }
    ~PaintedRegion() override { widget->removeEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == widget && event->type() == QEvent::Paint)
            region += static_cast<QPaintEvent *>(event)->region();
        return false;
    }
    QWidget *widget;
    QRegion region;
};

} // namespace

TEST_F(ViewOptionsTest, TopToolbarIsDockedAtTheTopWithItsFourButtons)
{
    auto *top = qobject_cast<shell::Cwm_ToptoolbarDlg *>(shell::mainWindow->topBar());
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(shell::mainWindow->toolBarArea(top->toolBar()), Qt::TopToolBarArea);
    EXPECT_EQ(top->controlIds(), (std::vector<int>{res::ctl::topbar::Open, res::ctl::topbar::HarpLayout, res::ctl::topbar::Statistics, res::ctl::topbar::ResetMidi}));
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
    for (int id : {res::ctl::topbar::Open, res::ctl::topbar::HarpLayout, res::ctl::topbar::Statistics, res::ctl::topbar::ResetMidi})
        shell::registerCommand(id, [&ran, id](QWidget *) { ran.push_back(id); });
    top->m_Open.click();
    top->m_HarpLayout.click();
    top->m_Statistics.click();
    top->m_ResetMidi.click();
    // The next start registers the program's own handlers again.
    for (int id : {res::ctl::topbar::Open, res::ctl::topbar::HarpLayout, res::ctl::topbar::Statistics, res::ctl::topbar::ResetMidi})
        shell::unregisterCommand(id);
    EXPECT_EQ(ran, (std::vector<int>{res::ctl::topbar::Open, res::ctl::topbar::HarpLayout, res::ctl::topbar::Statistics, res::ctl::topbar::ResetMidi}));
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

TEST_F(ViewOptionsTest, ShowLyricsHidesTheWordsLineAndIsRemembered)
{
    // A karaoke song: the words in a track named "Words", one syllable per note.
    qorvina::testing::TrackBuilder words, tune;
    words.name(0, "Words").text(0, 1, "Hap").text(96, 1, "py ").text(96, 1, "day");
    tune.name(0, "Tune").program(0, 0, 22);
    for (int key : {60, 62, 64})
        tune.noteOn(0, 0, key).noteOff(96, 0, key);
    const std::string path = tempPath("happy.kar");
    ASSERT_TRUE(qorvina::testing::SmfBuilder()
                    .header(1, 3, 96)
                    .track(qorvina::testing::TrackBuilder().tempo(0, 500000).endOfTrack())
                    .track(words.endOfTrack())
                    .track(tune.endOfTrack())
                    .writeFile(path));
    loadSongs({path});
    harp::TabView *view = shell::mainWindow->view();
    ASSERT_EQ(view->words().size(), 3u);
    QAction *showLyrics = item(res::cmd::ShowLyrics);
    ASSERT_NE(showLyrics, nullptr);
    EXPECT_TRUE(showLyrics->isEnabled());
    EXPECT_TRUE(showLyrics->isChecked()) << "on by default";
    const QImage withWords = view->grab().toImage();

    // Either way the words line is repainted at once: not left frozen on the screen until
    // the window is resized.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    QApplication::processEvents();
    const harp::NoteRect line =
        harp::wordsLineRect(harp::tabView.geometry, view->fontMetrics().height());
    const QRect wordsLine(QPoint(line.left, line.top), QPoint(line.right - 1, line.bottom - 1));
    for (int16_t after : {0, 1, 0}) {
        SCOPED_TRACE(after);
        PaintedRegion painted(view);
        showLyrics->trigger();
        EXPECT_EQ(shell::showLyrics, after);
        EXPECT_EQ(showLyrics->isChecked(), after == 1);
        QApplication::processEvents();
        EXPECT_TRUE((QRegion(wordsLine) - painted.region).isEmpty());
    }
    const QImage without = view->grab().toImage();
    EXPECT_NE(without, withWords);
    EXPECT_NE(readFile(settingsPath()).find("[View]\nShowLyrics=0"), std::string::npos);

    // A song without words looks the same either way.
    loadSongs({writeSong("plain.mid", 96, {{60, 0, 96}, {62, 96, 96}, {64, 192, 96}})});
    EXPECT_TRUE(view->words().empty());
    const QImage plainOff = view->grab().toImage();
    showLyrics->trigger();
    EXPECT_EQ(view->grab().toImage(), plainOff);
    showLyrics->trigger();

    // The next start remembers the choice; a value it cannot read counts as on.
    ShellEnvironment::app->ExitInstance(0);
    ASSERT_TRUE(start());
    EXPECT_EQ(shell::showLyrics, 0);
    EXPECT_FALSE(item(res::cmd::ShowLyrics)->isChecked());
    ShellEnvironment::app->ExitInstance(0);
    {
        std::ofstream(settingsPath()) << "[View]\nShowLyrics=maybe\n";
    }
    ASSERT_TRUE(start());
    EXPECT_EQ(shell::showLyrics, 1);
    EXPECT_TRUE(item(res::cmd::ShowLyrics)->isChecked());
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

// The zoom steps in and out, is kept in the settings, comes back at the next start, and a
// value there that is no zoom starts at 100 %.
TEST_F(ViewOptionsTest, ZoomStepsAreKeptAndComeBackAtTheNextStart)
{
    harp::TabView *view = shell::mainWindow->view();
    ASSERT_EQ(view->zoom(), 100);
    const double points = view->font().pointSizeF();
    EXPECT_FALSE(item(res::cmd::ActualSize)->isEnabled()) << "already at 100 %";

    item(res::cmd::ZoomIn)->trigger();
    item(res::cmd::ZoomIn)->trigger();
    EXPECT_EQ(view->zoom(), 150);
    // The menu and the hint line say the zoom in force.
    EXPECT_EQ(item(res::cmd::ZoomIn)->text(), "Zoom &In (to 200 %)");
    EXPECT_EQ(item(res::cmd::ZoomOut)->text(), "Zoom &Out (to 125 %)");
    EXPECT_EQ(item(res::cmd::ActualSize)->text(), "&Actual Size (now 150 %)");
    EXPECT_EQ(shell::hintLine.text(), "Zoom: 150 %");
    EXPECT_DOUBLE_EQ(view->viewFont().pointSizeF(), points * 1.5);
    EXPECT_TRUE(item(res::cmd::ActualSize)->isEnabled());
    EXPECT_EQ(settings::ProfileFile(settingsPath()).getInt("View", "Zoom", 0), 150);

    // Ctrl with the wheel steps too; a half notch waits for the other half.
    auto wheel = [view](int delta, Qt::KeyboardModifiers mods) {
        QWheelEvent e(QPointF(10, 10), view->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, mods, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view, &e);
    };
    wheel(-120, Qt::ControlModifier);
    EXPECT_EQ(view->zoom(), 125);
    wheel(60, Qt::ControlModifier);
    EXPECT_EQ(view->zoom(), 125);
    wheel(60, Qt::ControlModifier);
    EXPECT_EQ(view->zoom(), 150);
    wheel(120, Qt::NoModifier);
    EXPECT_EQ(view->zoom(), 150) << "the wheel alone does not zoom";

    for (int i = 0; i < 10; ++i)
        item(res::cmd::ZoomIn)->trigger();
    EXPECT_EQ(view->zoom(), 400);
    EXPECT_FALSE(item(res::cmd::ZoomIn)->isEnabled());
    EXPECT_EQ(item(res::cmd::ZoomIn)->text(), "Zoom &In");
    for (int i = 0; i < 12; ++i)
        item(res::cmd::ZoomOut)->trigger();
    EXPECT_EQ(view->zoom(), 50);
    EXPECT_FALSE(item(res::cmd::ZoomOut)->isEnabled());
    EXPECT_TRUE(item(res::cmd::ZoomIn)->isEnabled());
    item(res::cmd::ZoomIn)->trigger();
    EXPECT_EQ(view->zoom(), 67);

    // The next start shows the kept zoom.
    ShellEnvironment::app->ExitInstance(0);
    ASSERT_TRUE(start());
    EXPECT_EQ(shell::mainWindow->view()->zoom(), 67);
    EXPECT_EQ(harp::tabView.geometry.zoomPercent, 67);
    EXPECT_EQ(item(res::cmd::ActualSize)->text(), "&Actual Size (now 67 %)");

    // Settings that hold no zoom start at 100 %.
    for (const char *stored : {"Zoom=1000", "Zoom=49", "Zoom=big", "Zoom="}) {
        SCOPED_TRACE(stored);
        ShellEnvironment::app->ExitInstance(0);
        std::ofstream(settingsPath(), std::ios::binary) << "[View]\n" << stored << "\n";
        ASSERT_TRUE(start());
        EXPECT_EQ(shell::mainWindow->view()->zoom(), 100);
    }
    item(res::cmd::ActualSize)->trigger(); // leaves the next tests at 100 %
}

// The zoom's keys on the shown main window: Ctrl++ (and Ctrl+=) zooms in, Ctrl+- out, Ctrl+0
// back to 100 %, each step kept in QORVINA.INI at once. Pressed on the focused view, as a
// user would, so the shortcuts themselves are what is tested.
TEST_F(ViewOptionsTest, ZoomKeysOnTheActiveWindowStepAndAreKept)
{
    QWidget *window = shell::mainWindow;
    harp::TabView *view = shell::mainWindow->view();
    window->show();
    // An offscreen window is not made active by being shown; window shortcuts need that.
    QApplication::setActiveWindow(window);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    view->setFocus();
    ASSERT_EQ(view->zoom(), 100);
    const auto kept = [] { return settings::ProfileFile(settingsPath()).getInt("View", "Zoom", 0); };
    struct Press {
        Qt::Key key;
        int zoom;
    };
    const Press presses[] = {
        {Qt::Key_Plus, 125}, {Qt::Key_Plus, 150}, {Qt::Key_Minus, 125}, {Qt::Key_Equal, 150},
        {Qt::Key_0, 100},    {Qt::Key_Minus, 80}, {Qt::Key_0, 100},
    };
    for (const Press &p : presses) {
        SCOPED_TRACE(QKeySequence(Qt::CTRL | p.key).toString().toStdString());
        QTest::keyClick(view, p.key, Qt::ControlModifier);
        EXPECT_EQ(view->zoom(), p.zoom);
        EXPECT_EQ(harp::tabView.geometry.zoomPercent, p.zoom);
        EXPECT_EQ(kept(), p.zoom);
    }
    // Without Ctrl the same keys do not zoom.
    QTest::keyClick(view, Qt::Key_Plus);
    EXPECT_EQ(view->zoom(), 100);
    window->hide();
}

// Show the Melody Track: off at first, kept in the settings, and every load shows the slot
// the heuristic picks: here the high single line rather than the first slot, a bass.
TEST_F(ViewOptionsTest, ShowTheMelodyTrackChoosesTheTuneAtEachLoad)
{
    qorvina::testing::TrackBuilder bass, tune;
    bass.name(0, "Left hand");
    tune.name(0, "Track 2");
    for (int i = 0; i < 8; ++i) {
        bass.noteOn(0, 0, 36 + i % 3).noteOff(96, 0, 36 + i % 3);
        tune.noteOn(0, 1, 72 + i % 5).noteOff(96, 1, 72 + i % 5);
    }
    qorvina::testing::SmfBuilder song;
    song.header(1, 3, 96)
        .track(qorvina::testing::TrackBuilder().tempo(0, 500000).endOfTrack())
        .track(bass.endOfTrack())
        .track(tune.endOfTrack());
    const std::string path = tempPath("two-hands.mid");
    ASSERT_TRUE(song.writeFile(path));

    QAction *melody = item(res::cmd::ShowMelody);
    ASSERT_NE(melody, nullptr);
    EXPECT_TRUE(melody->isCheckable());
    EXPECT_FALSE(melody->isChecked());
    loadSongs({path});
    EXPECT_EQ(midifile::selectedTrack, 1) << "the load's own rule: the bass";

    melody->trigger();
    EXPECT_TRUE(melody->isChecked());
    EXPECT_EQ(settings::ProfileFile(settingsPath()).getInt("Options", "ShowMelodyTrack", 0), 1);
    loadSongs({path});
    EXPECT_EQ(midifile::selectedTrack, 2);
    EXPECT_EQ(shell::trackList.curSel(), 2);

    ShellEnvironment::app->ExitInstance(0);
    ASSERT_TRUE(start());
    EXPECT_TRUE(item(res::cmd::ShowMelody)->isChecked()) << "kept across starts";
    item(res::cmd::ShowMelody)->trigger();
    EXPECT_FALSE(midifile::preferMelodyTrack);
    loadSongs({path});
    EXPECT_EQ(midifile::selectedTrack, 1);
}

// Options > Tab Notation: the view's boxes and the tab table change, one item of each group
// is checked, the choice is kept, and the next start reads it back (the classic when the
// setting is unreadable).
TEST_F(ViewOptionsTest, TabNotationWritesEveryTabTextAnotherWayAndIsKept)
{
    loadSongs({writeSong("notation.mid", 96, {{60, 0, 96}, {62, 96, 96}, {75, 192, 96}})});
    harp::TabView *view = shell::mainWindow->view();
    harp::setNoteStripInvalidator([&] { view->invalidateNoteStrip(); });
    const QImage classic = view->grab().toImage();
    ASSERT_TRUE(item(res::cmd::TabNotationFirst)->isChecked());
    ASSERT_TRUE(item(res::cmd::OverMarksFirst)->isChecked());

    item(res::cmd::TabNotationFirst + 3)->trigger(); // letters
    item(res::cmd::OverMarksFirst + 2)->trigger();   // ob, od
    harp::TabEntry e;
    ASSERT_EQ(harp::lookupTab(62, e), 0);
    EXPECT_STREQ(e.tabText, "1D");
    ASSERT_EQ(harp::lookupTab(75, e), 0);
    EXPECT_STREQ(e.tabText, "4Bob");
    for (int n = 0; n < harp::kTabNotationCount; ++n)
        EXPECT_EQ(item(res::cmd::TabNotationFirst + n)->isChecked(), n == 3) << n;
    for (int m = 0; m < harp::kOverMarksCount; ++m)
        EXPECT_EQ(item(res::cmd::OverMarksFirst + m)->isChecked(), m == 2) << m;
    EXPECT_NE(view->grab().toImage(), classic);
    EXPECT_EQ(settings::ProfileFile(settingsPath()).getString("Options", "TabNotation"), "letters,ob/od");

    harp::tabNotation = harp::TabNotation::Classic;
    shell::restoreViewSettings();
    EXPECT_EQ(harp::tabNotation, harp::TabNotation::Letters) << "read back at the next start";
    EXPECT_EQ(harp::overMarks, harp::OverMarks::ObOd);

    item(res::cmd::TabNotationFirst)->trigger();
    item(res::cmd::OverMarksFirst)->trigger();
    EXPECT_EQ(view->grab().toImage(), classic);
    theApp()->WriteProfileString("Options", "TabNotation", "<nonsense>");
    harp::tabNotation = harp::TabNotation::Signs;
    shell::restoreViewSettings();
    EXPECT_EQ(harp::tabNotation, harp::TabNotation::Classic);
    harp::setNoteStripInvalidator({});
}
