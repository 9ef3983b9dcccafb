// The transport toolbar: its controls, the play mode cycle, the tempo bar and the playback
// commands.
#include <QAbstractButton>
#include "ShellTestSupport.h"
#include "SongModel.h"

#include "Controls.h"
#include "DisplayNotes.h"
#include "HarpModel.h"
#include "TabLayout.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QImage>
#include <QWindow>
#include <QToolBar>

using namespace qorvina;
using namespace qorvina::test;

namespace {

// Starts the whole program for each test with no song loaded and keeps a pointer to the transport
// toolbar. The pointer is borrowed from the main window, so it is good only while that window
// lives. Tests that need a song load it themselves after SetUp.
class TransportTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // A fatal failure in SetUp makes GoogleTest skip the test body, which is why the tests can
        // use the main window and bar without checking them again.
        ASSERT_TRUE(start());
        bar = shell::mainWindow->transportBar();
        ASSERT_NE(bar, nullptr);
    }
    // Emits the bar's signal directly instead of moving its thumb, so a test picks the exact
    // scroll code and position the program receives. The position matters for the two thumb codes;
    // the other codes are sent with 0.
    void scrollTempo(int code, int pos = 0)
    {
        auto *s = qobject_cast<ui::ScrollBar *>(bar->controlWidget(shell::bar2::TempoBar));
        ASSERT_NE(s, nullptr);
        emit s->scrolled(code, pos);
    }
    shell::Cwm_Bottomtoolbar2Dlg *bar = nullptr;
};

} // namespace

TEST_F(TransportTest, DockedAtTheBottomWithItsControls)
{
    EXPECT_EQ(shell::mainWindow->toolBarArea(bar->toolBar()), Qt::BottomToolBarArea);
    EXPECT_EQ(bar->controlIds().size(), 18u);
    EXPECT_TRUE(bar->m_Play.isValid() && bar->m_NextSong.isValid() && bar->m_HintLine.isValid());
    for (int id : {shell::bar2::Play, shell::bar2::Stop, shell::bar2::Rewind, shell::bar2::PrevSong,
                   shell::bar2::PlayList, shell::bar2::NextSong}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(bar->control<ui::CSimImageButton>(id).image().isNull());
    }
    // The bar's range is narrower than the tempo's: a song can go down to 1 bpm, where the thumb
    // stays at 10.
    EXPECT_EQ(shell::tempoBar.rangeMin(), 10);
    EXPECT_EQ(shell::tempoBar.rangeMax(), 500);
    EXPECT_EQ(shell::tempoBar.pos(), 120);
    EXPECT_EQ(shell::hintLine.widget()->font().pixelSize(), 11);
    EXPECT_EQ(bar->m_PlayMode.text(), "Playing All");
}

TEST_F(TransportTest, PlayModeCyclesAllSoloMute)
{
    // The texts begin with the mode after the first click, since the program starts in mode 0,
    // Playing All. The third click gives (2 + 1) % 3 = 0 and so returns to it.
    const char *const texts[] = {"Playing Solo", "Playing Mute", "Playing All"};
    for (int i = 0; i < 3; ++i) {
        bar->m_PlayMode.click();
        EXPECT_EQ(shell::appPlayMode, (i + 1) % 3);
        EXPECT_EQ(bar->m_PlayMode.text(), texts[i]);
    }
}

