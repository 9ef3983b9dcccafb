// Practice playback in the window: the keys, the loop on the ruler, the speed on the
// practice bar and the tempo display, the player's practice notifications and the
// [Practice] settings.
#include "ShellTestSupport.h"

#include "ControlIds.h"
#include "Practice.h"
#include "TabView.h"
#include "Transport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QMenuBar>
#include <QTest>

#include <functional>

using namespace qorvina;
using namespace qorvina::test;
namespace practice = qorvina::shell::practice;

namespace {

class PracticeTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        midifile::songTimeSignatures.clear();
    }
    void TearDown() override
    {
        if (started && shell::mainWindow) {
            MIDISTOPPLAY(0);
            practice::clearLoop();
            practice::setSpeed(100);
            practice::setTrainer({});
            practice::setCountInBars(0);
            practice::setMetronome(false);
        }
        ShellTest::TearDown();
    }
    /// Starts the program with a song of 16 bars of 4/4 at division 96, 120 bpm.
    void startWithSong()
    {
        ASSERT_TRUE(start());
        std::vector<TestNote> notes;
        for (uint32_t k = 0; k < 64; ++k)
            notes.push_back({60 + static_cast<int>(k % 5), k * 96, 90});
        song = writeSong("practice.mid", 96, notes);
        other = writeSong("other.mid", 96, {{62, 0, 96}, {64, 96, 96}});
        loadSongs({song, other});
        ASSERT_EQ(shell::loadedTrackCount(), 1);
        ASSERT_EQ(shell::songDivision(), 96);
    }
    static void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier, QWidget *to = nullptr)
    {
        QTest::keyClick(to ? to : shell::mainWindow, static_cast<Qt::Key>(k), mods);
    }
    static void seekTo(int32_t tick) { shell::mainWindow->seekTo(tick); }
    std::string song, other;
};

} // namespace

TEST_F(PracticeTest, TheKeysRunTheirCommands)
{
    startWithSong();
    key(Qt::Key_Space);
    EXPECT_EQ(MIDIISPLAYING(), 1) << "Space plays";
    key(Qt::Key_Space);
    EXPECT_EQ(MIDIISPLAYING(), 0) << "and stops";

    seekTo(1000);
    key(Qt::Key_Home);
    EXPECT_EQ(shell::songPosition, 0);
    struct Move {
        int key;
        Qt::KeyboardModifiers mods;
        int32_t from, to;
    };
    const Move moves[] = {
        {Qt::Key_Right, Qt::NoModifier, 0, 384},        {Qt::Key_Right, Qt::NoModifier, 400, 768},
        {Qt::Key_Left, Qt::NoModifier, 400, 384},       {Qt::Key_Left, Qt::NoModifier, 384, 0},
        {Qt::Key_Right, Qt::ControlModifier, 0, 96},    {Qt::Key_Left, Qt::ControlModifier, 200, 192},
        {Qt::Key_Left, Qt::NoModifier, 0, 0},           {Qt::Key_Right, Qt::NoModifier, 6000, 63 * 96 + 89},
    };
    for (const Move &m : moves) {
        SCOPED_TRACE(std::to_string(m.key) + " from " + std::to_string(m.from));
        seekTo(m.from);
        key(m.key, m.mods);
        EXPECT_EQ(shell::songPosition, m.to);
    }

    // Loop keys: [ and ] at the nearest beat, \ clears.
    seekTo(400);
    key(Qt::Key_BracketLeft);
    EXPECT_FALSE(practice::loop().isSet());
    EXPECT_EQ(practice::pendingLoopStart(), 384);
    seekTo(1130);
    key(Qt::Key_BracketRight);
    EXPECT_EQ(practice::loop(), (practice::Loop{384, 1152}));
    EXPECT_EQ(practice::practiceBar()->m_LoopText.text(), "Loop 2.1 - 4.1");
    seekTo(1300);
    key(Qt::Key_BracketLeft);
    EXPECT_EQ(sinks.beeps, 1) << "A at 1344 is not before B";
    EXPECT_EQ(practice::loop(), (practice::Loop{384, 1152}));
    key(Qt::Key_Backslash);
    EXPECT_FALSE(practice::loop().isSet());

    // Speed keys in steps of 5, with a beep at either end.
    key(Qt::Key_Minus);
    EXPECT_EQ(practice::speed(), 95);
    key(Qt::Key_Plus);
    key(Qt::Key_Equal);
    EXPECT_EQ(practice::speed(), 105);
    ASSERT_TRUE(practice::setSpeed(200));
    key(Qt::Key_Plus);
    EXPECT_EQ(practice::speed(), 200);
    EXPECT_EQ(sinks.beeps, 2);

    // Page Down / Up: next and previous song.
    key(Qt::Key_PageDown);
    EXPECT_EQ(shell::mainWindow->windowTitle(), loadedTitle(other));
    key(Qt::Key_PageUp);
    EXPECT_EQ(shell::mainWindow->windowTitle(), loadedTitle(song));

    // Ctrl+O: File Open.
    int asked = 0;
    auto old = Cwm_MainWnd::setFileChooser([&](QWidget *) {
        ++asked;
        return QStringList();
    });
    key(Qt::Key_O, Qt::ControlModifier);
    Cwm_MainWnd::setFileChooser(old);
    EXPECT_EQ(asked, 1);
}

