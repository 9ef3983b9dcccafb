// Practice > Listen and Setup > Listen Setup in the window: without an input the user is told and the item stays
// off; with QORVINA_LISTEN_WAV a take played in real time from the song's start (the song
// playing on the capture device) marks the shown track's notes right and wrong and the score
// reaches the hint line at the song's end. Listen Setup shows the level the input hears and
// keeps its choices on OK only.
#include "ShellTestSupport.h"

#include "Bottomtoolbar2Dlg.h"
#include "DialogDriving.h"
#include "HintService.h"
#include "ListenMode.h"
#include "ListenSettings.h"
#include "ListeningSession.h"
#include "ListenSetupDlg.h"
#include "MeasureDelayDlg.h"
#include "ProfileFile.h"
#include "Settings.h"
#include "PerSongSettings.h"
#include "StatisticsDlg.h"
#include "TabView.h"
#include "WaitMode.h"
#include "SineTake.h"

#include <QTest>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <filesystem>

#include <sys/stat.h>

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
        if (shell::waiting::isOn())
            shell::waiting::toggle();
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

TEST_F(ListenTest, ARecordingThatIsNoFileLeavesListenAndWaitForMeOffWithAMessage)
{
    startWithSong();
    namespace fs = std::filesystem;
    fs::create_directories(tempPath("folder.wav"));
    fs::remove(tempPath("fifo.wav"));
    ASSERT_EQ(::mkfifo(tempPath("fifo.wav").c_str(), 0600), 0);
    const struct {
        std::string path;
        const char *says;
    } cases[] = {
        {tempPath("folder.wav"), "is a folder, not a WAV file"},
        {tempPath("fifo.wav"), "is a FIFO, not a WAV file"},
        {"/dev/null", "is a device, not a WAV file"},
        {"/proc/self/mem", "cannot read"},
    };
    QAction *wait = shell::mainWindow->commandAction(res::cmd::WaitForMe);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        setenv("QORVINA_LISTEN_WAV", c.path.c_str(), 1);
        for (QAction *toggle : {item(), wait}) {
            sinks.boxes.clear();
            EXPECT_NO_THROW(toggle->trigger());
            ASSERT_EQ(sinks.boxes.size(), 1u) << toggle->text().toStdString();
            EXPECT_NE(sinks.boxes[0].text.find(c.says), std::string::npos) << sinks.boxes[0].text;
            EXPECT_NE(sinks.boxes[0].text.find("stays off."), std::string::npos) << sinks.boxes[0].text;
            EXPECT_FALSE(toggle->isChecked());
        }
        EXPECT_FALSE(listening::isOn());
        EXPECT_FALSE(shell::waiting::isOn());
        // The song is kept and plays.
        EXPECT_EQ(harp::displayNoteCount, 3);
        EXPECT_NO_THROW(shell::Play());
        EXPECT_TRUE(MIDIISPLAYING());
        MIDISTOPPLAY(0);
    }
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
    // Statistics shows the score (with how early or late, which depends on this machine's
    // timing) under the counts, and under it the right share by technique: 1 blow right,
    // the 1 draw wrong, the last 1 blow missed.
    trigger(res::cmd::Statistics);
    Cwm_StatisticsDlg *stats = harp::statisticsDialog();
    ASSERT_NE(stats, nullptr);
    ASSERT_NE(stats->scoreLine(), nullptr);
    const QString line = stats->scoreLine()->text();
    EXPECT_TRUE(line.startsWith("Listened: 1 of 3 notes, 33 %, median ")) << line.toStdString();
    EXPECT_TRUE(line.endsWith(" within 50 ms\nRight: blow 1 of 2, draw 0 of 1")) << line.toStdString();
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
    const auto stored = [] { return listen::readListenSettings(settings::Settings(settingsPath())); };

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

