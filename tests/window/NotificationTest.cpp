// The player's notifications, posted as its timer pass posts them.
#include "ShellTestSupport.h"
#include "NoteStrip.h"

#include "Controls.h"
#include "ManualClock.h"
#include "Practice.h"
#include "Transport.h"

#include <QComboBox>

#include <functional>

#include "DisplayNotes.h"
#include "HarpModel.h"
#include "TabLayout.h"

using namespace qorvina;
using namespace qorvina::test;

namespace {

class NotificationTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(start());
        // No paints: the displays under test change only through the notifications.
        shell::mainWindow->hide();
        harp::setNoteStripInvalidator([this] { ++invalidations; });
    }
    void TearDown() override
    {
        harp::setNoteStripInvalidator({});
        ShellTest::TearDown();
    }
    int invalidations = 0;
};

} // namespace

TEST_F(NotificationTest, PositionsShowTheBeatAndFlashTheLight)
{
    loadSongs({writeSong("beats.mid", 192, {{60, 0, 192 * 8}})});
    shell::lastStep = -1;
    struct Step {
        int32_t position;
        const char *counter;
        int light;
        int16_t lastStep;
    };
    // division 192: a sixteenth is 48 ticks; the light is on for the first of each beat.
    const Step steps[] = {
        {0, "0", 1, 0},    {47, "0", 1, 0},   {48, "0", 0, 1},   {96, "0", 0, 2},
        {191, "0", 0, 3},  {192, "1", 1, 4},  {240, "1", 0, 5},  {384, "2", 1, 8},
        {400, "2", 1, 8},  {1000, "5", 1, 20}, {1010, "5", 0, 21},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.position);
        postFromPlayer(MPN_POSITION, s.position);
        EXPECT_EQ(shell::songPosition, s.position);
        EXPECT_EQ(shell::beatCounter.text(), s.counter);
        EXPECT_EQ(shell::beatLight.check(), s.light);
        EXPECT_EQ(shell::lastStep, s.lastStep);
    }
    EXPECT_EQ(shell::mainWindow->scrollBar()->value(), 5);
}

TEST_F(NotificationTest, PositionsWhileDraggingAreIgnored)
{
    loadSongs({writeSong("drag.mid", 192, {{60, 0, 192 * 8}})});
    shell::scrollDragging = 1;
    shell::songPosition = 77;
    postFromPlayer(MPN_POSITION, 960);
    EXPECT_EQ(shell::songPosition, 77);
    EXPECT_EQ(shell::beatCounter.text(), "");
    shell::scrollDragging = 0;
}

TEST_F(NotificationTest, AThumbHeldButNotYetMovedStaysWithTheUser)
{
    // The song is 8 beats long; the thumb is pressed at beat 0 and not moved.
    loadSongs({writeSong("held.mid", 192, {{60, 0, 192 * 8}})});
    ui::ScrollBar *bar = shell::mainWindow->scrollBar();
    std::vector<std::pair<int, int>> reported;
    QObject::connect(bar, &ui::ScrollBar::scrolled,
                     [&](int code, int pos) { reported.emplace_back(code, pos); });
    bar->setSliderDown(true);
    postFromPlayer(MPN_POSITION, 192 * 3);
    // The beat is shown, but the thumb under the pointer is not moved into a drag of its own.
    EXPECT_EQ(shell::beatCounter.text(), "3");
    EXPECT_EQ(shell::songPosition, 192 * 3);
    EXPECT_EQ(shell::scrollDragging, 0);
    EXPECT_TRUE(reported.empty());
    bar->setSliderDown(false);
    shell::scrollDragging = 0;
    postFromPlayer(MPN_POSITION, 192 * 4);
    EXPECT_EQ(bar->value(), 4);
}

TEST_F(NotificationTest, ViewPagesTwoBeatsBeforeItsEnd)
{
    loadSongs({writeSong("paging.mid", 192, {{60, 0, 192 * 40}})});
    ASSERT_GT(harp::trackEventCount, 0);
    harp::tabView.viewStart = 0;
    harp::tabView.viewEnd = 192 * 10;
    const int32_t edge = harp::tabView.viewEnd - 2 * 192;
    invalidations = 0;
    postFromPlayer(MPN_POSITION, edge);
    EXPECT_EQ(invalidations, 0);
    postFromPlayer(MPN_POSITION, edge + 1); // same step: no display change, still pages
    EXPECT_EQ(invalidations, 1);
}

