// End to end: a termination signal ends the real qorvina through its ordered shutdown
// whenever it comes: while a message box of start-up is up (the load of the song on the
// command line), and while a box is up in the main loop. Nothing keeps playing without a
// window, the device is closed last, and the settings are written as usual.
#include "SmfBuilder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <string>

namespace {

using qorvina::testing::SmfBuilder;
using qorvina::testing::TrackBuilder;

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

/// The capture's words, one a line ("open", "msg", "reset", "close").
QList<QByteArray> words(const QByteArray &capture)
{
    QList<QByteArray> out;
    for (const QByteArray &line : capture.split('\n'))
        if (const QList<QByteArray> parts = line.split(' '); parts.size() >= 2)
            out.push_back(parts[1]);
    return out;
}

int noteOns(const QByteArray &capture)
{
    int n = 0;
    for (const QByteArray &line : capture.split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 5 && parts[1] == "msg" && parts[2].startsWith('9') && parts[4] != "00")
            ++n;
    }
    return n;
}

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

/// Waits until the capture holds `count` lines with `word`, or the program ends.
bool waitForWord(QProcess &p, const QString &capture, const QByteArray &word, int count)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 20000 && p.state() == QProcess::Running) {
        if (words(readAll(capture)).count(word) >= count)
            return true;
        QThread::msleep(20);
    }
    return false;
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
        const QString capture = dir.path() + "/capture.txt";
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QORVINA_MIDI_CAPTURE", capture);
        env.insert("XDG_CONFIG_HOME", dir.path() + "/config");
        env.insert("XDG_DATA_HOME", dir.path() + "/data");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        QProcess qorvina;
        qorvina.setProcessEnvironment(env);
        qorvina.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        qorvina.start(QORVINA_BINARY, arguments);
        ASSERT_TRUE(qorvina.waitForStarted(10000));

        ASSERT_TRUE(waitForWord(qorvina, capture, c.waitFor, c.waitCount)) << readAll(capture).toStdString();
        QThread::msleep(300); // the box comes up; the signal is taken whether it is up or not
        qorvina.terminate();  // one SIGTERM, as a logout sends
        const bool ended = qorvina.waitForFinished(10000);
        if (!ended) {
            qorvina.kill();
            qorvina.waitForFinished(5000);
            ADD_FAILURE() << "still running after the signal";
            continue;
        }
        EXPECT_EQ(qorvina.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(qorvina.exitCode(), 0);

        const QByteArray text = readAll(capture);
        ASSERT_FALSE(words(text).isEmpty());
        EXPECT_EQ(words(text).back(), "close") << text.toStdString();
        if (!c.notesAllowed) {
            EXPECT_EQ(noteOns(text), 0) << "a song played after the signal:\n" << text.toStdString();
        }
        EXPECT_TRUE(readAll(dir.path() + "/config/qorvina/QORVINA.INI").contains("MidiOutDevice=-1"));
    }
}