// The window's keys work wherever the keyboard was left: one command owns each key (Play
// and Stop shared Space, so Qt took it for neither), the menu bar left in keyboard mode by
// Escape gives them up, and a drop-down list gives the keyboard back to the view once a
// choice is made and keeps only its own keys (Up, Down) while it has it.
TEST_F(PracticeTest, TheWindowsKeysWorkWhereverTheKeyboardWasLeft)
{
    startWithSong();
    QWidget *window = shell::mainWindow;
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QComboBox *combo = shell::trackList.combo();
    ASSERT_NE(combo, nullptr);
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext &, const QString &text) {
            if (type == QtWarningMsg)
                warnings << text;
        });
    struct Place {
        const char *what;
        std::function<QWidget *()> leave; // leaves the keyboard there; the widget that has it
    };
    const Place places[] = {
        {"the menu bar after Alt+V and one Escape",
         [&]() -> QWidget * {
             key(Qt::Key_V, Qt::AltModifier);
             QWidget *menu = QApplication::activePopupWidget();
             if (menu)
                 key(Qt::Key_Escape, Qt::NoModifier, menu);
             return shell::mainWindow->menuBar();
         }},
        {"the Harp Track drop-down after a track was chosen from its list",
         [&]() -> QWidget * {
             combo->setFocus();
             combo->showPopup();
             key(Qt::Key_Down, Qt::NoModifier, combo->view());
             key(Qt::Key_Return, Qt::NoModifier, combo->view());
             return shell::mainWindow->view();
         }},
        {"the Harp Track drop-down given the keyboard without a choice",
         [&]() -> QWidget * {
             combo->setFocus();
             return combo;
         }},
    };
    for (const Place &place : places) {
        SCOPED_TRACE(place.what);
        loadSongs({song, other});
        QWidget *holder = place.leave();
        EXPECT_EQ(QApplication::focusWidget(), holder);
        QWidget *to = QApplication::focusWidget() ? QApplication::focusWidget() : window;
        key(Qt::Key_Space, Qt::NoModifier, to);
        EXPECT_EQ(MIDIISPLAYING(), 1) << "Space plays";
        to = QApplication::focusWidget() ? QApplication::focusWidget() : window;
        key(Qt::Key_Space, Qt::NoModifier, to);
        EXPECT_EQ(MIDIISPLAYING(), 0) << "and stops";
        EXPECT_NE(QApplication::focusWidget(), shell::mainWindow->menuBar());
        key(Qt::Key_PageDown, Qt::NoModifier, QApplication::focusWidget());
        EXPECT_EQ(window->windowTitle(), loadedTitle(other)) << "the next song, not the next track";
        key(Qt::Key_PageUp, Qt::NoModifier, QApplication::focusWidget());
        EXPECT_EQ(window->windowTitle(), loadedTitle(song));
        EXPECT_FALSE(combo->view()->isVisible()) << "Space did not open the list";
        int asked = 0;
        auto old = Cwm_MainWnd::setFileChooser([&](QWidget *) {
            ++asked;
            return QStringList();
        });
        key(Qt::Key_O, Qt::ControlModifier, QApplication::focusWidget());
        Cwm_MainWnd::setFileChooser(old);
        EXPECT_EQ(asked, 1) << "Ctrl+O opens files";
    }
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings.filter("Ambiguous").isEmpty()) << warnings.join('\n').toStdString();

    // A drop-down list with the keyboard keeps the keys that are its own.
    combo->setFocus();
    const int before = combo->currentIndex();
    key(Qt::Key_Down, Qt::NoModifier, combo);
    EXPECT_EQ(combo->currentIndex(), before + 1) << "the list took its key";
    EXPECT_EQ(QApplication::focusWidget(), shell::mainWindow->view())
        << "and the choice gave the keyboard back";
    EXPECT_EQ(MIDIISPLAYING(), 0);
}