TEST_F(TransportTest, TempoBarStepsAndClamps)
{
    struct Case {
        int32_t tempo;
        int code, pos;
        int32_t after;
        const char *text;
        int barPos;
    };
    // Tempos are microseconds per quarter note, so bpm = 60000000 / tempo, and the way back drops
    // the fraction. 500000 is 120 bpm; a line step right makes it 121, and 60000000 / 121 =
    // 495867. A line moves 1 bpm and a page 10, so a page left from 5 bpm would give -5 and stops
    // at 1.
    const Case cases[] = {
        {500000, ui::SB_LINERIGHT, 0, 495867, "Tempo: 121 bpm", 121},
        {500000, ui::SB_LINELEFT, 0, 504201, "Tempo: 119 bpm", 119},
        {500000, ui::SB_PAGERIGHT, 0, 461538, "Tempo: 130 bpm", 130},
        {12000000, ui::SB_PAGELEFT, 0, 60000000, "Tempo: 1 bpm", 10},  // 5 bpm, clamped at 1
        {121212, ui::SB_PAGERIGHT, 0, 120000, "Tempo: 500 bpm", 500}, // 495 bpm, clamped at 500
        {500000, ui::SB_THUMBTRACK, 200, 300000, "Tempo: 200 bpm", 200},
        {500000, ui::SB_TOP, 0, 500000, "Tempo: 120 bpm", 120},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.tempo) + " code " + std::to_string(c.code));
        // Each case sets its own tempo, so no result carries over. The last row relies on that:
        // the thumb case before it leaves 200 bpm, and SB_TOP must show 120 again though it
        // changes no tempo.
        song::shownSong().setSongTempo(c.tempo);
        scrollTempo(c.code, c.pos);
        EXPECT_EQ(shell::songTempo(), c.after);
        EXPECT_EQ(shell::tempoText.text(), c.text);
        EXPECT_EQ(shell::tempoBar.pos(), c.barPos);
    }
    // Letting go of the thumb only rewrites the text.
    song::shownSong().setSongTempo(500000);
    // 90 bpm would be a tempo of 666666; the stored tempo must stay at 500000 while the text alone
    // follows the position.
    scrollTempo(ui::SB_THUMBPOSITION, 90);
    EXPECT_EQ(shell::songTempo(), 500000);
    EXPECT_EQ(shell::tempoText.text(), "Tempo: 90 bpm");
}

TEST_F(TransportTest, PlayStopRewind)
{
    shell::Play(); // no song: nothing
    EXPECT_EQ(MIDIISPLAYING(), 0);
    EXPECT_TRUE(sinks.boxes.empty());

    // The single note lasts 9600 ticks, long enough that the song does not run out between a Play
    // and the checks after it.
    loadSongs({writeSong("transport.mid", 96, {{60, 0, 96 * 100}})});
    // A marker text, so that the empty display below proves that Play cleared it.
    shell::noteDisplay.setText("x");
    shell::mainWindow->commandAction(res::cmd::Play)->trigger();
    EXPECT_EQ(MIDIISPLAYING(), 1);
    EXPECT_EQ(shell::noteDisplay.text(), "");
    shell::Play(); // already playing: ignored
    EXPECT_TRUE(sinks.boxes.empty());

    shell::mainWindow->commandAction(res::cmd::Stop)->trigger();
    EXPECT_EQ(MIDIISPLAYING(), 0);
    // The later check allows equality because Stop follows Play at once, and the position may not
    // have moved in between.
    const int32_t stoppedAt = shell::songPosition;
    shell::Play();
    shell::Stop();
    EXPECT_GE(shell::songPosition, stoppedAt); // resumed where it stood

    // Both values are put off zero by hand. Rewind has to reset them together, or the note search
    // would go on from a later note while the song starts at 0.
    shell::songPosition = 500;
    harp::noteSearchIndex = 2;
    shell::mainWindow->commandAction(res::cmd::Rewind)->trigger();
    EXPECT_EQ(shell::songPosition, 0);
    EXPECT_EQ(harp::noteSearchIndex, 0);
}

TEST_F(TransportTest, PlayThatThePlayerRefusesSaysSo)
{
    loadSongs({writeSong("refused.mid", 96, {{60, 0, 96}})});
    // Set after start-up, whose own device check would have fallen back to the mapper, so the
    // failure is first met by Play.
    theMidiOut.m_nDeviceId = 9; // no such device
    shell::Play();
    // Put back before the assertions, because a failing ASSERT leaves the test at once and would
    // leave the global device number at 9.
    theMidiOut.m_nDeviceId = -1;
    ASSERT_EQ(sinks.boxes.size(), 1u);
    EXPECT_EQ(sinks.boxes[0].text, "Cannot Play");
    EXPECT_EQ(sinks.boxes[0].caption, "Error");
    // The box belongs to the main window here, whereas the start-up errors have owner 0 because no
    // window exists yet.
    EXPECT_EQ(sinks.boxes[0].owner, shell::mainWindow->hwnd());
    EXPECT_EQ(MIDIISPLAYING(), 0);
}

