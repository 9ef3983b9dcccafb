// The program under a few thousand random commands while songs play: the transport, seeking,
// the play list, the track list, the play mode, the tempo, the harp key and octave, Show
// Notes and the dialogs (those that refuse while playing, and the others). The program is the
// real one (application object, main window, toolbars, dialogs, player library with its timer
// thread) on the capture device; only main() is the test's. Afterwards it must still play,
// and no note it turned on may be left sounding.
#include "ShellTestSupport.h"

#include "Controls.h"
#include "HarpLayoutDlg.h"
#include "HarpModel.h"

#include <QAbstractSlider>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <map>
#include <random>
#include <set>
#include <thread>

using namespace qorvina;
using namespace qorvina::test;
namespace cmd = qorvina::res::cmd;

namespace {

// A format-1 song of three tracks with many short notes: the melody, an accompaniment and
// a bass, each note on its own and some overlapping on one key. Fast, so that the player's
// passes have much to send between the commands.
std::string writeBusySong(const std::string &name, int transpose)
{
    qorvina::testing::TrackBuilder tempo, melody, chords, bass;
    tempo.tempo(0, 250000).endOfTrack();
    melody.program(0, 0, 22);
    chords.program(0, 1, 0);
    bass.program(0, 2, 33);
    for (int i = 0; i < 600; ++i) {
        const int k = 60 + transpose + (i * 5) % 14;
        melody.noteOn(0, 0, k).noteOff(12, 0, k);
        chords.noteOn(0, 1, 52 + i % 7).noteOn(0, 1, 55 + i % 7).noteOff(10, 1, 52 + i % 7)
            .noteOff(2, 1, 55 + i % 7);
        if (i % 4 == 0)
            bass.noteOn(0, 2, 36 + i % 5).noteOn(24, 2, 36 + i % 5).noteOff(24, 2, 36 + i % 5);
        else
            bass.delta(0).raw({0xB2, 7, 100}); // keeps the three tracks equally long
    }
    melody.endOfTrack();
    chords.endOfTrack();
    bass.endOfTrack();
    qorvina::testing::SmfBuilder song;
    song.header(1, 4, 48).track(tempo).track(melody).track(chords).track(bass);
    const std::string path = tempPath(name);
    song.writeFile(path);
    return path;
}

void trigger(int command)
{
    if (QAction *a = shell::mainWindow->commandAction(command))
        a->trigger();
}

// What the capture device recorded: each line "<microseconds> <word> [bytes]".
struct CaptureCheck {
    int opens = 0, closes = 0, noteOns = 0;
    std::vector<std::string> stuck; // "channel key" of notes never turned off
};

CaptureCheck checkCapture(const std::string &text)
{
    CaptureCheck c;
    std::map<std::pair<int, int>, bool> sounding; // (channel, key) -> on
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream l(line);
        long long us = 0;
        std::string word;
        l >> us >> word;
        if (word == "open") {
            ++c.opens;
        } else if (word == "close") {
            ++c.closes;
        } else if (word == "reset") {
            sounding.clear(); // every note of the device off
        } else if (word == "msg") {
            unsigned status = 0, d1 = 0, d2 = 0;
            l >> std::hex >> status >> d1 >> d2;
            const int ch = static_cast<int>(status & 0x0F);
            const unsigned type = status & 0xF0;
            if (type == 0x90 && d2 > 0) {
                sounding[{ch, static_cast<int>(d1)}] = true;
                ++c.noteOns;
            } else if (type == 0x80 || type == 0x90) {
                sounding[{ch, static_cast<int>(d1)}] = false;
            } else if (type == 0xB0 && (d1 == 120 || d1 == 123)) {
                for (auto &[key, on] : sounding)
                    if (key.first == ch)
                        on = false;
            }
        }
    }
    for (const auto &[key, on] : sounding)
        if (on)
            c.stuck.push_back(std::to_string(key.first) + " " + std::to_string(key.second));
    return c;
}

// Lets the player's passes run and delivers what they posted to the main window.
void pump(std::mt19937 &rng)
{
    const int micros = std::uniform_int_distribution<int>(0, 3000)(rng);
    if (micros > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(micros));
    QCoreApplication::processEvents();
}

} // namespace

