// Practice > Listen and Setup > Listen Setup in the window: without an input the user is told and the item stays
// off; with QORVINA_LISTEN_WAV a take played in real time from the song's start (the song
// playing on the capture device) marks the shown track's notes right and wrong and the score
// reaches the hint line at the song's end. Listen Setup shows the level the input hears and
// keeps its choices on OK only.
#include "ShellTestSupport.h"

#include "Bottomtoolbar2Dlg.h"
#include "DialogDriving.h"
#include "ListenMode.h"
#include "ListenSettings.h"
#include "ListenSetupDlg.h"
#include "ProfileFile.h"
#include "StatisticsDlg.h"
#include "TabView.h"
#include "SineTake.h"

#include <QTest>

#include <cstdlib>

using namespace qorvina;
using namespace qorvina::test;
namespace listening = qorvina::shell::listening;

namespace {

class ListenTest : public ShellTest
{
protected:
    void TearDown() override
    {
        if (listening::isOn())
            listening::toggle();
        unsetenv("QORVINA_LISTEN_WAV");
        ShellTest::TearDown();
    }
    // 120 BPM at division 96: 60 at 0 ms, 62 at 500 ms, 64 at 1000 ms, 400 ms each.
    void startWithSong()
    {
        ASSERT_TRUE(start());
        loadSongs({writeSong("listen.mid", 96, {{60, 0, 77}, {62, 96, 77}, {64, 192, 77}})});
        ASSERT_EQ(harp::displayNoteCount, 3);
    }
    QAction *item() const { return shell::mainWindow->commandAction(res::cmd::Listen); }
};

/// The take of sines as a WAV file of 1.5 s.
std::string sineTake(const std::vector<std::pair<int, double>> &notes)
{
    const std::string path = tempPath("take.wav");
    EXPECT_TRUE(qorvina::testing::writeSineTake(path, notes, 1.5));
    return path;
}

} // namespace

TEST_F(ListenTest, WithoutAnInputTheUserIsToldAndTheItemStaysOff)
{
    startWithSong();
    unsetenv("QORVINA_LISTEN_WAV");
    // A toggle like the menu's others: its check box is there from the start, empty.
    QAction *wait = shell::mainWindow->commandAction(res::cmd::WaitForMe);
    ASSERT_NE(wait, nullptr);
    for (QAction *toggle : {item(), wait}) {
        EXPECT_TRUE(toggle->isCheckable()) << toggle->text().toStdString();
        EXPECT_FALSE(toggle->isChecked()) << toggle->text().toStdString();
    }
    RecordingSinks sinks;
    item()->trigger();
    ASSERT_EQ(sinks.boxes.size(), 1u);
    // This machine has no sound system: no microphone is listed.
    EXPECT_NE(sinks.boxes[0].text.find("There is no input device to listen to: no microphone"), std::string::npos)
        << sinks.boxes[0].text;
    EXPECT_NE(sinks.boxes[0].text.find("Listening stays off."), std::string::npos) << sinks.boxes[0].text;
    EXPECT_FALSE(item()->isChecked());
    EXPECT_FALSE(listening::isOn());
    // Without a listened pass Statistics is as it always was: no score line, its own size.
    trigger(res::cmd::Statistics);
    Cwm_StatisticsDlg *stats = harp::statisticsDialog();
    ASSERT_NE(stats, nullptr);
    EXPECT_EQ(stats->scoreLine(), nullptr);
    EXPECT_EQ(stats->size(), stats->dialogUnits().toPixels(QSize(stats->dialogTemplate()->cx, stats->dialogTemplate()->cy)));
    stats->destroyWindow();
    // A recording that is not one: the same, with the reason.
    setenv("QORVINA_LISTEN_WAV", tempPath("listen.mid").c_str(), 1);
    item()->trigger();
    ASSERT_EQ(sinks.boxes.size(), 2u);
    EXPECT_NE(sinks.boxes[1].text.find("not a WAV file"), std::string::npos) << sinks.boxes[1].text;
    EXPECT_FALSE(item()->isChecked());
}