TEST_F(TransportTest, PreviousAndNextSong)
{
    const std::string a = writeSong("step-a.mid", 96, {{60, 0, 96 * 100}});
    const std::string b = writeSong("step-b.mid", 96, {{62, 0, 96 * 100}});
    // Loading leaves the first entry current. PlayListCurrent counts from 1, so the two songs are
    // 1 and 2.
    loadSongs({a, b});

    // Previous at the first entry while playing: a beep, and the same song plays on.
    shell::Play();
    shell::PreviousSong();
    // The beep count runs on through the whole test: it must stay at 1 over the successful step
    // and reach 2 only at the end of the list.
    EXPECT_EQ(sinks.beeps, 1);
    EXPECT_EQ(shell::PlayListCurrent(), 1);
    EXPECT_EQ(MIDIISPLAYING(), 1);
    shell::Stop();

    // Next while stopped only loads.
    shell::songPosition = 300;
    shell::NextSong();
    EXPECT_EQ(shell::PlayListCurrent(), 2);
    EXPECT_EQ(shell::songPosition, 0);
    EXPECT_EQ(MIDIISPLAYING(), 0);
    EXPECT_EQ(sinks.beeps, 1);

    // Next at the last entry beeps; Previous while playing plays the new song from 0.
    shell::NextSong();
    EXPECT_EQ(sinks.beeps, 2);
    shell::Play();
    shell::PreviousSong();
    EXPECT_EQ(shell::PlayListCurrent(), 1);
    EXPECT_EQ(MIDIISPLAYING(), 1);
    EXPECT_EQ(sinks.beeps, 2);
}

TEST_F(TransportTest, ChoosingATrackShowsItsNotes)
{
    // Format 1: a tempo track, a melody of two notes and an accompaniment of one.
    qorvina::testing::TrackBuilder tempo, melody, bass;
    tempo.tempo(0, 500000).endOfTrack();
    // The first argument is the ticks since the previous event, so the two notes of 96 ticks end
    // at 192, together with the one bass note.
    melody.noteOn(0, 0, 60).noteOff(96, 0, 60).noteOn(0, 0, 62).noteOff(96, 0, 62).endOfTrack();
    bass.noteOn(0, 1, 48).noteOff(192, 1, 48).endOfTrack();
    qorvina::testing::SmfBuilder song;
    song.header(1, 3, 96).track(tempo).track(melody).track(bass);
    const std::string path = tempPath("tracks.mid");
    ASSERT_TRUE(song.writeFile(path));
    loadSongs({path});
    ASSERT_EQ(shell::trackList.count(), 16);

    auto *combo = bar->m_TrackList.combo();
    // Qt emits activated only for a user's choice, not for setCurrentIndex, so the test emits it
    // itself. Track 2 is taken first because a load can already have selected track 1, and
    // choosing that would change nothing.
    combo->setCurrentIndex(2);
    emit combo->activated(2);
    EXPECT_EQ(shell::selectedTrack(), 2);
    EXPECT_EQ(harp::displayNoteCount, 1);
    // -1 means that no note is selected; an index kept from the previous track could point past
    // the end of a shorter one.
    EXPECT_EQ(harp::tabView.selectedNote, -1);
    combo->setCurrentIndex(1);
    emit combo->activated(1);
    EXPECT_EQ(shell::selectedTrack(), 1);
    EXPECT_EQ(harp::displayNoteCount, 2);
}