TEST_F(ShellTest, ThousandsOfRandomCommandsWhilePlayingLeaveNoNoteSounding)
{
    ASSERT_TRUE(start());
    const std::vector<std::string> songs{writeBusySong("stress-a.mid", 0), writeBusySong("stress-b.mid", 2),
                                         writeBusySong("stress-c.mid", -3)};
    loadSongs(songs);
    ASSERT_GT(midifile::loadedTrackCount, 0);
    shell::Play();
    ASSERT_EQ(MIDIISPLAYING(), 1);

    // Modal dialogs opened while stopped run their own loop: close each as soon as it shows,
    // as a user would who changed nothing.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget *w = QApplication::activeModalWidget())
            w->close();
    });
    closer.start(1);

    auto *bar = shell::mainWindow->transportBar();
    ASSERT_NE(bar, nullptr);
    auto *tempoBar = qobject_cast<ui::ScrollBar *>(bar->controlWidget(shell::bar2::TempoBar));
    ASSERT_NE(tempoBar, nullptr);

    const unsigned seed = 20261222;
    std::mt19937 rng(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(25);
    constexpr int kCommands = 3000;
    int done = 0, refusalsWhilePlaying = 0, refusableWhilePlaying = 0;
    std::set<std::string> boxTexts;

    for (; done < kCommands && std::chrono::steady_clock::now() < deadline; ++done) {
        const bool playing = MIDIISPLAYING() != 0;
        const std::size_t boxesBefore = sinks.boxes.size();
        const int what = pick(20);
        switch (what) {
        case 0: case 1: case 2: trigger(cmd::Play); break;
        case 3: trigger(cmd::Stop); break;
        case 4: trigger(cmd::Rewind); break;
        case 5: {
            const int codes[] = {ui::SB_LINELEFT, ui::SB_LINERIGHT, ui::SB_PAGELEFT, ui::SB_PAGERIGHT,
                                 ui::SB_THUMBTRACK, ui::SB_THUMBPOSITION, ui::SB_LEFT, ui::SB_RIGHT,
                                 ui::SB_ENDSCROLL};
            shell::mainWindow->onHScroll(codes[pick(9)], pick(200));
            break;
        }
        case 6: trigger(pick(2) ? cmd::NextSong : cmd::PrevSong); break;
        case 7: {
            QComboBox *combo = bar->m_TrackList.combo();
            if (combo->count() > 0) {
                const int i = pick(combo->count());
                combo->setCurrentIndex(i);
                emit combo->activated(i);
            }
            break;
        }
        case 8: bar->m_PlayMode.click(); break;
        case 9: {
            const int codes[] = {ui::SB_LINELEFT, ui::SB_LINERIGHT, ui::SB_PAGELEFT, ui::SB_PAGERIGHT,
                                 ui::SB_THUMBTRACK, ui::SB_THUMBPOSITION, ui::SB_ENDSCROLL};
            emit tempoBar->scrolled(codes[pick(7)], 10 + pick(491));
            break;
        }
        case 10: case 11: {
            // Key and octave, in the Harp Layout dialog (opened when it is not).
            Cwm_HarpLayoutDlg *layout = harp::harpLayoutDialog();
            if (!layout) {
                trigger(cmd::HarpLayout);
                break;
            }
            if (what == 10) {
                const int id = pick(2) ? harp::harplayout::Next5th : harp::harplayout::Prev5th;
                layout->control<ui::CSimButton>(id).button()->click();
            } else {
                QScrollBar *octave = layout->control<ui::CSimScrollBar>(harp::harplayout::OctaveBar).bar();
                octave->triggerAction(pick(2) ? QAbstractSlider::SliderSingleStepAdd
                                              : QAbstractSlider::SliderSingleStepSub);
            }
            break;
        }
        case 12: trigger(cmd::ShowNotes); break;
        case 13: trigger(cmd::Loop); break;
        case 14: case 15: {
            // The dialogs that change what the player holds refuse while it plays.
            trigger(pick(2) ? cmd::Transpose : cmd::MidiSetup);
            if (playing) {
                ++refusableWhilePlaying;
                if (sinks.boxes.size() > boxesBefore &&
                    sinks.boxes.back().text == "Please STOP playing first")
                    ++refusalsWhilePlaying;
            }
            break;
        }
        case 16: trigger(pick(2) ? cmd::Statistics : cmd::HarpLayout); break;
        case 17: trigger(cmd::PlayList); break;
        case 18: trigger(cmd::ResetMidi); break;
        default: {
            // A song that ended is started again, so that most commands meet a playing song.
            if (!MIDIISPLAYING())
                trigger(cmd::Play);
            break;
        }
        }
        for (std::size_t i = boxesBefore; i < sinks.boxes.size(); ++i)
            boxTexts.insert(sinks.boxes[i].text);
        pump(rng);
    }
    closer.stop();
    RecordProperty("commands", done);
    EXPECT_GE(done, 1000) << "too few commands in the time allowed";
    // The refusal can only be missed when the song ended in the instant between the check and
    // the command; nearly every attempt while playing must be refused.
    EXPECT_GT(refusableWhilePlaying, 20);
    EXPECT_GE(refusalsWhilePlaying, refusableWhilePlaying * 9 / 10);
    for (const std::string &t : boxTexts)
        EXPECT_TRUE(t == "Please STOP playing first" || t == "Cannot Play") << t;

    // Still responsive: the first song plays from the start and its position arrives.
    trigger(cmd::Stop);
    shell::PlayListGoTo(*shell::mainWindow, 0);
    EXPECT_EQ(shell::mainWindow->windowTitle(), loadedTitle(songs[0]));
    shell::songPosition = 0;
    trigger(cmd::Play);
    ASSERT_EQ(MIDIISPLAYING(), 1);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (shell::songPosition <= 0 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        QCoreApplication::processEvents();
    }
    EXPECT_GT(shell::songPosition, 0) << "no position arrived after the storm";
    trigger(cmd::Stop);
    EXPECT_EQ(MIDIISPLAYING(), 0);
    QCoreApplication::processEvents();

    // Every note turned on was turned off, and every open of the device was closed.
    const CaptureCheck c = checkCapture(readFile(tempPath("capture.txt")));
    EXPECT_GT(c.noteOns, 100) << "the songs hardly played";
    EXPECT_EQ(c.opens, c.closes);
    EXPECT_TRUE(c.stuck.empty()) << c.stuck.size() << " notes left sounding, first: " << c.stuck.front();
    std::printf("stress: %d commands (seed %u), %d note-ons, %d device opens, %d refusals while playing\n",
                done, seed, c.noteOns, c.opens, refusalsWhilePlaying);
}