TEST_F(ListenTest, ATakeIsJudgedNoteByNoteAndScoredAtTheEnd)
{
    startWithSong();
    // Right, then a semitone flat, then nothing.
    setenv("QORVINA_LISTEN_WAV", sineTake({{60, 0}, {61, 500}}).c_str(), 1);
    item()->trigger();
    ASSERT_TRUE(listening::isOn());
    EXPECT_TRUE(item()->isChecked());
    // The take waits for the song, and a seek while the song stands starts no clock: the first
    // note is not judged missed before Play, however long that takes.
    shell::Rewind();
    QTest::qWait(700);
    shell::Play();       // the take's time 0 is the song's start
    ASSERT_TRUE(QTest::qWaitFor([] { return !listening::lastScore().empty(); }, 10000));
    ASSERT_GE(harp::noteEdges.size(), 3u);
    EXPECT_EQ(harp::noteEdges[0], harp::RightEdge);
    EXPECT_EQ(harp::noteEdges[1], harp::WrongEdge);
    EXPECT_EQ(harp::noteHeardKeys[1], 61) << "the wrong note's tag says what was heard";
    EXPECT_EQ(harp::noteEdges[2], harp::MissedEdge);
    EXPECT_EQ(listening::lastScore(), "1 of 3 notes, 33 %");
    EXPECT_EQ(shell::hintLine.widget()->property("text").toString().toStdString(),
              "Listened: 1 of 3 notes, 33 %");
    // The wrong note in tab on the note display (1 draw bent a half step for 1 draw); the
    // notes sounded after it leave it there until the next note is judged.
    EXPECT_EQ(shell::noteDisplay.text().toStdString(), "Played 1', not 1");
    // Statistics shows the score on a line under the counts.
    trigger(res::cmd::Statistics);
    Cwm_StatisticsDlg *stats = harp::statisticsDialog();
    ASSERT_NE(stats, nullptr);
    ASSERT_NE(stats->scoreLine(), nullptr);
    EXPECT_EQ(stats->scoreLine()->text(), "Listened: 1 of 3 notes, 33 %");
    EXPECT_GT(stats->height(), stats->dialogUnits().toPixels(QSize(0, stats->dialogTemplate()->cy)).height());
    // Another song: the score was the last one's.
    loadSongs({writeSong("other.mid", 96, {{67, 0, 77}})});
    EXPECT_EQ(stats->scoreLine(), nullptr);
    stats->destroyWindow();
    listening::toggle();
    EXPECT_FALSE(item()->isChecked());
    EXPECT_TRUE(harp::noteEdges.empty());
}

TEST_F(ListenTest, ListenSetupMetersTheInputAndKeepsItsChoicesOnOkOnly)
{
    ASSERT_TRUE(start());
    using Dlg = Cwm_ListenSetupDlg;
    const auto stored = [] { return listen::readListenSettings(settings::ProfileFile(settingsPath())); };

    // No microphone on this machine and no recording: the dialog says so; Cancel keeps nothing.
    unsetenv("QORVINA_LISTEN_WAV");
    whenOpen<Dlg>([](Dlg &dlg) {
        EXPECT_EQ(dlg.control<ui::CSimComboBox>(Dlg::kDeviceListId).text(0), "Default");
        EXPECT_TRUE(dlg.control<ui::CSimStatic>(Dlg::kStatusId).text().startsWith("No microphone"));
        EXPECT_FALSE(dlg.metering());
        dlg.control<ui::CSimEdit>(Dlg::kTimeToleranceId).setText("500");
        dlg.control<ui::CSimButton>(Dlg::kCancelId).click();
    });
    trigger(res::cmd::ListenSetup);
    EXPECT_EQ(stored(), listen::ListenSettings{});
    EXPECT_FALSE(settings::ProfileFile(settingsPath()).getString(listen::ListenSection, "ToleranceMs"))
        << "Cancel writes nothing";

    // The recording is the input: silence, a tone from 300 to 700 ms, silence. The meter
    // rises with the tone and falls after it.
    setenv("QORVINA_LISTEN_WAV", sineTake({{72, 300}}).c_str(), 1);
    whenOpen<Dlg>([this](Dlg &dlg) {
        EXPECT_TRUE(dlg.control<ui::CSimComboBox>(Dlg::kDeviceListId).text(0).endsWith("take.wav"));
        EXPECT_FALSE(dlg.control<ui::CSimComboBox>(Dlg::kDeviceListId).isEnabled());
        auto meter = dlg.control<ui::CSimProgressBar>(Dlg::kLevelMeterId);
        EXPECT_EQ(meter.pos(), Dlg::kMeterFloorDb);
        EXPECT_TRUE(QTest::qWaitFor([&] { return meter.pos() > -20; }, 5000)) << "the tone reaches the meter";
        EXPECT_TRUE(QTest::qWaitFor([&] { return meter.pos() == Dlg::kMeterFloorDb; }, 5000)) << "and leaves it";
        // A page to the right raises the level by 6 dB; a pitch tolerance out of range is refused.
        dlg.control<ui::CSimScrollBar>(Dlg::kGainBarId).bar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        EXPECT_EQ(dlg.control<ui::CSimStatic>(Dlg::kGainTextId).text(), "+6 dB");
        dlg.control<ui::CSimEdit>(Dlg::kTimeToleranceId).setText("120");
        dlg.control<ui::CSimEdit>(Dlg::kPitchToleranceId).setText("99");
        dlg.control<ui::CSimButton>(Dlg::kOkId).click();
        ASSERT_EQ(sinks.boxes.size(), 1u);
        EXPECT_NE(sinks.boxes[0].text.find("from 5 to 50"), std::string::npos) << sinks.boxes[0].text;
        EXPECT_TRUE(dlg.isVisible()) << "the dialog stays for the value to be mended";
        dlg.control<ui::CSimEdit>(Dlg::kPitchToleranceId).setText("20");
        dlg.control<ui::CSimButton>(Dlg::kOkId).click();
    });
    trigger(res::cmd::ListenSetup);
    listen::ListenSettings want;
    want.gainDb = 6;
    want.toleranceMs = 120;
    want.toleranceCents = 20;
    EXPECT_EQ(stored(), want);
}