TEST_F(NotificationTest, SmallDivisionsNeverDivideByZero)
{
    for (int16_t division : {0, 1, 3, -5}) {
        SCOPED_TRACE(division);
        midifile::songReader.division = division;
        postFromPlayer(MPN_POSITION, 1234);
        EXPECT_EQ(shell::songPosition, 1234);
        shell::mainWindow->onHScroll(qorvina::ui::SB_LINERIGHT, 0);
        shell::mainWindow->onHScroll(qorvina::ui::SB_THUMBTRACK, 3);
        shell::mainWindow->onHScroll(qorvina::ui::SB_THUMBPOSITION, 3);
    }
}

TEST_F(NotificationTest, SoundingNoteIsDescribedAndDrawn)
{
    // Slot 0 holds: tempo, program, on 60, off 60, on 64, off 64, on 100 (off the harp), off 100.
    loadSongs({writeSong("notes.mid", 96, {{60, 0, 96}, {64, 96, 96}, {100, 192, 96}})});
    ASSERT_EQ(harp::displayNoteCount, 3);
    struct Sounding {
        int16_t event;
        int key;
        int16_t nextSearch;
    };
    std::vector<Sounding> sounding;
    for (int i = 0; i < harp::displayNoteCount; ++i)
        sounding.push_back({static_cast<int16_t>(harp::displayNotes[i].eventIndex), harp::displayNotes[i].key,
                            static_cast<int16_t>((i + 1) % 3)});
    ASSERT_EQ(sounding[2].key, 100);

    harp::noteSearchIndex = 0;
    for (const Sounding &s : sounding) {
        SCOPED_TRACE(s.key);
        postFromPlayer(MPN_NOTE, s.event);
        EXPECT_EQ(shell::noteDisplay.text().toStdString(), harp::describeNote(s.key));
        EXPECT_EQ(harp::noteSearchIndex, s.nextSearch);
    }
    EXPECT_EQ(shell::noteDisplay.text(), "Not! (E +3va)");

    // A note-off leaves the display alone; a search from outside the list starts at 0.
    postFromPlayer(MPN_NOTE, sounding[0].event + 1);
    EXPECT_EQ(shell::noteDisplay.text(), "Not! (E +3va)");
    harp::noteSearchIndex = 99;
    postFromPlayer(MPN_NOTE, sounding[1].event);
    EXPECT_EQ(shell::noteDisplay.text(), "+2 (E,Blow 2)");
    EXPECT_EQ(harp::noteSearchIndex, 2);
}

TEST_F(NotificationTest, NotesReachTheHarpLayoutOnlyWhileItListens)
{
    loadSongs({writeSong("layout.mid", 96, {{60, 0, 96}})});
    const int16_t on = static_cast<int16_t>(harp::displayNotes[0].eventIndex);
    postFromPlayer(MPN_NOTE, on); // no dialog: nothing to reach

    std::vector<std::string> calls;
    shell::setHarpLayoutHooks({[&](int hole, int technique, const char *tab, bool pressed) {
                                   calls.push_back(std::to_string(hole) + "/" + std::to_string(technique) +
                                                   "/" + tab + (pressed ? "/on" : "/off"));
                               },
                               [&] { calls.push_back("release"); }});
    postFromPlayer(MPN_NOTE, on);
    postFromPlayer(MPN_NOTE, on + 1);
    shell::clearPositionDisplays();
    shell::setHarpLayoutHooks({});
    EXPECT_EQ(calls, (std::vector<std::string>{"0/1/+1/on", "0/1/+1/off", "release"}));
}

TEST_F(NotificationTest, EndOfSongAdvancesThroughThePlayList)
{
    const std::string a = writeSong("end-a.mid", 96, {{60, 0, 96}});
    const std::string b = writeSong("end-b.mid", 96, {{62, 0, 96}});
    const std::string c = writeSong("end-c.mid", 96, {{64, 0, 96}});
    struct Case {
        std::vector<std::string> list;
        int loadedBefore; // entries loaded before the end arrives (1 = the first)
        int16_t loop;
        int16_t currentAfter;
        bool plays;
    };
    const Case cases[] = {
        {{a}, 1, 0, 1, false},       // the only song ends: nothing more
        {{a}, 1, 1, 1, true},        // with Loop: rewound and played again
        {{a, b, c}, 1, 0, 2, true},  // the next entry is loaded and played
        {{a, b, c}, 3, 0, 3, false}, // the last one ends without Loop
        {{a, b, c}, 3, 1, 1, true},  // with Loop: back to the first
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(std::to_string(k.list.size()) + " entries, loop " + std::to_string(k.loop));
        loadSongs(k.list);
        for (int i = 1; i < k.loadedBefore; ++i)
            shell::loadNextSong();
        shell::loopPlayList = k.loop;
        shell::songPosition = 50;
        postFromPlayer(MPN_END, 96);
        EXPECT_EQ(shell::PlayListCurrent(), k.currentAfter);
        EXPECT_EQ(MIDIISPLAYING(), k.plays ? 1 : 0);
        if (k.plays) {
            EXPECT_EQ(shell::songPosition, 0);
        }
        shell::Stop();
    }
}