// The ruler numbers the loaded song's bars and the loop's marks say the bar.beat the loop bar
// says; a window without a song has neither.
TEST_F(PracticeTest, TheRulerAndTheLoopMarksCountTheSongsBars)
{
    startWithSong(); // 4/4 at division 96: a bar is 384 ticks, 256 pixels
    harp::TabView *view = shell::mainWindow->view();
    view->resize(600, 300);
    QCoreApplication::processEvents();
    harp::resetTimeWindow();
    view->repaint();
    EXPECT_EQ(view->rulerNumbers(), (std::vector<harp::RulerNumber>{{0, 1}, {256, 2}, {512, 3}}));
    ASSERT_TRUE(practice::setLoop(2 * 384, 4 * 384 + 96));
    EXPECT_EQ(practice::practiceBar()->m_LoopText.text(), "Loop 3.1 - 5.2");
    EXPECT_EQ(view->loopMarkLabel(QLatin1Char('A'), 2 * 384), "A 3.1");
    EXPECT_EQ(view->loopMarkLabel(QLatin1Char('B'), 4 * 384 + 96), "B 5.2");
    practice::clearLoop();
    shell::mainWindow->unloadSong();
    EXPECT_TRUE(view->rulerNumbers().empty());
    EXPECT_EQ(view->loopMarkLabel(QLatin1Char('A'), 0), "A");
}

TEST_F(PracticeTest, DraggingAcrossTheRulerSetsTheLoopAndADoubleClickClearsIt)
{
    startWithSong();
    harp::TabView *view = shell::mainWindow->view();
    view->resize(600, 300);
    // Made smaller, the view has nothing newly exposed to paint; the time window is paged
    // afresh by a paint, as after a load.
    QCoreApplication::processEvents();
    harp::resetTimeWindow();
    view->repaint();
    const int y = harp::tabView.geometry.rulerY + 5;
    auto drag = [&](int x0, int x1, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(x0, y));
        QTest::mouseMove(view, QPoint((x0 + x1) / 2, y));
        QTest::mouseMove(view, QPoint(x1, y));
        QTest::mouseRelease(view, Qt::LeftButton, mods, QPoint(x1, y));
    };
    ASSERT_EQ(harp::tabView.viewStart, 0);
    // 64 pixels a beat: 70 lies nearest beat 1, 250 nearest beat 4.
    drag(250, 70);
    EXPECT_EQ(practice::loop(), (practice::Loop{96, 384}));
    // Shift: sixteenths (16 pixels).
    drag(70, 250, Qt::ShiftModifier);
    EXPECT_EQ(practice::loop(), (practice::Loop{96, 384}));
    drag(74, 262, Qt::ShiftModifier);
    EXPECT_EQ(practice::loop(), (practice::Loop{120, 384}));
    // Both ends on one beat: refused with a beep, the loop kept.
    drag(60, 80);
    EXPECT_EQ(sinks.beeps, 1);
    EXPECT_EQ(practice::loop(), (practice::Loop{120, 384}));
    QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(100, y));
    EXPECT_FALSE(practice::loop().isSet());
    // Above the ruler a click is still a click on the notes.
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(5, 40));
    EXPECT_FALSE(practice::loop().isSet());
}

TEST_F(PracticeTest, TheSpeedScalesTheTempoShownAndTheTempoBarStillSetsTheSongsTempo)
{
    startWithSong();
    EXPECT_EQ(practice::practiceBar()->m_SpeedText.text(), "Speed 100 %");
    EXPECT_EQ(shell::tempoText.text(), "Tempo: 120 bpm");
    ASSERT_TRUE(practice::setSpeed(75));
    EXPECT_EQ(practice::practiceBar()->m_SpeedText.text(), "Speed 75 %");
    EXPECT_EQ(practice::practiceBar()->m_SpeedBar.pos(), 75);
    EXPECT_EQ(shell::tempoText.text(), "Tempo: 90 bpm");
    EXPECT_FALSE(practice::setSpeed(20));
    EXPECT_FALSE(practice::setSpeed(201));
    EXPECT_EQ(practice::speed(), 75);

    // The player reports the tempo in force; the song's tempo stays unscaled.
    postFromPlayer(MPN_TEMPO, 1000000); // 80 bpm of the song at 75 %: 60 bpm
    EXPECT_EQ(shell::songTempo(), 750000);
    EXPECT_EQ(shell::tempoText.text(), "Tempo: 60 bpm");

    // The speed bar: lines of 5, pages of 25, a thumb let go lands on a step of 5.
    auto *bar = practice::practiceBar();
    struct Scroll {
        int code, pos, want;
    } scrolls[] = {{ui::SB_LINERIGHT, 0, 80}, {ui::SB_PAGELEFT, 0, 55}, {ui::SB_THUMBTRACK, 133, 135},
                   {ui::SB_PAGERIGHT, 0, 160}, {ui::SB_PAGELEFT, 0, 135}};
    for (const Scroll &s : scrolls) {
        auto *w = qobject_cast<ui::ScrollBar *>(bar->controlWidget(res::ctl::practicebar::SpeedBar));
        ASSERT_NE(w, nullptr);
        emit w->scrolled(s.code, s.pos);
        EXPECT_EQ(practice::speed(), s.want);
    }
    EXPECT_EQ(practice::speedAfterScroll(200, ui::SB_PAGERIGHT, 0), 200);
    EXPECT_EQ(practice::speedAfterScroll(25, ui::SB_LINELEFT, 0), 25);
}

