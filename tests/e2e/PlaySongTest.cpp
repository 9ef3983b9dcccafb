// End to end: the real qorvina started with an example song on its command line plays it
// to the capture device; after a few seconds a termination signal ends it through its
// ordinary shutdown. What the song holds comes from the example generator, which wrote it,
// not from the program's own reader.
#include "QorvinaRun.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

using namespace qorvina::test;

namespace {

/// The notes of an example song in the order the player sends them: by time and, at the
/// same time, in slot order (a format-1 song's slots are its file tracks), each track's in
/// the order of its events. From the generator's list ("tick track channel key" a line).
std::vector<PlayedNote> generatedNotes(const QString &file)
{
    QProcess generator;
    generator.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    generator.start(QORVINA_MAKE_EXAMPLES, {"--notes", file});
    EXPECT_TRUE(generator.waitForFinished(10000));
    EXPECT_EQ(generator.exitCode(), 0);
    struct Timed {
        long tick;
        int track;
        PlayedNote note;
    };
    std::vector<Timed> all;
    std::istringstream lines(generator.readAllStandardOutput().toStdString());
    for (Timed t{}; lines >> t.tick >> t.track >> t.note.channel >> t.note.key;)
        all.push_back(t);
    std::stable_sort(all.begin(), all.end(), [](const Timed &a, const Timed &b) {
        return a.tick != b.tick ? a.tick < b.tick : a.track < b.track;
    });
    std::vector<PlayedNote> notes;
    for (const Timed &t : all)
        notes.push_back(t.note);
    return notes;
}

} // namespace

TEST(PlaySong, CommandLineSongSoundsInOrderAndEndsCleanly)
{
    const QString song = QORVINA_EXAMPLES "/oh-susanna.mid";
    // The song in examples/ is the one the generator writes today, byte for byte.
    QTemporaryDir written;
    ASSERT_EQ(QProcess::execute(QORVINA_MAKE_EXAMPLES, {written.path()}), 0);
    ASSERT_EQ(readAll(written.path() + "/oh-susanna.mid"), readAll(song))
        << "examples/oh-susanna.mid is not what the generator writes (make examples)";
    const std::vector<PlayedNote> expected = generatedNotes("oh-susanna.mid");
    ASSERT_GT(expected.size(), 20u);

    QTemporaryDir dir;
    QorvinaRun qorvina(dir.path());
    ASSERT_TRUE(qorvina.start({song}));

    // Let it play for a bounded time, then ask it to end as a desktop session would.
    EXPECT_FALSE(qorvina.process.waitForFinished(3000)) << "qorvina ended on its own";
    ASSERT_TRUE(qorvina.terminate());
    EXPECT_EQ(qorvina.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(qorvina.process.exitCode(), 0);

    const QByteArray capture = qorvina.capture();
    const QList<QByteArray> words = captureWords(capture);
    ASSERT_FALSE(words.empty());
    // Start-up test-opens the device and closes it; playback opens it again; the ordered
    // shutdown closes it last.
    EXPECT_EQ(words.front(), "open");
    EXPECT_EQ(words.back(), "close");
    const std::vector<PlayedNote> got = playedNotes(capture);
    ASSERT_GE(got.size(), 10u) << "too few notes in 3 seconds";
    ASSERT_LE(got.size(), expected.size());
    const std::vector<PlayedNote> prefix(expected.begin(), expected.begin() + got.size());
    EXPECT_EQ(got, prefix);

    EXPECT_TRUE(readAll(qorvina.settingsPath()).contains("MidiOutDevice=-1")) << readAll(qorvina.settingsPath()).toStdString();
}

namespace {

/// The keys of the shown track as `qorvina --tab` prints them (the fourth column of the note
/// lines), and the track's number in the track list.
std::vector<int> tabKeys(const QString &song)
{
    QProcess tab;
    tab.start(QORVINA_BINARY, {"--tab", song});
    EXPECT_TRUE(tab.waitForFinished(20000));
    std::vector<int> keys;
    for (const QByteArray &line : tab.readAllStandardOutput().split('\n'))
        if (const QList<QByteArray> fields = line.split('\t'); fields.size() == 5)
            keys.push_back(fields[2].toInt());
    return keys;
}

} // namespace

// A tune, a score and a tab open from the command line and sound, the harmonica part in
// the order of its notes, as their MIDI file would; the examples are the generator's.
TEST(PlaySong, TunesScoresAndTabsSoundThroughTheSameRoad)
{
    QTemporaryDir written;
    ASSERT_EQ(QProcess::execute(QORVINA_MAKE_EXAMPLES, {written.path()}), 0);
    for (const char *name : {"when-the-saints.txt", "ode-to-joy.musicxml", "red-river-valley.abc"}) {
        SCOPED_TRACE(name);
        const QString song = QString(QORVINA_EXAMPLES "/") + name;
        ASSERT_EQ(readAll(written.path() + "/" + name), readAll(song))
            << name << " is not what the generator writes (make examples)";
        const std::vector<int> keys = tabKeys(song);
        ASSERT_GT(keys.size(), 10u);

        QTemporaryDir dir;
        QorvinaRun qorvina(dir.path());
        ASSERT_TRUE(qorvina.start({song}));
        // The harmonica part is the first track after the tempo track: channel 0.
        auto melody = [](const QByteArray &capture) {
            std::vector<int> got;
            for (const PlayedNote &n : playedNotes(capture))
                if (n.channel == 0)
                    got.push_back(n.key);
            return got;
        };
        EXPECT_TRUE(qorvina.waitForCapture([&](const QByteArray &c) { return melody(c).size() >= 4; }));
        ASSERT_TRUE(qorvina.terminate());
        EXPECT_EQ(qorvina.process.exitCode(), 0);
        const std::vector<int> got = melody(qorvina.capture());
        ASSERT_GE(got.size(), 4u);
        ASSERT_LE(got.size(), keys.size());
        EXPECT_EQ(got, std::vector<int>(keys.begin(), keys.begin() + static_cast<long>(got.size())));
    }
}