// What a load shows in the window: the title, the track list and its selection, the scroll
// range, and the displays of the old song cleared.
TEST_F(TransportTest, LoadingShowsTheSongInTheWindow)
{
    qorvina::testing::TrackBuilder tempo, melody;
    tempo.name(0, "Tempo").tempo(0, 500000).endOfTrack();
    // The byte FC is ü in Latin-1 but is not valid UTF-8 on its own, so the expected caption below
    // holds only if the name is converted as Latin-1 text.
    melody.name(0, "F\xfcr Elise").noteOn(0, 0, 60).noteOff(1920, 0, 60).endOfTrack();
    qorvina::testing::SmfBuilder song;
    song.header(1, 2, 480).track(tempo).track(melody);
    const std::string path = tempPath("My [*] Song.MID");
    ASSERT_TRUE(song.writeFile(path));

    // Leftovers of an earlier song, planted so that the empty texts and the zero position below
    // can only come from the load.
    shell::beatCounter.setText(QStringLiteral("12"));
    shell::noteDisplay.setText(QStringLiteral("+4 (C,Blow 4)"));
    shell::songPosition = 700;
    loadSongs({path});
    // The title is read from the QWindow because QWidget::windowTitle returns the text before Qt
    // handles its [*] placeholder. The name is shown in lower case and without its extension.
    EXPECT_EQ(shell::mainWindow->windowHandle()->title(), "Qorvina 0.6beta - my [*] song")
        << "a [*] of the file name is no modified mark";
    ASSERT_EQ(shell::trackList.count(), 16);
    EXPECT_EQ(shell::trackList.text(0), "Channel  0: On (Tempo)");
    EXPECT_EQ(shell::trackList.text(1), QString::fromUtf8("Channel  1: On (F\u00fcr Elise)"));
    EXPECT_EQ(shell::trackList.text(2), "Channel  2: Off");
    EXPECT_EQ(shell::trackList.curSel(), 1);
    EXPECT_EQ(shell::mainWindow->scrollBar()->minimum(), 0);
    EXPECT_EQ(shell::mainWindow->scrollBar()->maximum(), 5);
    EXPECT_EQ(shell::mainWindow->scrollBar()->value(), 0);
    EXPECT_EQ(shell::beatCounter.text(), "");
    EXPECT_EQ(shell::noteDisplay.text(), "");
    EXPECT_EQ(shell::songPosition, 0);

    // A file that cannot be read leaves one item, selected.
    loadSongs({tempPath("no-such-song.mid")});
    EXPECT_EQ(shell::mainWindow->windowHandle()->title(), "Qorvina 0.6beta - Invalid File");
    ASSERT_EQ(shell::trackList.count(), 1);
    EXPECT_EQ(shell::trackList.text(0), "Midi File not loaded");
    EXPECT_EQ(shell::trackList.curSel(), 0);
}

TEST_F(TransportTest, HarpKeyCaptionFollowsKeyAndOctave)
{
    struct Case {
        int16_t key, octave;
        const char *caption;
    };
    // The key counts semitones up from G, so 0 is G, 5 is C and 11 is F#. Octave 5 is the neutral
    // one and the caption shows the difference: 4 gives -1 and 7 gives +2.
    for (const Case c : {Case{5, 5, "C Harp (+0va)"}, Case{0, 4, "G Harp (-1va)"}, Case{11, 7, "F# Harp (+2va)"}}) {
        harp::harpKey = c.key;
        harp::harpOctave = c.octave;
        shell::refreshHarpKeyCaption();
        EXPECT_EQ(shell::harpKeyButton.text(), c.caption);
    }
    // Another tuning's name goes on a second line, in a face that holds both lines whole.
    QAbstractButton *button = shell::harpKeyButton.button();
    // Copied before any other tuning is shown, to prove at the end that a smaller face used for
    // two lines is not kept for one.
    const QFont face = button->font();
    for (int tuning = 1; tuning < harp::tuningCount(); ++tuning) {
        SCOPED_TRACE(harp::tuningAt(tuning).name);
        harp::harpTuning = static_cast<int16_t>(tuning);
        shell::refreshHarpKeyCaption();
        // Key 11 and octave 7 still stand from the last case above, which fixes the first line for
        // every tuning.
        EXPECT_EQ(shell::harpKeyButton.text(), QStringLiteral("F# Harp (+2va)\n") + QString::fromStdString(harp::tuningAt(tuning).name));
        // Measured anew for each tuning, since the refresh may have changed the button's font.
        const QFontMetrics fm(button->font());
        for (const QString &line : shell::harpKeyButton.text().split(QLatin1Char('\n')))
            EXPECT_LE(fm.horizontalAdvance(line), button->width() - 6) << line.toStdString();
        EXPECT_LE(2 * fm.lineSpacing(), button->height() - 2);
    }
    harp::harpTuning = harp::Richter;
    shell::refreshHarpKeyCaption();
    EXPECT_EQ(button->font(), face) << "one line in the button's own face";
}