// A song's own speed (a set list's, the song memory's) is set after its load, and the player
// reports the tempo in force when the speed changes: the tempo is the new song's, not that of
// the song played before it, both as shown and as the next start plays it.
TEST_F(PracticeTest, AfterASongChangeTheTempoIsTheNewSongsAtTheSpeedSet)
{
    ASSERT_TRUE(start());
    const std::string slow = writeSong("slow.mid", 96, {{60, 0, 96}}, 750000);  // 80 bpm
    const std::string fast = writeSong("fast.mid", 96, {{62, 0, 96}}, 600000);  // 100 bpm
    loadSongs({slow, fast});
    ASSERT_EQ(shell::Play(), 0);
    ASSERT_EQ(shell::Stop(), 0);
    key(Qt::Key_PageDown);
    ASSERT_EQ(shell::mainWindow->windowTitle(), loadedTitle(fast));
    ASSERT_TRUE(practice::setSpeed(80));
    deliverPosted();
    EXPECT_EQ(shell::tempoText.text(), "Tempo: 80 bpm");
    EXPECT_EQ(shell::songTempo(), 600000) << "the tempo the next start gives the player";
}

TEST_F(PracticeTest, LoopPassesAndTheTrainersSpeedShowOnThePracticeBar)
{
    startWithSong();
    ASSERT_TRUE(practice::setLoop(0, 384));
    ASSERT_TRUE(practice::setTrainer({true, 60, 5, 100}));
    EXPECT_EQ(practice::speed(), 60) << "the trainer starts at its start";
    shell::Play();
    EXPECT_EQ(practice::practiceBar()->m_PassText.text(), "Pass 1");
    postFromPlayer(MPN_SPEED, 65);
    postFromPlayer(MPN_LOOP, 2);
    EXPECT_EQ(practice::practiceBar()->m_PassText.text(), "Pass 2");
    EXPECT_EQ(practice::practiceBar()->m_SpeedText.text(), "Speed 65 %");
    postFromPlayer(MPN_COUNTIN, 3);
    EXPECT_EQ(practice::practiceBar()->m_PassText.text(), "Count-in 3");
    postFromPlayer(MPN_POSITION, 0);
    EXPECT_EQ(practice::practiceBar()->m_PassText.text(), "Pass 2") << "the count-in is over";
    EXPECT_FALSE(practice::setTrainer({true, 60, 0, 100}));
    EXPECT_FALSE(practice::setTrainer({true, 10, 5, 100}));
    EXPECT_EQ(practice::trainer(), (practice::Trainer{true, 60, 5, 100}));
}

TEST_F(PracticeTest, TheMetersOfTheSongGiveTheBeatsAndBars)
{
    startWithSong();
    // 3/4 from the start, 6/8 (two dotted quarters a bar) from bar 3.
    midifile::songTimeSignatures = {{0, 3, 2}, {576, 6, 3}};
    EXPECT_EQ(practice::songMeters(), (std::vector<practice::Meter>{{0, 3, 96}, {576, 2, 144}}));
    EXPECT_EQ(practice::stepFrom(0, 1, true), 288);
    EXPECT_EQ(practice::stepFrom(300, 1, true), 576);
    EXPECT_EQ(practice::stepFrom(576, 1, true), 864);
    EXPECT_EQ(practice::stepFrom(576, -1, true), 288);
    EXPECT_EQ(practice::stepFrom(600, 1, false), 720);
    EXPECT_EQ(practice::snap(640, false), 576);
    EXPECT_EQ(practice::snap(660, false), 720);
    EXPECT_EQ(practice::snap(13, true), 24);
    EXPECT_EQ(practice::meterAt(700), (practice::Meter{576, 2, 144}));
    // A signature after the start: 4/4 before it.
    midifile::songTimeSignatures = {{384, 12, 3}};
    EXPECT_EQ(practice::songMeters(), (std::vector<practice::Meter>{{0, 4, 96}, {384, 4, 144}}));
}