TEST_F(NotificationTest, TempoChangesRefreshTheDisplays)
{
    postFromPlayer(MPN_TEMPO, 600000);
    EXPECT_EQ(shell::songTempo(), 600000);
    EXPECT_EQ(shell::tempoText.text(), "Tempo: 100 bpm");
    EXPECT_EQ(shell::tempoBar.pos(), 100);
}

TEST_F(NotificationTest, PostsAfterTheWindowIsGoneAreDropped)
{
    const HWND hwnd = shell::mainWindow->hwnd();
    ShellEnvironment::app->ExitInstance(0);
    started = false;
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(PostMessage(hwnd, WM_MIDIPLAYER, MPN_POSITION, 5), 0);
}

// A song refused for its format after one that played: nothing of the old song stays on
// show, since it is no longer loaded and cannot play.
TEST_F(NotificationTest, RefusedSongLeavesNoStaleWindow)
{
    loadSongs({writeSong("good.mid", 192, {{60, 0, 192 * 8}})});
    postFromPlayer(MPN_POSITION, 192);
    ASSERT_EQ(shell::beatLight.check(), 1);
    ASSERT_EQ(shell::beatCounter.text(), "1");
    ASSERT_GT(shell::trackList.count(), 1);

    loadSongs({writeSong("smpte.mid", 0xE728, {{60, 0, 96}})});
    EXPECT_EQ(shell::mainWindow->windowTitle(), "Qorvina 0.6beta - Invalid File");
    ASSERT_EQ(shell::trackList.count(), 1);
    EXPECT_EQ(shell::trackList.text(0), "Midi File not loaded");
    EXPECT_EQ(shell::trackList.curSel(), 0);
    EXPECT_EQ(shell::beatCounter.text(), "");
    EXPECT_EQ(shell::noteDisplay.text(), "");
    EXPECT_EQ(shell::beatLight.check(), 0) << "no beat without a song";
    EXPECT_EQ(harp::displayNoteCount, 0);
}

namespace {

/// The player on the manual clock, its notifications held back in the window's queue until
/// the test delivers them, as a busy user-interface thread would hold them.
class HeldNotificationTest : public NotificationTest
{
protected:
    void SetUp() override
    {
        NotificationTest::SetUp();
        mmUseManualClock(1, 0);
        shell::setHarpLayoutHooks({[this](int hole, int, const char *tab, bool pressed) {
                                       holes.push_back(std::to_string(hole) + tab + (pressed ? " on" : " off"));
                                   },
                                   [this] { holes.push_back("release"); }});
    }
    void TearDown() override
    {
        shell::Stop();
        shell::setHarpLayoutHooks({});
        mmUseManualClock(0, 0);
        NotificationTest::TearDown();
    }
    /// Writes a format-1 song of these tracks.
    static std::string writeTracks(const std::string &name, const std::vector<qorvina::testing::TrackBuilder> &tracks)
    {
        qorvina::testing::SmfBuilder song;
        song.header(1, static_cast<int>(tracks.size()), 96);
        for (const qorvina::testing::TrackBuilder &t : tracks)
            song.track(t);
        const std::string path = tempPath(name);
        song.writeFile(path);
        return path;
    }
    std::vector<std::string> holes; // the Harp Layout's presses, releases and release-alls
};

} // namespace

TEST_F(HeldNotificationTest, NotesOfTheOldTrackAreNotReadInTheNewOne)
{
    // Track 0 sounds middle C; track 1 opens with a program change, so that its event 1
    // (the index of track 0's note-on) is a note-on of C above.
    qorvina::testing::TrackBuilder low, high;
    low.tempo(0, 500000).noteOn(0, 0, 60).noteOff(384, 0, 60).endOfTrack();
    high.program(0, 1, 22).noteOn(0, 1, 72).noteOff(192, 1, 72).endOfTrack();
    loadSongs({writeTracks("two-tracks.mid", {low, high})});
    ASSERT_EQ(shell::selectedTrack(), 0);

    shell::Play();
    mmAdvanceClock(1000); // the first pass: both note-ons sound, track 0's is posted
    QComboBox *combo = shell::mainWindow->transportBar()->m_TrackList.combo();
    combo->setCurrentIndex(1);
    emit combo->activated(1);
    ASSERT_EQ(shell::selectedTrack(), 1);
    holes.clear();
    deliverPosted();
    EXPECT_EQ(shell::noteDisplay.text(), "") << "another track's note was shown";
    EXPECT_EQ(holes, std::vector<std::string>{}) << "another track's hole was pressed";

    // What the player posts after the change is the new track's, and is shown.
    mmAdvanceClock(1100000); // past track 1's note-off at tick 192, its second beat
    deliverPosted();
    EXPECT_EQ(holes, std::vector<std::string>{"3+4 off"});
    EXPECT_GE(shell::songPosition, 192);
    EXPECT_EQ(shell::beatCounter.text(), "2");
}

