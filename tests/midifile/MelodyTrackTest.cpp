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

using Steps = std::vector<std::vector<int>>; // the keys that start together, one step a beat

struct Voice {
    int channel;
    Steps steps;
};

struct Part {
    const char *name;
    int channel;
    Steps steps;
    int program = -1;          // a program change first, when not -1
    std::vector<Voice> with{}; // other channels of the same track, step by step with it
};

Steps line(int first, int count, int spread = 5)
{
    Steps s;
    for (int i = 0; i < count; ++i)
        s.push_back({first + i % spread});
    return s;
}

Steps chords(std::vector<int> chord, int count)
{
    return Steps(static_cast<std::size_t>(count), chord);
}

// The part's track: the keys of a step, in every voice, start together and end a beat later.
TrackBuilder partTrack(const Part &p)
{
    std::vector<Voice> voices{{p.channel, p.steps}};
    voices.insert(voices.end(), p.with.begin(), p.with.end());
    std::size_t stepCount = 0;
    for (const Voice &v : voices)
        stepCount = std::max(stepCount, v.steps.size());
    TrackBuilder t;
    t.name(0, p.name);
    if (p.program >= 0)
        t.program(0, p.channel, p.program);
    for (std::size_t i = 0; i < stepCount; ++i) {
        uint32_t delta = 96;
        for (const Voice &v : voices)
            for (int key : i < v.steps.size() ? v.steps[i] : std::vector<int>{})
                t.noteOn(0, v.channel, key);
        for (const Voice &v : voices)
            for (int key : i < v.steps.size() ? v.steps[i] : std::vector<int>{}) {
                t.noteOff(delta, v.channel, key);
                delta = 0;
            }
    }
    return t;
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
        for (const Part &p : parts)
            song.track(partTrack(p).endOfTrack());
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

TEST_F(MelodyTrackTest, PicksByNameThenBySingleLineOnTheHarpThenByTheHighestLine)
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
        {"a bass line with one note on the harp is no melody line; the tune shares a track "
         "with a bass, and a chordal guitar doubles it lower",
         {{"Piano", 0, line(72, 16), -1, {{1, line(36, 16)}}},
          {"Guitar", 3, chords({55, 60, 64}, 16)},
          {"Bass", 2, [] { auto s = line(38, 16); s[5] = {61}; return s; }()}},
         1, MelodyReason::TopLine},
        {"a drum track first, then a tune that shares its track with two bass channels",
         {{"Drum Set", 9, line(60, 32, 12)},
          {"Honky-tonk Piano", 0, line(67, 16), -1, {{1, line(40, 16)}, {2, line(33, 16)}}}},
         2, MelodyReason::TopLine},
        {"of chordal tracks, the one whose top line lies in the middle of the harp",
         {{"Pad", 0, chords({60, 64, 67}, 16)}, {"Keys", 1, chords({48, 76}, 8)}},
         2, MelodyReason::TopLine},
        {"a drum program on a channel other than 10 is percussion",
         {{"Taiko", 3, line(72, 16), 116}, {"Track 9", 0, line(64, 8)}},
         2, MelodyReason::Line},
        {"even when another track sets the channel's program",
         {{"Setup", 4, {}, 118}, {"Toms", 4, line(72, 16)}, {"Track 9", 0, line(64, 8)}},
         3, MelodyReason::Line},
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
