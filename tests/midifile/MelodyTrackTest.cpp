// The melody heuristic on small built songs: names that mark a melody part, a bass against a
// tune, drums on channel 10, a chordal piano against a single line, and the tie-break.
#include "MelodyTrack.h"
#include "SmfBuilder.h"
#include "SongLoader.h"
#include "zentrax.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>
#include <vector>

using namespace qorvina::midifile;
using namespace qorvina::testing;
namespace fs = std::filesystem;

namespace {

struct Part {
    const char *name;
    int channel;
    std::vector<std::vector<int>> steps; // the keys that start together, one step a beat
};

std::vector<std::vector<int>> line(int first, int count, int spread = 5)
{
    std::vector<std::vector<int>> s;
    for (int i = 0; i < count; ++i)
        s.push_back({first + i % spread});
    return s;
}

std::vector<std::vector<int>> chords(std::vector<int> chord, int count)
{
    return std::vector<std::vector<int>>(static_cast<std::size_t>(count), chord);
}

class MelodyTrackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = (fs::temp_directory_path() /
                ("qorvina-melody-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".mid"))
                   .string();
    }
    void TearDown() override
    {
        MIDIFREEMEMORY();
        fs::remove(path);
    }

    // A format-1 song: a tempo track, then one track per part.
    MelodyPick pick(const std::vector<Part> &parts)
    {
        SmfBuilder song;
        song.header(1, static_cast<int>(parts.size()) + 1, 96)
            .track(TrackBuilder().tempo(0, 500000).endOfTrack());
        for (const Part &p : parts) {
            TrackBuilder t;
            t.name(0, p.name);
            for (const std::vector<int> &step : p.steps) {
                for (int key : step)
                    t.noteOn(0, p.channel, key);
                for (std::size_t k = 0; k < step.size(); ++k)
                    t.noteOff(k == 0 ? 96 : 0, p.channel, step[k]);
            }
            song.track(t.endOfTrack());
        }
        EXPECT_TRUE(song.writeFile(path));
        EXPECT_EQ(LoadMidiFile(path), 0);
        return pickMelodyTrack(trackLabels, 60, 96); // a C harp in octave 5
    }

    std::string path;
};

} // namespace

TEST(MelodyNames, WordsThatMarkATune)
{
    for (const char *yes : {"Melody", "MELODIE", "Lead Vocal", "lead", "Voice", "Vox", "SAX solo",
                            "Alto Saxophone", "Tin Whistle", "Harmonica", "Flute 2", "Main Theme",
                            "Singer", "(solo)"})
        EXPECT_TRUE(melodyName(yes)) << yes;
    for (const char *no : {"", "Bass", "Piano", "Drums", "Plead", "Isolo", "Strings", "?", "Track 1"})
        EXPECT_FALSE(melodyName(no)) << no;
}

TEST_F(MelodyTrackTest, PicksByNameThenBySingleLineOnTheHarp)
{
    struct Case {
        const char *what;
        std::vector<Part> parts;
        int slot;
        MelodyReason reason;
    };
    const std::vector<Case> cases = {
        {"a part named like a melody wins, even below the harp",
         {{"Piano", 0, chords({60, 64, 67}, 8)}, {"Lead Vocal", 1, line(48, 8)}},
         2, MelodyReason::Named},
        {"of two named parts, the one with more notes on the harp",
         {{"Voice", 0, line(40, 8)}, {"Flute", 1, line(72, 8)}, {"Bass", 2, line(30, 8)}},
         2, MelodyReason::Named},
        {"a bass below the harp and a tune on it",
         {{"Track 1", 0, line(36, 16)}, {"Track 2", 1, line(72, 8)}},
         2, MelodyReason::Line},
        {"drums on channel 10 never count, even with their keys on the harp or a melody name",
         {{"Drum Solo", 9, line(60, 32, 12)}, {"Track 2", 0, line(67, 8)}},
         2, MelodyReason::Line},
        {"a chordal piano against a single line",
         {{"Keys", 0, chords({60, 64, 67}, 16)}, {"Line", 1, line(72, 8)}},
         2, MelodyReason::Line},
        {"equal notes on the harp: the higher median pitch",
         {{"Low", 0, line(62, 8)}, {"High", 1, line(84, 8)}, {"Middle", 2, line(74, 8)}},
         2, MelodyReason::Line},
        {"a line that is mostly alone: one chord in eight steps still counts",
         {{"Pad", 0, chords({60, 64, 67, 72}, 8)},
          {"Right", 1, [] { auto s = line(72, 8); s[3] = {72, 76}; return s; }()}},
         2, MelodyReason::Line},
        {"nothing on the harp and no name: the load's own choice stands",
         {{"Bass", 0, line(30, 8)}, {"Piano LH", 1, chords({40, 44, 47}, 8)}},
         -1, MelodyReason::None},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const MelodyPick p = pick(c.parts);
        EXPECT_EQ(p.slot, c.slot);
        EXPECT_EQ(p.reason, c.reason);
    }
}

// The harp's range is the one asked for: a G harp (55-91) reaches a tune that a C harp read an
// octave higher does not.
TEST_F(MelodyTrackTest, TheRangeIsTheChosenHarps)
{
    pick({{"Track 1", 0, line(56, 8)}, {"Track 2", 1, line(80, 4)}});
    EXPECT_EQ(pickMelodyTrack(trackLabels, 55, 91).slot, 1);
    EXPECT_EQ(pickMelodyTrack(trackLabels, 72, 108).slot, 2);
}