TEST_F(ListenTest, AChordIsHeardWholeOnTheSpectrum)
{
    ASSERT_TRUE(start());
    // 1 and 2 blow together twice, then 3 blow (2 draw) alone, 500 ms apart at 120 BPM.
    loadSongs({writeSong("chords.mid", 96, {{60, 0, 77}, {64, 0, 77}, {60, 96, 77}, {64, 96, 77}, {67, 192, 77}})});
    ASSERT_EQ(harp::displayNoteCount, 5);
    // The take: both pitches of the first chord, only the lower of the second, then 2 draw.
    std::vector<float> take(48000 * 2, 0.0f);
    const struct {
        int key;
        double fromMs;
    } sounded[] = {{60, 0}, {64, 0}, {60, 500}, {67, 1000}};
    for (const auto &n : sounded) {
        const double hz = 440.0 * std::pow(2.0, (n.key - 69) / 12.0);
        for (std::size_t i = 0; i < 48 * 400; ++i)
            take[static_cast<std::size_t>(n.fromMs * 48) + i] += 0.3f * static_cast<float>(std::sin(2 * M_PI * hz * i / 48000.0));
    }
    const auto bytes = listen::makeWav16(take, 48000);
    const std::string wav = tempPath("chord-take.wav");
    std::ofstream(wav, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
    setenv("QORVINA_LISTEN_WAV", wav.c_str(), 1);
    item()->trigger();
    ASSERT_TRUE(listening::isOn());
    shell::Play();
    ASSERT_TRUE(QTest::qWaitFor([] { return !listening::lastScore().empty(); }, 10000));
    ASSERT_GE(harp::noteEdges.size(), 5u);
    const uint8_t want[] = {harp::RightEdge, harp::RightEdge, harp::WrongEdge, harp::WrongEdge, harp::RightEdge};
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(harp::noteEdges[i], want[i]) << "note " << i;
    EXPECT_EQ(listening::lastScore(), "3 of 5 notes, 60 %");
}

TEST_F(ListenTest, AMicrophoneHearingTheShownTrackIsAdvisedToMuteIt)
{
    // Heard by a microphone while the shown track sounds: the advice names the Mute play mode.
    for (int mode : {PLAY_ALL, PLAY_SOLO}) {
        const std::string advice = listening::ownSoundAdvice(mode, true);
        EXPECT_NE(advice.find("the microphone hears it as if you played it"), std::string::npos) << advice;
        EXPECT_NE(advice.find("\"Playing Mute\""), std::string::npos) << advice;
    }
    // Muted already, or a recording as the input: nothing to say.
    EXPECT_EQ(listening::ownSoundAdvice(PLAY_MUTE, true), "");
    EXPECT_EQ(listening::ownSoundAdvice(PLAY_ALL, false), "");

    // The offer, once a run: Yes plays all but the shown track, and the transport bar says so.
    startWithSong();
    ASSERT_EQ(shell::appPlayMode, PLAY_ALL);
    sinks.yesNoAnswer = true;
    listening::offerToMute(false);
    EXPECT_TRUE(sinks.yesNoQuestions.empty()) << "a recording hears no speakers";
    listening::offerToMute(true);
    ASSERT_EQ(sinks.yesNoQuestions.size(), 1u);
    EXPECT_EQ(sinks.yesNoQuestions[0].caption, "Listen");
    EXPECT_EQ(shell::appPlayMode, PLAY_MUTE);
    shell::mainWindow->transportBar()->setPlayMode(PLAY_ALL);
    listening::offerToMute(true);
    EXPECT_EQ(sinks.yesNoQuestions.size(), 1u) << "said once";
}

TEST_F(ListenTest, TheInputsDelayIsMeasuredFromClicksAndKept)
{
    ASSERT_TRUE(start());
    using Setup = Cwm_ListenSetupDlg;
    using Measure = Cwm_MeasureDelayDlg;
    // The input hears the clicks back from the speakers 250 ms after they sound (short tones
    // high above the harp, from the start of the measurement).
    std::vector<std::pair<int, double>> clicks;
    for (double ms : listen::delayClickTimes())
        clicks.emplace_back(96, ms + 250.0);
    const std::string wav = tempPath("clicks.wav");
    ASSERT_TRUE(qorvina::testing::writeSineTake(wav, clicks, 12.0, 30));
    setenv("QORVINA_LISTEN_WAV", wav.c_str(), 1);
    whenOpen<Setup>([this](Setup &setup) {
        EXPECT_EQ(setup.control<ui::CSimEdit>(Setup::kDelayId).text(), "0");
        whenOpen<Measure>([](Measure &m) {
            EXPECT_FALSE(m.control<ui::CSimButton>(Measure::kOkId).isEnabled()) << "nothing measured yet";
            m.control<ui::CSimButton>(Measure::kLoopBackId).click();
            EXPECT_TRUE(m.control<ui::CSimStatic>(Measure::kInstructionsId).text().contains("keep quiet"));
            m.control<ui::CSimButton>(Measure::kStartId).click();
            EXPECT_TRUE(m.measuring());
            ASSERT_TRUE(QTest::qWaitFor([&] { return !m.measuring(); }, 20000));
            const QString result = m.control<ui::CSimStatic>(Measure::kResultId).text();
            EXPECT_TRUE(result.endsWith("(8 of 8 clicks heard)")) << result.toStdString();
            ASSERT_TRUE(m.delayMs());
            // The clicks are timed by this machine's timer: within a few tens of ms.
            EXPECT_NEAR(*m.delayMs(), 250, 40);
            m.control<ui::CSimButton>(Measure::kOkId).click();
        });
        setup.control<ui::CSimButton>(Setup::kMeasureDelayId).click();
        const int measured = setup.control<ui::CSimEdit>(Setup::kDelayId).text().toInt();
        EXPECT_NEAR(measured, 250, 40);
        // A delay out of its range is refused, naming it.
        setup.control<ui::CSimEdit>(Setup::kDelayId).setText("1500");
        setup.control<ui::CSimButton>(Setup::kOkId).click();
        ASSERT_EQ(sinks.boxes.size(), 1u);
        EXPECT_NE(sinks.boxes[0].text.find("input delay"), std::string::npos) << sinks.boxes[0].text;
        setup.control<ui::CSimEdit>(Setup::kDelayId).setText(QString::number(measured));
        setup.control<ui::CSimButton>(Setup::kOkId).click();
    });
    trigger(res::cmd::ListenSetup);
    const int kept = listen::readListenSettings(settings::Settings(settingsPath())).latencyMs;
    EXPECT_NEAR(kept, 250, 40);
}

namespace {

/// A song of one track for each first key, on channels 1, 2 ...: that key and the two whole
/// steps above it, 400 ms each from 0, 500 and 1000 ms; the tempo track is named after the
/// file. A volume change 250 ms after the last note ends the song, so that the take's last
/// note has been heard by then.
std::string listenSong(const std::string &name, const std::vector<int> &firstKeys)
{
    const std::string path = tempPath(name);
    qorvina::testing::TrackBuilder tempo;
    tempo.name(0, name).tempo(0, 500000).endOfTrack();
    qorvina::testing::SmfBuilder song;
    song.header(1, static_cast<int>(firstKeys.size()) + 1, 96).track(tempo);
    for (std::size_t t = 0; t < firstKeys.size(); ++t) {
        qorvina::testing::TrackBuilder notes;
        const int channel = static_cast<int>(t);
        for (int i = 0; i < 3; ++i)
            notes.msg(i == 0 ? 0 : 16, 0x90 | channel, firstKeys[t] + 2 * i, 100)
                .msg(80, 0x80 | channel, firstKeys[t] + 2 * i, 0);
        song.track(notes.msg(48, 0xB0 | channel, 7, 100).endOfTrack());
    }
    song.writeFile(path);
    return path;
}

} // namespace

TEST_F(ListenTest, NotesChangedWhileListeningAreJudgedAsTheyAreNow)
{
    // Listen is on for C D E; then the shown notes become D E F# (as many notes as before),
    // and a take of D E F# is right throughout. The song judged is the play list's last, so
    // that its end does not go on to another song (whose load would clear the marks).
    const struct {
        const char *change;
        std::function<void()> make;
        bool listsOther = false;
    } cases[] = {
        {"transposed up a whole step",
         [] {
             shell::SongSettings s = shell::currentSongSettings();
             s.transpose = 2;
             shell::applySongSettings(s);
         }},
        {"the other track shown",
         [] {
             shell::SongSettings s = shell::currentSongSettings();
             s.track = 2;
             shell::applySongSettings(s);
         }},
        {"another song", [] { shell::PlayListGoTo(*shell::mainWindow, 1); }, true},
    };
    ASSERT_TRUE(start());
    const std::string other = listenSong("listen-other.mid", {62});
    setenv("QORVINA_LISTEN_WAV", sineTake({{62, 0}, {64, 500}, {66, 1000}}).c_str(), 1);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.change);
        // A song of its own each time: the song memory keeps the last case's transposition or track.
        const std::string song = listenSong("listen-" + std::to_string(&c - cases) + ".mid", {60, 62});
        loadSongs(c.listsOther ? std::vector<std::string>{song, other} : std::vector<std::string>{song});
        ASSERT_EQ(shell::selectedTrack(), 1);
        ASSERT_EQ(harp::displayNoteCount, 3);
        ASSERT_EQ(harp::displayNotes[0].key, 60);
        item()->trigger();
        ASSERT_TRUE(listening::isOn());
        QTest::qWait(120); // the judge has looked at the notes before they change
        c.make();
        ASSERT_EQ(harp::displayNoteCount, 3);
        ASSERT_EQ(harp::displayNotes[0].key, 62);
        shell::Play();
        ASSERT_TRUE(QTest::qWaitFor([] { return !MIDIISPLAYING(); }, 10000));
        // The score is shown once the end has been heard (a queued step, later under load).
        (void)QTest::qWaitFor([] { return shell::hintLine.widget()->property("text").toString().toStdString() == "Listened: 3 of 3 notes, 100 %"; }, 5000);
        EXPECT_EQ(shell::hintLine.widget()->property("text").toString().toStdString(),
                  "Listened: 3 of 3 notes, 100 %");
        ASSERT_GE(harp::noteEdges.size(), 2u);
        EXPECT_EQ(harp::noteEdges[0], harp::RightEdge);
        EXPECT_EQ(harp::noteEdges[1], harp::RightEdge);
        listening::toggle();
    }
}

