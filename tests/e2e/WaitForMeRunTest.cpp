// End to end: the real qorvina with Wait for Me remembered on, a recording of the player as
// its listening input (QORVINA_LISTEN_WAV) and the capture device as its output. The
// recording sounds the song's second note a second and a half late: the program plays that
// note only once the recording has sounded it, and the notes after it follow at the song's
// own distance from there.
#include "QorvinaRun.h"
#include "SmfBuilder.h"
#include "SineTake.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace qorvina::test;
using qorvina::testing::SmfBuilder;
using qorvina::testing::TrackBuilder;

/// The capture's note-ons with a velocity: the key and the microseconds of the line.
struct TimedNote {
    int key;
    long long micros;
};

std::vector<TimedNote> timedNotes(const QByteArray &capture)
{
    std::vector<TimedNote> out;
    for (const QByteArray &line : capture.split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() != 5 || parts[1] != "msg")
            continue;
        if ((parts[2].toInt(nullptr, 16) & 0xF0) == 0x90 && parts[4].toInt(nullptr, 16) > 0)
            out.push_back({parts[3].toInt(nullptr, 16), parts[0].toLongLong()});
    }
    return out;
}

long long openedAt(const QByteArray &capture)
{
    for (const QByteArray &line : capture.split('\n'))
        if (const QList<QByteArray> parts = line.split(' '); parts.size() >= 2 && parts[1] == "open")
            return parts[0].toLongLong();
    return -1;
}


} // namespace

TEST(WaitForMeRun, TheLateNoteIsPlayedOnlyAfterTheRecordingSoundedIt)
{
    QTemporaryDir dir;
    // 120 BPM at division 96: 60 at 0 ms, 62 at 500 ms, 64 at 750 ms, 300 ms long; the shown
    // track is the song's only one.
    const QString song = dir.path() + "/late.mid";
    TrackBuilder t;
    t.tempo(0, 500000).program(0, 0, 22);
    t.noteOn(0, 0, 60).noteOff(58, 0, 60);
    t.noteOn(38, 0, 62).noteOff(40, 0, 62);
    t.noteOn(8, 0, 64).noteOff(58, 0, 64);
    t.endOfTrack();
    SmfBuilder smf;
    smf.header(0, 1, 96).track(t);
    ASSERT_TRUE(smf.writeFile(song.toStdString()));
    // The player: on time, then 62 at 2000 ms (a second and a half late), 64 250 ms after it.
    const std::string take = (dir.path() + "/take.wav").toStdString();
    ASSERT_TRUE(qorvina::testing::writeSineTake(take, {{60, 0}, {62, 2000}, {64, 2250}}, 4));

    QorvinaRun qorvina(dir.path());
    ASSERT_TRUE(writeAll(qorvina.settingsPath(), "[Practice]\nWaitForMe=1\n"));
    QProcessEnvironment env = qorvina.process.processEnvironment();
    env.insert("QORVINA_LISTEN_WAV", QString::fromStdString(take));
    qorvina.process.setProcessEnvironment(env);
    ASSERT_TRUE(qorvina.start({song}));
    EXPECT_TRUE(qorvina.waitForCapture([](const QByteArray &c) { return timedNotes(c).size() >= 3; }))
        << "the song does not play through";
    ASSERT_TRUE(qorvina.terminate());

    const QByteArray capture = qorvina.capture();
    const std::vector<TimedNote> notes = timedNotes(capture);
    ASSERT_EQ(notes.size(), 3u) << capture.toStdString();
    EXPECT_EQ(notes[0].key, 60);
    EXPECT_EQ(notes[1].key, 62);
    EXPECT_EQ(notes[2].key, 64);
    const long long open = openedAt(capture);
    ASSERT_GE(open, 0);
    // The recording plays from the song's start, so it sounds 62 2000 ms after the device
    // opened at the earliest: the song, which reached 62 at 500 ms, waited for it.
    EXPECT_GE(notes[1].micros - open, 2000 * 1000) << "played before it was heard";
    EXPECT_LT(notes[1].micros - open, 3500 * 1000) << "not played soon after it was heard";
    // 64 is held too, and heard at 2250 ms: never before.
    EXPECT_GE(notes[2].micros - open, 2250 * 1000);
    EXPECT_TRUE(readAll(qorvina.settingsPath()).contains("WaitForMe=1")) << "still remembered";
}