TEST_F(PracticeTest, TheSettingsAreKeptAndDamagedValuesReadAsTheDefaults)
{
    startWithSong();
    ASSERT_TRUE(practice::setSpeed(70));
    ASSERT_TRUE(practice::setLoop(192, 768));
    practice::setCountInBars(2);
    practice::setMetronome(true);
    ASSERT_TRUE(practice::setTrainer({false, 50, 10, 90}));
    const std::string ini = readFile(settingsPath());
    for (const char *line : {"[Practice]", "Speed=70", "LoopStart=192", "LoopEnd=768", "CountIn=2", "Metronome=1",
                             "TrainerStart=50", "TrainerStep=10", "TrainerTarget=90"})
        EXPECT_NE(ini.find(line), std::string::npos) << line;

    // Started again on the same song: everything is back, the loop included.
    ShellEnvironment::app->ExitInstance(0);
    started = false;
    ASSERT_TRUE(start({QString::fromStdString(song)}));
    MIDISTOPPLAY(0);
    EXPECT_EQ(practice::speed(), 70);
    EXPECT_EQ(practice::loop(), (practice::Loop{192, 768}));
    EXPECT_EQ(practice::countInBars(), 2);
    EXPECT_TRUE(practice::metronome());
    EXPECT_EQ(practice::trainer(), (practice::Trainer{false, 50, 10, 90}));
    EXPECT_TRUE(shell::mainWindow->commandAction(res::cmd::CountInTwoBars)->isChecked());
    EXPECT_TRUE(shell::mainWindow->commandAction(res::cmd::Metronome)->isChecked());
    // Another song starts without the loop.
    loadSongs({other});
    EXPECT_FALSE(practice::loop().isSet());
    ShellEnvironment::app->ExitInstance(0);
    started = false;

    // Values out of range or no numbers read as the defaults.
    {
        std::ofstream out(settingsPath());
        out << "[MidiSetup]\nMidiOutDevice=-1\n[Practice]\nSpeed=900\nLoopStart=-5\nLoopEnd=x\nCountIn=7\n"
               "Metronome=2\nTrainerOn=1\nTrainerStart=10\nTrainerStep=0\nTrainerTarget=abc\n";
    }
    ASSERT_TRUE(start());
    EXPECT_EQ(practice::speed(), 100);
    EXPECT_FALSE(practice::loop().isSet());
    EXPECT_EQ(practice::countInBars(), 0);
    EXPECT_FALSE(practice::metronome());
    EXPECT_EQ(practice::trainer(), (practice::Trainer{true, 60, 5, 100}));
    // A loop whose end is not after its start is no loop.
    ShellEnvironment::app->ExitInstance(0);
    started = false;
    {
        std::ofstream out(settingsPath());
        out << "[Practice]\nLoopStart=800\nLoopEnd=400\n";
    }
    ASSERT_TRUE(start());
    EXPECT_FALSE(practice::loop().isSet());
}

TEST_F(PracticeTest, ASongWithItsOwnDrumsGetsNoClicksUntilTheUserAsks)
{
    ASSERT_TRUE(start());
    practice::setMetronome(true);
    // Channel 9 notes: a song with its own percussion.
    qorvina::testing::TrackBuilder t;
    t.tempo(0, 500000).msg(0, 0x99, 36, 100).msg(96, 0x89, 36, 0).msg(0, 0x90, 60, 100).msg(96, 0x80, 60, 0).endOfTrack();
    qorvina::testing::SmfBuilder smf;
    smf.header(0, 1, 96).track(t);
    const std::string drums = tempPath("drums.mid");
    smf.writeFile(drums);
    QAction *item = shell::mainWindow->commandAction(res::cmd::Metronome);
    EXPECT_TRUE(item->isChecked());
    loadSongs({drums});
    EXPECT_TRUE(practice::songHasDrums());
    EXPECT_FALSE(item->isChecked()) << "the song's drums are not clicked over";
    EXPECT_TRUE(practice::metronome()) << "the setting stays for the next song";
    item->trigger(); // asked for this song
    EXPECT_TRUE(item->isChecked());
    EXPECT_TRUE(practice::metronome());
    item->trigger();
    EXPECT_FALSE(item->isChecked());
    EXPECT_FALSE(practice::metronome());
    // A song without drums clicks as the setting says.
    practice::setMetronome(true);
    loadSongs({writeSong("plain.mid", 96, {{60, 0, 96}})});
    EXPECT_FALSE(practice::songHasDrums());
    EXPECT_TRUE(item->isChecked());
}
