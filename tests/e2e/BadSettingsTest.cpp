// End to end: the real qorvina with a damaged settings file of its own starts, plays the
// song on its command line on the MIDI mapper, and leaves a repaired setting behind.
#include "QorvinaRun.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qorvina::test;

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
        QorvinaRun qorvina(dir.path());
        const QString ini = qorvina.settingsPath();
        ASSERT_TRUE(writeAll(ini, c.content));
        ASSERT_TRUE(qorvina.start({QORVINA_EXAMPLES "/oh-susanna.mid"}));

        // Playing: a note-on reaches the device (no message box stopped the start).
        EXPECT_TRUE(qorvina.waitForCapture([](const QByteArray &capture) { return !playedNotes(capture).empty(); }))
            << "no note was played";
        ASSERT_TRUE(qorvina.terminate());
        EXPECT_EQ(qorvina.process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(qorvina.process.exitCode(), 0);

        EXPECT_TRUE(readAll(ini).contains("[MidiSetup]\nMidiOutDevice=-1\n")) << readAll(ini).toStdString();
    }
}