TEST_F(TransportTest, ClickInTheViewWhilePlayingOnlyBeeps)
{
    loadSongs({writeSong("click.mid", 96, {{60, 0, 96 * 100}})});
    shell::Play();
    shell::mainWindow->onLeftButtonDown(QPoint(5, 100));
    EXPECT_EQ(sinks.beeps, 1);
    shell::Stop();
    harp::tabView.selectedNote = -1;
    shell::mainWindow->onLeftButtonDown(QPoint(1, 1)); // stopped: a miss beeps once more
    EXPECT_EQ(sinks.beeps, 2);
}

// Controls that show their state: the opened track list holds a 30-character name whole, and
// the thumbs of the view's and the tempo's scroll bars stand plainly off their grooves.
TEST_F(TransportTest, TrackListAndScrollThumbsShowTheirState)
{
    const std::string name(30, 'W'); // the widest letters, a name at the full length kept
    qorvina::testing::TrackBuilder t;
    t.name(0, name);
    // Sixty-four notes of 96 ticks make the song long enough to give the view's scroll bar a
    // range, which the thumb comparison needs.
    for (int i = 0; i < 64; ++i)
        t.noteOn(0, 0, 60 + i % 12).noteOff(96, 0, 60 + i % 12);
    const std::string path = tempPath("wide-name.mid");
    ASSERT_TRUE(qorvina::testing::SmfBuilder()
                    .header(1, 2, 96)
                    .track(qorvina::testing::TrackBuilder().tempo(0, 500000).endOfTrack())
                    .track(t.endOfTrack())
                    .writeFile(path));
    loadSongs({path});

    QComboBox *combo = shell::trackList.combo();
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->itemText(1).toStdString(), "Channel  1: On (" + name + ")");
    // The opened list is measured in its own view's font, which need not be the font of the closed
    // box.
    const QFontMetrics fm(combo->view()->font());
    for (int i = 0; i < combo->count(); ++i)
        EXPECT_GT(combo->view()->minimumWidth(), fm.horizontalAdvance(combo->itemText(i))) << i;

    // The weights add up to 1000, so the result stays between 0 and 255: pure red gives 299 * 255
    // / 1000 = 76.
    auto luminance = [](QColor c) { return (299 * c.red() + 587 * c.green() + 114 * c.blue()) / 1000; };
    for (ui::ScrollBar *scroll : {shell::mainWindow->scrollBar(),
                                  qobject_cast<ui::ScrollBar *>(bar->controlWidget(shell::bar2::TempoBar))}) {
        ASSERT_NE(scroll, nullptr);
        SCOPED_TRACE(scroll->orientation());
        ASSERT_GT(scroll->maximum(), scroll->minimum());
        // At its minimum the thumb lies at the left, leaving the right end of the groove free for
        // the sample.
        scroll->setValue(scroll->minimum());
        const QImage image = scroll->grab().toImage();
        const QRect thumb = scroll->thumbRect();
        ASSERT_TRUE(thumb.isValid());
        // A thumb that passes ends left of width - 28, so the groove sample at width - 24 is more
        // than 4 pixels clear of it. The rectangle is used on the image unscaled, which needs a
        // device pixel ratio of 1.
        ASSERT_LT(thumb.right() + 8, image.width() - 20) << "the thumb leaves groove to compare";
        const QColor inThumb = image.pixelColor(thumb.center());
        const QPoint groovePoint(image.width() - 24, image.height() / 2);
        ASSERT_FALSE(thumb.contains(groovePoint));
        const QColor groove = image.pixelColor(groovePoint);
        // The difference is signed, so the thumb must be the darker one: 140 on a groove of 200
        // just passes, and a thumb lighter than its groove fails.
        EXPECT_GE(luminance(groove) - luminance(inThumb), 60)
            << "thumb " << luminance(inThumb) << " on groove " << luminance(groove);
    }
}
