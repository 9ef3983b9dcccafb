// End to end: the real qorvina started with an example song on its command line plays it
// to the capture device; after a few seconds a termination signal ends it through its
// ordinary shutdown.
#include "SongLoader.h"
#include "zentrax.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Note {
    int channel, key;
    bool operator==(const Note &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Note &n)
{
    return os << "ch" << n.channel << ":" << n.key;
}

/// The song's sounding notes in the order the player sends them: by time, and at the same
/// time in slot order.
std::vector<Note> songNotes(const std::string &path)
{
    EXPECT_EQ(qorvina::midifile::LoadMidiFile(path), 0);
    struct Timed {
        int32_t time;
        int slot;
        Note note;
    };
    std::vector<Timed> all;
    for (int16_t slot = 0; slot < ZX_TRACK_SLOTS; ++slot) {
        for (int16_t i = 0; i < MIDIGETTRACKLENGTH(slot); ++i) {
            TrackEvent e{};
            MIDIGETTRACKEVENT(slot, i, &e);
            if (e.status == 0x90 && e.data2 > 0)
                all.push_back({e.time, slot, {e.channel, e.data1}});
        }
    }
    std::stable_sort(all.begin(), all.end(), [](const Timed &a, const Timed &b) { return a.time < b.time; });
    std::vector<Note> notes;
    for (const Timed &t : all)
        notes.push_back(t.note);
    MIDIFREEMEMORY();
    return notes;
}

struct Capture {
    std::vector<std::string> words; // open, msg, reset, close
    std::vector<Note> notes;        // the note-ons with a velocity
};

Capture readCapture(const std::string &path)
{
    Capture c;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string time, word;
        s >> time >> word;
        c.words.push_back(word);
        unsigned status = 0, key = 0, velocity = 0;
        if (word == "msg" && (s >> std::hex >> status >> key >> velocity) && (status & 0xF0) == 0x90 &&
            velocity > 0)
            c.notes.push_back({static_cast<int>(status & 0x0F), static_cast<int>(key)});
    }
    return c;
}

} // namespace

TEST(PlaySong, CommandLineSongSoundsInOrderAndEndsCleanly)
{
    const std::string song = QORVINA_EXAMPLES "/oh-susanna.mid";
    const std::vector<Note> expected = songNotes(song);
    ASSERT_GT(expected.size(), 20u);

    QTemporaryDir dir;
    const std::string capture = (dir.path() + "/capture.txt").toStdString();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QORVINA_MIDI_CAPTURE", QString::fromStdString(capture));
    env.insert("XDG_CONFIG_HOME", dir.path() + "/config");
    env.insert("XDG_DATA_HOME", dir.path() + "/data");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess qorvina;
    qorvina.setProcessEnvironment(env);
    qorvina.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    qorvina.start(QORVINA_BINARY, {QString::fromStdString(song)});
    ASSERT_TRUE(qorvina.waitForStarted(10000));

    // Let it play for a bounded time, then ask it to end as a desktop session would.
    EXPECT_FALSE(qorvina.waitForFinished(3000)) << "qorvina ended on its own";
    qorvina.terminate();
    ASSERT_TRUE(qorvina.waitForFinished(10000));
    EXPECT_EQ(qorvina.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(qorvina.exitCode(), 0);

    const Capture got = readCapture(capture);
    ASSERT_FALSE(got.words.empty());
    // Start-up test-opens the device and closes it; playback opens it again; the ordered
    // shutdown closes it last.
    EXPECT_EQ(got.words.front(), "open");
    EXPECT_EQ(got.words.back(), "close");
    ASSERT_GE(got.notes.size(), 10u) << "too few notes in 3 seconds";
    ASSERT_LE(got.notes.size(), expected.size());
    const std::vector<Note> prefix(expected.begin(), expected.begin() + got.notes.size());
    EXPECT_EQ(got.notes, prefix);

    std::ifstream settings(dir.path().toStdString() + "/config/qorvina/QORVINA.INI");
    std::stringstream text;
    text << settings.rdbuf();
    EXPECT_NE(text.str().find("MidiOutDevice=-1"), std::string::npos) << text.str();
}