TEST_F(HeldNotificationTest, TheOldSongsTempoAndEndStayWithIt)
{
    // Song A slows to 60 bpm on its second beat and ends on its third; song B has no tempo
    // event and plays at 120.
    qorvina::testing::TrackBuilder a;
    a.tempo(0, 500000).noteOn(0, 0, 60).tempo(96, 1000000).noteOff(96, 0, 60).endOfTrack();
    const std::string songA = writeTracks("slows.mid", {a});
    qorvina::testing::TrackBuilder b;
    b.noteOn(0, 0, 64).noteOff(96, 0, 64).endOfTrack();
    const std::string songB = writeTracks("steady.mid", {b});

    struct Case {
        const char *what;
        std::function<void()> change; // done while song A's posts wait
        int16_t current;              // the play list entry loaded afterwards
        bool playing;
    };
    const Case cases[] = {
        {"song B loaded", [&] { loadSongs({songB}); }, 1, false},
        {"song A started again", [] { shell::Rewind(); shell::Play(); }, 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        loadSongs({songA, songB});
        shell::Play();
        mmAdvanceClock(2000000); // through the tempo change to the end of A
        ASSERT_EQ(MIDIISPLAYING(), 0);
        c.change();
        deliverPosted();
        EXPECT_EQ(shell::songTempo(), 500000);
        EXPECT_EQ(shell::tempoText.text(), "Tempo: 120 bpm");
        EXPECT_EQ(shell::PlayListCurrent(), c.current) << "an old end of song moved the play list";
        EXPECT_EQ(MIDIISPLAYING(), c.playing ? 1 : 0);
        shell::Stop();
    }
}

// ] sets the loop's end at the nearest beat, which may be one the song has just passed; the
// window may also not have heard yet that the player passed it. A loop shown is a loop that
// plays: the song turns back to A instead of running on through the song.
TEST_F(HeldNotificationTest, ALoopEndSetWhereTheSongHasPassedItTurnsBackToTheLoopsStart)
{
    // 16 quarter notes at 120 bpm, division 96: a pass every sixteenth (24 ticks, 125 ms).
    qorvina::testing::TrackBuilder t;
    t.tempo(0, 500000);
    for (int k = 0; k < 16; ++k)
        t.noteOn(k == 0 ? 0 : 48, 0, 60 + k % 5).noteOff(48, 0, 60 + k % 5);
    const std::string song = writeTracks("loop-end.mid", {t.endOfTrack()});
    struct Case {
        const char *what;
        int32_t heard;   ///< the last position the window has taken when ] is pressed
        int32_t reached; ///< where the player stands then
        bool stopped;
    };
    // ] at 648 and at 696 both end the loop at 672, the seventh beat.
    const Case cases[] = {
        {"just after the beat", 696, 696, false},
        {"just after the beat, stopped there", 696, 696, true},
        {"before the beat that the player has just reached", 648, 672, false},
        {"before the beat that the player has just passed", 648, 696, false},
        {"before the beat, the player before it too", 648, 648, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        loadSongs({song});
        shell::practice::setLoopStartHere(false);
        ASSERT_EQ(shell::practice::pendingLoopStart(), 0);
        shell::Play();
        mmAdvanceClock((1 + 125 * c.heard / 24) * 1000);
        deliverPosted();
        ASSERT_EQ(shell::songPosition, c.heard);
        mmAdvanceClock(125 * (c.reached - c.heard) / 24 * 1000);
        if (c.stopped)
            shell::Stop();
        shell::practice::setLoopEndHere(false);
        ASSERT_EQ(shell::practice::loop(), (shell::practice::Loop{0, 672}));
        deliverPosted(); // what the player posted before the loop was set
        if (c.stopped)
            shell::Play();
        // A pass of the loop lasts 3.5 s: one return whether the song turned back to A at
        // once or reaches B within the next 50 ms.
        mmAdvanceClock(3550000);
        deliverPosted();
        EXPECT_EQ(MIDIISPLAYING(), 1);
        EXPECT_LT(shell::songPosition, 672);
        EXPECT_EQ(shell::practice::practiceBar()->m_PassText.text(), "Pass 2") << "the loop has returned once";
        shell::Stop();
        shell::practice::clearLoop();
    }
}