TEST_F(ListenTest, ListeningEndsWithItsWindowAndWorksInTheNextOne)
{
    startWithSong();
    setenv("QORVINA_LISTEN_WAV", sineTake({{60, 0}, {62, 500}, {64, 1000}}).c_str(), 1);
    item()->trigger();
    ASSERT_TRUE(listening::isOn());
    // The program makes its window again: the input stopped with the first one.
    ShellEnvironment::app->ExitInstance(0);
    EXPECT_FALSE(listening::isOn());
    startWithSong();
    EXPECT_FALSE(item()->isChecked());
    item()->trigger();
    ASSERT_TRUE(listening::isOn());
    EXPECT_TRUE(item()->isChecked());
    shell::Play();
    ASSERT_TRUE(QTest::qWaitFor([] { return !MIDIISPLAYING(); }, 10000));
    // The score is shown once the end has been heard (a queued step, later under load).
    (void)QTest::qWaitFor([] { return shell::hintLine.widget()->property("text").toString().toStdString() == "Listened: 3 of 3 notes, 100 %"; }, 5000);
    EXPECT_EQ(shell::hintLine.widget()->property("text").toString().toStdString(),
              "Listened: 3 of 3 notes, 100 %");
}

TEST_F(ListenTest, WithWaitForMeTheClockStandsWhileTheSongHolds)
{
    startWithSong();
    // The second note a second late: the song holds for it and goes on when it sounds, so
    // all three are in time for the song.
    setenv("QORVINA_LISTEN_WAV", qorvina::test::tempPath("late.wav").c_str(), 1);
    ASSERT_TRUE(qorvina::testing::writeSineTake(tempPath("late.wav"), {{60, 0}, {62, 1500}, {64, 2000}}, 3));
    shell::mainWindow->commandAction(res::cmd::WaitForMe)->trigger();
    ASSERT_TRUE(shell::waiting::isOn());
    item()->trigger();
    ASSERT_TRUE(listening::isOn());
    shell::Play();
    ASSERT_TRUE(QTest::qWaitFor([] { return !shell::waiting::heldKeys().empty(); }, 5000));
    QTest::qWait(700); // long past the held note's end, had the song not held
    ASSERT_TRUE(QTest::qWaitFor([] { return !MIDIISPLAYING(); }, 6000));
    // The score is shown once the end has been heard (a queued step, later under load).
    (void)QTest::qWaitFor([] { return shell::hintLine.widget()->property("text").toString().toStdString() == "Listened: 3 of 3 notes, 100 %"; }, 5000);
    EXPECT_EQ(shell::hintLine.widget()->property("text").toString().toStdString(),
              "Listened: 3 of 3 notes, 100 %");
    shell::waiting::toggle();
}


