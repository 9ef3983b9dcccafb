// End to end: the real qorvina with a damaged settings file of its own starts, plays the
// song on its command line on the MIDI mapper, and leaves a repaired setting behind.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <string>

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(BadSettings, TheProgramStartsPlaysAndRepairsTheFile)
{
    struct Case {
        const char *what;
        QByteArray content;
    };
    const Case cases[] = {
        {"binary garbage", QByteArray("\x00\xff\xfe[MidiSetup\x00]\x80\n\x01MidiOutDevice=\xff", 34)},
        {"not a number", "[MidiSetup]\nMidiOutDevice=default\n"},
        {"wraps to another device in 16 bits", "[MidiSetup]\nMidiOutDevice=65536\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString ini = dir.path() + "/config/qorvina/QORVINA.INI";
        ASSERT_TRUE(QDir().mkpath(dir.path() + "/config/qorvina"));
        {
            QFile f(ini);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.content);
        }
        const QString capture = dir.path() + "/capture.txt";
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QORVINA_MIDI_CAPTURE", capture);
        env.insert("XDG_CONFIG_HOME", dir.path() + "/config");
        env.insert("XDG_DATA_HOME", dir.path() + "/data");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        QProcess qorvina;
        qorvina.setProcessEnvironment(env);
        qorvina.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        qorvina.start(QORVINA_BINARY, {QORVINA_EXAMPLES "/oh-susanna.mid"});
        ASSERT_TRUE(qorvina.waitForStarted(10000));

        // Playing: a note-on reaches the device (no message box stopped the start).
        QElapsedTimer clock;
        clock.start();
        while (!readAll(capture).contains(" msg 9") && clock.elapsed() < 10000 &&
               qorvina.state() == QProcess::Running)
            QThread::msleep(20);
        EXPECT_TRUE(readAll(capture).contains(" msg 9")) << "no note was played";
        qorvina.terminate();
        ASSERT_TRUE(qorvina.waitForFinished(10000));
        EXPECT_EQ(qorvina.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(qorvina.exitCode(), 0);

        EXPECT_TRUE(readAll(ini).contains("[MidiSetup]\nMidiOutDevice=-1\n")) << readAll(ini).toStdString();
    }
}
