// End to end: a termination signal ends the real qorvina through its ordered shutdown
// whenever it comes: while a message box of start-up is up (the load of the song on the
// command line), and while a box is up in the main loop. Nothing keeps playing without a
// window, the device is closed last, and the settings are written as usual.
#include "QorvinaRun.h"
#include "SmfBuilder.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>

namespace {

using namespace qorvina::test;
using qorvina::testing::SmfBuilder;
using qorvina::testing::TrackBuilder;

/// A playable song of `seconds` at 120 bpm, one note a beat; with `strayByte` it carries a
/// system status byte no file may hold, which the loader reports in a box and then plays on.
bool writeSong(const QString &path, int seconds, bool strayByte)
{
    TrackBuilder t;
    t.tempo(0, 500000).program(0, 0, 22);
    if (strayByte)
        t.delta(0).raw({0xF4});
    for (int beat = 0; beat < seconds * 2; ++beat)
        t.noteOn(0, 0, 60 + beat % 12).noteOff(96, 0, 60 + beat % 12);
    t.endOfTrack();
    SmfBuilder song;
    song.header(0, 1, 96).track(t);
    return song.writeFile(path.toStdString());
}

} // namespace

TEST(TerminationSignal, EndsTheProgramWhateverBoxIsUp)
{
    struct Case {
        const char *what;
        QStringList songs;   // names in the test folder; "missing" is never written
        QByteArray waitFor;  // the capture word to see before the signal
        int waitCount;
        bool notesAllowed;   // whether the first song played before the box came up
    };
    const Case cases[] = {
        // Start-up: the device is test-opened and closed, then the song's box comes up.
        {"a missing file: two boxes in a row", {"missing.mid"}, "close", 1, false},
        {"a playable song with a stray byte", {"stray.mid"}, "close", 1, false},
        // The main loop: the first song plays to its end, then the next one's box is up.
        {"a box after the first song ended", {"short.mid", "missing.mid"}, "close", 2, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_TRUE(writeSong(dir.path() + "/stray.mid", 30, true));
        ASSERT_TRUE(writeSong(dir.path() + "/short.mid", 1, false));
        QStringList arguments;
        for (const QString &name : c.songs)
            arguments << dir.path() + "/" + name;
        QorvinaRun qorvina(dir.path());
        ASSERT_TRUE(qorvina.start(arguments));

        ASSERT_TRUE(qorvina.waitForCapture([&c](const QByteArray &capture) {
            return captureWords(capture).count(c.waitFor) >= c.waitCount;
        })) << qorvina.capture().toStdString();
        QThread::msleep(300); // the box comes up; the signal is taken whether it is up or not
        if (!qorvina.terminate()) {
            ADD_FAILURE() << "still running after the signal";
            continue;
        }
        EXPECT_EQ(qorvina.process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(qorvina.process.exitCode(), 0);

        const QByteArray text = qorvina.capture();
        ASSERT_FALSE(captureWords(text).isEmpty());
        EXPECT_EQ(captureWords(text).back(), "close") << text.toStdString();
        if (!c.notesAllowed) {
            EXPECT_TRUE(playedNotes(text).empty()) << "a song played after the signal:\n" << text.toStdString();
        }
        EXPECT_TRUE(readAll(qorvina.settingsPath()).contains("MidiOutDevice=-1"));
    }
}

// A file's tempo of 0 with the loop kept from the last run: the player once never got ahead
// of the clock and kept its lock for good, so the window took neither keys nor the signal.
TEST(TerminationSignal, EndsTheProgramPlayingALoopAtATempoOfZero)
{
    QTemporaryDir dir;
    TrackBuilder t;
    t.tempo(0, 0).program(0, 0, 22); // FF 51 03 00 00 00
    for (int beat = 0; beat < 8; ++beat)
        t.noteOn(beat == 0 ? 0 : 48, 0, 60 + beat).noteOff(48, 0, 60 + beat);
    SmfBuilder song;
    song.header(0, 1, 96).track(t.endOfTrack());
    ASSERT_TRUE(song.writeFile((dir.path() + "/zero.mid").toStdString()));
    QorvinaRun qorvina(dir.path());
    ASSERT_TRUE(writeAll(qorvina.settingsPath(), "[Practice]\nLoopStart=0\nLoopEnd=768\n"));
    ASSERT_TRUE(qorvina.start({dir.path() + "/zero.mid"}));

    // Eight notes a pass through the loop: several passes have played.
    ASSERT_TRUE(qorvina.waitForCapture([](const QByteArray &capture) { return playedNotes(capture).size() >= 80; }))
        << "the loop did not play";
    ASSERT_TRUE(qorvina.terminate()) << "still running after the signal";
    EXPECT_EQ(qorvina.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(qorvina.process.exitCode(), 0);
    const QByteArray text = qorvina.capture();
    ASSERT_FALSE(captureWords(text).isEmpty());
    EXPECT_EQ(captureWords(text).back(), "close");
}