TEST_F(ListenTest, ListenAndWaitForMeShareOneInputAndBothHearEveryNoteTheDelayTakenOffOnce)
{
    ASSERT_TRUE(start());
    // The input hears what is played 500 ms later: a take in time with the song (C D E at 0,
    // 500 and 1000 ms, 400 ms each) is heard from 500 ms on, each note where the next one is
    // due. Listen finds all three right only when the delay is taken off once (not at all, or
    // twice, and each heard note misses its own window), and Wait for Me lets the song go on
    // from each held note.
    constexpr int kDelayMs = 500;
    ASSERT_TRUE(settings::ProfileFile(settingsPath()).writeInt(listen::ListenSection, "LatencyMs", kDelayMs));
    const std::string wav = tempPath("late-input.wav");
    ASSERT_TRUE(qorvina::testing::writeSineTake(wav, {{60, kDelayMs}, {62, 500 + kDelayMs}, {64, 1000 + kDelayMs}}, 3));
    setenv("QORVINA_LISTEN_WAV", wav.c_str(), 1);
    QAction *listen = item();
    QAction *wait = shell::mainWindow->commandAction(res::cmd::WaitForMe);
    const struct {
        const char *name;
        std::vector<QAction *> toggles; ///< in this order, before Play
    } cases[] = {
        {"Listen, then Wait for Me", {listen, wait}},
        {"Wait for Me, then Listen", {wait, listen}},
        {"both, then Wait for Me off", {listen, wait, wait}},
        {"both, then Listen off", {wait, listen, listen}},
    };
    const shell::ListeningSession &session = shell::listeningSession();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        loadSongs({writeSong("shared-" + std::to_string(&c - cases) + ".mid", 96, {{60, 0, 77}, {62, 96, 77}, {64, 192, 77}})});
        ASSERT_EQ(session.input(), nullptr);
        const listen::LiveListener *input = nullptr;
        for (QAction *toggle : c.toggles) {
            toggle->trigger();
            ASSERT_NE(session.input(), nullptr) << "one of them is still on";
            if (!input)
                input = session.input();
            EXPECT_EQ(session.input(), input) << "the input first opened is the one both hear";
        }
        const bool listens = listening::isOn(), waits = shell::waiting::isOn();
        EXPECT_TRUE(sinks.boxes.empty());
        const auto hint = [] { return shell::hintLine.widget()->property("text").toString().toStdString(); };
        shell::hintService().showMessage({}); // the last case's score is not this one's
        shell::Play();
        bool held = false;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            held = held || !shell::waiting::heldKeys().empty();
            return !MIDIISPLAYING();
        }, 8000)) << "every held note was heard";
        EXPECT_EQ(held, waits);
        if (listens) {
            // The score is shown once the end has been heard (a queued step, later under load).
            (void)QTest::qWaitFor([&] { return hint() == "Listened: 3 of 3 notes, 100 %"; }, 5000);
            EXPECT_EQ(hint(), "Listened: 3 of 3 notes, 100 %");
        } else {
            QTest::qWait(kDelayMs + 200);
            EXPECT_EQ(hint().rfind("Listened", 0), std::string::npos) << "Listen, turned off, scores nothing: " << hint();
        }
        for (QAction *toggle : {listen, wait})
            if (toggle->isChecked())
                toggle->trigger();
        EXPECT_EQ(session.input(), nullptr) << "the input stops with the last of them";
    }
}
