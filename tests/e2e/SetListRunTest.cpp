// End to end: the real qorvina opens a set list named on its command line and plays its
// first song with the settings that song is remembered by (the per-song memory, keyed by
// the song's content) or that the list gives it. The transpose shows in the notes the
// capture device receives; the harp in effect shows in what the program remembers of the
// song when it ends.
#include "QorvinaRun.h"
#include "SmfBuilder.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace qorvina::test;
using qorvina::testing::SmfBuilder;
using qorvina::testing::TrackBuilder;

/// The keys of the note-ons the capture received, in order.
std::vector<int> playedKeys(const QByteArray &capture)
{
    std::vector<int> keys;
    for (const PlayedNote &n : playedNotes(capture))
        keys.push_back(n.key);
    return keys;
}

} // namespace

TEST(SetListRun, CommandLineSetListPlaysItsFirstSongWithItsSettings)
{
    struct Case {
        const char *what;
        QByteArray entrySettings; // the list's line before the song, or none
        QByteArray remembered;    // what the memory holds for the song
        int shift;                // semitones the notes sound shifted by
        QByteArray rememberedAfter;
    };
    const Case cases[] = {
        {"the memory's settings", "", "key=G;transpose=-2", -2, "key=G;transpose=-2"},
        {"the list's settings before the memory's", "#QORVINA:key=A;transpose=3\n", "key=G;transpose=-2", 3,
         "key=A;transpose=3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString song = dir.path() + "/songs/first song.mid";
        QDir().mkpath(dir.path() + "/songs");
        TrackBuilder t;
        t.tempo(0, 500000).program(0, 0, 22);
        for (int i = 0; i < 40; ++i)
            t.noteOn(0, 0, 60 + i % 12).noteOff(24, 0, 60 + i % 12);
        t.endOfTrack();
        SmfBuilder smf;
        smf.header(0, 1, 96).track(t);
        ASSERT_TRUE(smf.writeFile(song.toStdString()));
        const QByteArray hash =
            QCryptographicHash::hash(readAll(song), QCryptographicHash::Sha256).toHex();

        QorvinaRun qorvina(dir.path());
        const QString memory = qorvina.songMemoryPath();
        ASSERT_TRUE(writeAll(memory, "[Songs]\n" + hash + "=" + c.remembered + "\n"));
        const QString list = dir.path() + "/gig.m3u";
        ASSERT_TRUE(writeAll(list, "#EXTM3U\n#EXTINF:-1,First song\n" + c.entrySettings + "songs/first song.mid\n"));

        ASSERT_TRUE(qorvina.start({list}));
        EXPECT_TRUE(qorvina.waitForCapture([](const QByteArray &capture) { return playedNotes(capture).size() >= 6; }))
            << "the first song does not play";
        ASSERT_TRUE(qorvina.terminate());
        EXPECT_EQ(qorvina.process.exitCode(), 0);

        const std::vector<int> keys = playedKeys(qorvina.capture());
        ASSERT_GE(keys.size(), 6u);
        for (std::size_t i = 0; i < keys.size(); ++i)
            EXPECT_EQ(keys[i], 60 + static_cast<int>(i % 12) + c.shift) << "note " << i;
        // Left at the end of the run, the song is remembered with the harp that was in effect.
        EXPECT_EQ(readAll(memory).split('\n').contains(hash + "=" + c.rememberedAfter), true)
            << readAll(memory).toStdString();
        // The list itself is not rewritten.
        EXPECT_TRUE(readAll(list).startsWith("#EXTM3U\n#EXTINF:-1,First song\n"));
        EXPECT_NE(readAll(qorvina.settingsPath()).indexOf("gig.m3u"), -1)
            << "the set list is a recent file";
    }
}
