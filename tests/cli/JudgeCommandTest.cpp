// `--judge`: recordings of a player rendered by the synthesizer's harmonica, with deliberate
// mistakes, judged against a small song; options and files it refuses.
#include "HarpAudio.h"
#include "SmfBuilder.h"
#include "TabCommand.h"
#include "WavReader.h"
#include "zentrax.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace qorvina::shell;
using namespace qorvina::testing;
namespace fs = std::filesystem;

namespace {

class JudgeCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("qorvina-judge-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        // A settings file of the test's own: the tolerances of Listen Setup are read from it.
        const char *config = std::getenv("XDG_CONFIG_HOME");
        savedConfig = config ? std::optional<std::string>(config) : std::nullopt;
        ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    }
    void writeSettings(const std::string &text)
    {
        fs::create_directories(dir / "qorvina");
        std::ofstream(dir / "qorvina" / "QORVINA.INI") << text;
    }
    void TearDown() override
    {
        MIDIFREEMEMORY();
        fs::remove_all(dir);
        if (savedConfig)
            ::setenv("XDG_CONFIG_HOME", savedConfig->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
    }
    // 480 ticks a beat at 120 BPM (500 ms): on a C harp 4 blow, 4 draw, 5 blow and 4 draw bent a half step (+4 4 +5 4'),
    // 400 ticks each, 80 apart.
    std::string song()
    {
        TrackBuilder t;
        t.name(0, "Harp").tempo(0, 500000);
        uint32_t gap = 0;
        for (int key : kSong) {
            t.noteOn(gap, 0, key).noteOff(400, 0, key);
            gap = 80;
        }
        const std::string path = (dir / "Song.mid").string();
        EXPECT_TRUE(SmfBuilder().header(0, 1, 480).track(t.endOfTrack()).writeFile(path));
        return path;
    }
    // A longer tune for following a player: one note a beat (480 ticks, 500 ms at 120 BPM),
    // 400 ticks long, over the middle of a C harp.
    static constexpr int kTune[] = {72, 74, 76, 77, 76, 74, 72, 67, 69, 71, 72, 74, 76, 79, 77, 76,
                                    74, 72, 74, 76, 72, 67, 72, 74, 76, 77, 79, 77};
    std::string tune()
    {
        TrackBuilder t;
        t.name(0, "Harp").tempo(0, 500000);
        uint32_t gap = 0;
        for (int key : kTune) {
            t.noteOn(gap, 0, key).noteOff(400, 0, key);
            gap = 80;
        }
        const std::string path = (dir / "Tune.mid").string();
        EXPECT_TRUE(SmfBuilder().header(0, 1, 480).track(t.endOfTrack()).writeFile(path));
        return path;
    }
    std::string recording(const std::vector<qorvina::test::AudioNote> &notes, double totalMs = 3000)
    {
        const auto samples = qorvina::test::renderHarmonica(notes, totalMs);
        const auto bytes = qorvina::listen::makeWav16(samples, 48000);
        const std::string path = (dir / "take.wav").string();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    // A WAV file of silence at 48 kHz.
    std::string silence(const std::string &name, std::size_t samples)
    {
        const auto bytes = qorvina::listen::makeWav16(std::vector<float>(samples, 0.0f), 48000);
        const std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    int run(const std::vector<std::string> &args)
    {
        out.str("");
        err.str("");
        return runCommandLine("qorvina", args, out, err).value_or(-1);
    }
    static constexpr int kSong[] = {72, 74, 76, 73};   // +4, 4, +5, 4'
    fs::path dir;
    std::optional<std::string> savedConfig;
    std::ostringstream out, err;
};

TEST_F(JudgeCommandTest, RecordingWithMistakesJudgedNoteByNote)
{
    if (!qorvina::test::harpSoundFont())
        GTEST_SKIP() << "no General MIDI SoundFont";
    // Note starts at 0, 500, 1000, 1500 ms. The player: the first in time, the second on the
    // wrong hole (5 blow), the third 50 ms late, the bend a quarter tone short (4 draw bent
    // by a quarter tone only).
    const std::string wav = recording({{72, 0, 400}, {76, 500, 400}, {76, 1050, 400},
                                       {73.5, 1500, 400, 74}});
    ASSERT_EQ(run({"--judge", wav, song()}), kExitLoaded) << err.str();
    std::vector<std::string> lines;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 5u) << out.str();
    EXPECT_EQ(lines[0].rfind("0\t400\t72\t+4\tright\t", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("480\t880\t74\t4\twrong\t76\t+5\t", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("960\t1360\t76\t+5\tright\t+", 0), 0u) << lines[2];
    EXPECT_EQ(lines[3].rfind("1440\t1840\t73\t4'\twrong\t", 0), 0u) << lines[3];
    EXPECT_EQ(lines[4].rfind("2 of 4 notes, 50 %, median +", 0), 0u) << lines[4];

    // The same take with a tolerance of 0 ms still finds the late note (it sounds inside
    // the note); --key reads it on another harp.
    ASSERT_EQ(run({"--judge", wav, "--tolerance", "0", song()}), kExitLoaded);
    EXPECT_NE(out.str().find("960\t1360\t76\t+5\tright\t"), std::string::npos) << out.str();
    ASSERT_EQ(run({"--key", "G", "--judge", wav, song()}), kExitLoaded);
    EXPECT_NE(out.str().find("2 of 4 notes, 50 %"), std::string::npos) << out.str();
}

TEST_F(JudgeCommandTest, TheTolerancesOfListenSetupAreItsDefaults)
{
    if (!qorvina::test::harpSoundFont())
        GTEST_SKIP() << "no General MIDI SoundFont";
    // 4 blow 20 cents flat, the rest in tune.
    const std::string wav = recording({{71.8, 0, 400}, {74, 500, 400}, {76, 1000, 400}, {73, 1500, 400, 74}});
    ASSERT_EQ(run({"--judge", wav, song()}), kExitLoaded) << err.str();
    const std::string byDefault = out.str();
    EXPECT_NE(byDefault.find("0\t400\t72\t+4\tright\t"), std::string::npos) << byDefault;
    EXPECT_NE(byDefault.find("4 of 4 notes, 100 %"), std::string::npos) << byDefault;

    // A pitch tolerance of 10 cents chosen in Listen Setup: the flat note is wrong, heard on its own hole.
    writeSettings("[Listen]\nToleranceCents=10\n");
    ASSERT_EQ(run({"--judge", wav, song()}), kExitLoaded);
    EXPECT_NE(out.str().find("0\t400\t72\t+4\twrong\t72\t+4\t-"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("3 of 4 notes, 75 %"), std::string::npos) << out.str();

    // Damaged values read as the defaults: the output is that of no settings at all.
    writeSettings("[Listen]\nToleranceCents=ten\nToleranceMs=-5\n");
    ASSERT_EQ(run({"--judge", wav, song()}), kExitLoaded);
    EXPECT_EQ(out.str(), byDefault);
}

TEST_F(JudgeCommandTest, RightNotesSayHowEarlyOrLate)
{
    if (!qorvina::test::harpSoundFont())
        GTEST_SKIP() << "no General MIDI SoundFont";
    // The second note 40 ms early, the third 60 ms late, the others in time.
    const std::string wav = recording({{72, 0, 400}, {74, 460, 400}, {76, 1060, 400}, {73, 1500, 400, 74}});
    ASSERT_EQ(run({"--judge", wav, song()}), kExitLoaded) << err.str();
    std::vector<double> offsets;
    std::istringstream in(out.str());
    std::string score;
    for (std::string line; std::getline(in, line);) {
        const auto at = line.find("\tright\t");
        if (at != std::string::npos)
            offsets.push_back(std::stod(line.substr(at + 7)));
        else
            score = line;
    }
    ASSERT_EQ(offsets.size(), 4u) << out.str();
    const double planted[] = {0, -40, 60, 0};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(offsets[i], planted[i], 15.0) << out.str();
    // Median of about 0, 0, -40 and 60; three of the four within 50 ms.
    EXPECT_EQ(score.rfind("4 of 4 notes, 100 %, median ", 0), 0u) << score;
    EXPECT_NE(score.find(", 75 % within 50 ms"), std::string::npos) << score;
}

TEST_F(JudgeCommandTest, TheInputsDelayIsTakenOffTheTake)
{
    if (!qorvina::test::harpSoundFont())
        GTEST_SKIP() << "no General MIDI SoundFont";
    // A take played in time, heard 450 ms late.
    const std::string wav = recording({{72, 450, 400}, {74, 950, 400}, {76, 1450, 400}, {73, 1950, 400, 74}});
    const std::string mid = song();
    ASSERT_EQ(run({"--judge", wav, mid}), kExitLoaded) << err.str();
    EXPECT_EQ(out.str().find("4 of 4 notes"), std::string::npos) << out.str();
    ASSERT_EQ(run({"--judge", wav, "--latency", "450", mid}), kExitLoaded) << err.str();
    EXPECT_NE(out.str().find("4 of 4 notes, 100 %"), std::string::npos) << out.str();
    // The delay measured in Listen Setup is the default; --latency overrides it.
    writeSettings("[Listen]\nLatencyMs=450\n");
    ASSERT_EQ(run({"--judge", wav, mid}), kExitLoaded);
    EXPECT_NE(out.str().find("4 of 4 notes, 100 %"), std::string::npos) << out.str();
    ASSERT_EQ(run({"--judge", wav, "--latency", "0", mid}), kExitLoaded);
    EXPECT_EQ(out.str().find("4 of 4 notes"), std::string::npos) << out.str();
    for (const char *bad : {"1001", "-5", "late", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(run({"--judge", wav, "--latency", bad, mid}), kExitUsage);
        EXPECT_NE(err.str().find("--latency"), std::string::npos) << err.str();
    }
    EXPECT_EQ(run({"--judge", wav, mid, "--latency"}), kExitUsage);
}

TEST_F(JudgeCommandTest, AFollowedTakeIsJudgedInThePlayersOwnTempo)
{
    if (!qorvina::test::harpSoundFont())
        GTEST_SKIP() << "no General MIDI SoundFont";
    const std::string mid = tune();
    constexpr int kLeftOut = 5, kWrong = 11, kExtraAfter = 17;
    struct Case {
        const char *name;
        double lengthOfBeat;   ///< the player's beat against the song's 500 ms
        double sway;           ///< how far the player's tempo sways around it, as a share
        int bpm;               ///< the player's tempo (the middle of the sway)
    } cases[] = {
        {"15 % slower", 500 / 0.85, 0.0, 102},
        {"10 % faster", 500 / 1.10, 0.0, 132},
        {"swaying 12 % around the song's tempo", 500, 0.12, 120},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // After half a second of silence, one note a beat, the beat swaying over eight beats;
        // one note left out, one played a hole up (4 draw for 4 blow and so on: key + 2),
        // and a short extra 6 blow after another.
        std::vector<qorvina::test::AudioNote> take;
        double at = 500.0;
        double extraAt = 0.0;
        for (int i = 0; i < static_cast<int>(std::size(kTune)); ++i) {
            const double beat = c.lengthOfBeat * (1.0 + c.sway * std::sin(2 * M_PI * i / 8.0));
            if (i != kLeftOut)
                take.push_back({static_cast<double>(kTune[i] + (i == kWrong ? 2 : 0)), at, 0.75 * beat});
            if (i == kExtraAfter) {
                extraAt = at + 0.8 * beat;
                take.push_back({79, extraAt, 0.18 * beat});
            }
            at += beat;
        }
        const std::string wav = recording(take, at + 500);
        ASSERT_EQ(run({"--judge", wav, "--follow", mid}), kExitLoaded) << err.str();
        std::vector<std::string> verdicts, extras, tempos, lines;
        std::istringstream in(out.str());
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
            std::vector<std::string> fields;
            std::istringstream f(line);
            for (std::string field; std::getline(f, field, '\t');)
                fields.push_back(field);
            if (fields[0] == "extra")
                extras.push_back(line);
            else if (fields[0] == "tempo")
                tempos.push_back(fields[2]);
            else if (fields.size() >= 5)
                verdicts.push_back(fields[4] + (fields[4] == "wrong" ? "\t" + fields[5] : ""));
        }
        ASSERT_EQ(verdicts.size(), std::size(kTune)) << out.str();
        for (std::size_t i = 0; i < verdicts.size(); ++i) {
            const std::string want = i == kLeftOut ? "missed"
                                     : i == kWrong ? "wrong\t" + std::to_string(kTune[i] + 2)
                                                   : "right";
            EXPECT_EQ(verdicts[i], want) << "note " << i << "\n" << out.str();
        }
        ASSERT_EQ(extras.size(), 1u) << out.str();
        EXPECT_EQ(extras[0].rfind("extra\t", 0), 0u);
        EXPECT_NEAR(std::stod(extras[0].substr(6)), extraAt, 40.0) << extras[0];
        EXPECT_NE(extras[0].find("\t79\t+6"), std::string::npos) << extras[0];
        // The player's tempo at each beat: about theirs, never out of the bounds.
        ASSERT_GE(tempos.size(), std::size(kTune) - 1);
        std::vector<double> bpm;
        for (const std::string &t : tempos)
            bpm.push_back(std::stod(t));
        std::sort(bpm.begin(), bpm.end());
        EXPECT_NEAR(bpm[bpm.size() / 2], c.bpm, c.bpm * 0.04) << out.str();
        EXPECT_GE(bpm.front(), 30.0);
        EXPECT_LE(bpm.back(), 240.0);
        EXPECT_EQ(lines.back().rfind(std::to_string(std::size(kTune) - 2) + " of " + std::to_string(std::size(kTune)) +
                                         " notes",
                                     0),
                  0u)
            << lines.back();
    }
}

TEST_F(JudgeCommandTest, ChordsOctavesAndLeaksAreJudgedOnTheSpectrum)
{
    if (!qorvina::test::harpSoundFont())
        GTEST_SKIP() << "no General MIDI SoundFont";
    // On a C harp, one chord or note a beat (400 ticks long, 500 ms apart at 120 BPM).
    const std::vector<std::vector<int>> wanted = {
        {60, 64, 67},   // 1 2 3 blow: all three played
        {62, 74},       // 1 and 4 draw, a tongue-blocked octave: both played
        {62, 74},       // the octave again: only 1 draw
        {67, 71},       // 2 and 3 draw: only 2 draw
        {72},           // 4 blow with a leak into 5 blow at half its level
        {60, 64},       // 1 2 blow with a leak into 3 blow
        {60, 64, 67},   // nothing
        {74},           // 4 draw, clean
    };
    TrackBuilder t;
    t.name(0, "Harp").tempo(0, 500000);
    uint32_t gap = 0;
    for (const auto &chord : wanted) {
        for (std::size_t k = 0; k < chord.size(); ++k)
            t.noteOn(k == 0 ? gap : 0, 0, chord[k]);
        for (std::size_t k = 0; k < chord.size(); ++k)
            t.noteOff(k == 0 ? 400 : 0, 0, chord[k]);
        gap = 80;
    }
    const std::string mid = (dir / "Chords.mid").string();
    ASSERT_TRUE(SmfBuilder().header(0, 1, 480).track(t.endOfTrack()).writeFile(mid));
    // Each pitch rendered on its own (each retuned by its own pitch bend), the leaks at half.
    const std::vector<std::pair<std::vector<int>, std::vector<int>>> played = {
        {{60, 64, 67}, {}}, {{62, 74}, {}}, {{62}, {}}, {{67}, {}}, {{72}, {76}}, {{60, 64}, {67}}, {{}, {}}, {{74}, {}}};
    std::vector<float> take(48000 * 5, 0.0f);
    for (std::size_t e = 0; e < played.size(); ++e)
        for (int pass = 0; pass < 2; ++pass)
            for (int key : pass == 0 ? played[e].first : played[e].second) {
                const auto one = qorvina::test::renderHarmonica({{static_cast<double>(key), 500.0 * e, 400}}, 5000);
                for (std::size_t i = 0; i < take.size() && i < one.size(); ++i)
                    take[i] += (pass == 0 ? 1.0f : 0.5f) * one[i];
            }
    const auto bytes = qorvina::listen::makeWav16(take, 48000);
    const std::string wav = (dir / "chords.wav").string();
    std::ofstream(wav, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
    ASSERT_EQ(run({"--judge", wav, mid}), kExitLoaded) << err.str();
    // Each note of a chord on its own line with the chord's verdict: what follows the tab.
    const std::vector<std::string> want = {
        "right", "right", "right",
        "right", "right",
        "wrong\tmissing\t74\t4", "wrong\tmissing\t74\t4",
        "wrong\tmissing\t71\t3", "wrong\tmissing\t71\t3",
        "wrong\textra\t76\t+5",
        "wrong\textra\t67\t2", "wrong\textra\t67\t2",   // 3 blow is 2 draw
        "missed", "missed", "missed",
        "right",
    };
    std::vector<std::string> got;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);) {
        std::size_t at = 0;
        for (int field = 0; field < 4 && at != std::string::npos; ++field)
            at = line.find('\t', at + (field ? 1 : 0));
        if (at == std::string::npos)
            continue; // the score
        std::string verdict = line.substr(at + 1);
        if (verdict.rfind("right", 0) == 0)
            verdict = "right";
        got.push_back(verdict);
    }
    EXPECT_EQ(got, want) << out.str();
}

TEST_F(JudgeCommandTest, ARecordingWithMoreNotesThanTheSongSaysSo)
{
    if (!qorvina::test::harpSoundFont())
        GTEST_SKIP() << "no General MIDI SoundFont";
    // The player's four notes and, between them, the song's own accompaniment heard too.
    std::vector<qorvina::test::AudioNote> heard;
    const int others[] = {67, 79, 64, 81, 69, 62, 77, 71};
    for (int i = 0; i < 4; ++i) {
        heard.push_back({static_cast<double>(kSong[i]), 500.0 * i, 200});
        heard.push_back({static_cast<double>(others[2 * i]), 500.0 * i + 220, 110});
        heard.push_back({static_cast<double>(others[2 * i + 1]), 500.0 * i + 360, 110});
    }
    ASSERT_EQ(run({"--judge", recording(heard), song()}), kExitLoaded) << err.str();
    EXPECT_NE(out.str().find("\nheard 12 notes where the shown track has 4: the recording may hold the song's own "
                             "sound"),
              std::string::npos)
        << out.str();
    // The score stays the last line.
    const std::string last = out.str().substr(out.str().rfind('\n', out.str().size() - 2) + 1);
    EXPECT_NE(last.find(" of 4 notes, "), std::string::npos) << out.str();
}

TEST_F(JudgeCommandTest, ExitStatusesAsForTab)
{
    const std::string mid = song();
    const std::string wav = silence("silence.wav", 48000);
    // Silence: every note missed.
    ASSERT_EQ(run({"--judge", wav, mid}), kExitLoaded);
    EXPECT_NE(out.str().find("0\t400\t72\t+4\tmissed\n"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("0 of 4 notes, 0 %"), std::string::npos);
    // The second of silence stops before the last note (at 1.5 s) starts: standard error
    // says why the score is low. A take as long as the last start says nothing.
    EXPECT_EQ(err.str(), "qorvina: the recording ends at 1.0 s; the song at 1.9 s\n");
    ASSERT_EQ(run({"--judge", silence("longer.wav", 72000), mid}), kExitLoaded);
    EXPECT_EQ(err.str(), "");
    // Past ten seconds the song's end is told in whole seconds: a take of 0.3 s against a
    // song whose last note ends at 43 s.
    const std::string tail = (dir / "tail.mid").string();
    ASSERT_TRUE(SmfBuilder().header(0, 1, 480)
                    .track(TrackBuilder().tempo(0, 500000).noteOn(0, 0, 72).noteOff(400, 0, 72)
                               .noteOn(40400, 0, 74).noteOff(480, 0, 74).endOfTrack())
                    .writeFile(tail));
    ASSERT_EQ(run({"--judge", silence("short.wav", 14400), tail}), kExitLoaded);
    EXPECT_EQ(err.str(), "qorvina: the recording ends at 0.3 s; the song at 43 s\n");
    // A song that is not there: 1, as --tab.
    EXPECT_EQ(run({"--judge", wav, (dir / "none.mid").string()}), kExitNotLoaded);
    // A MIDI file given as the recording, a missing recording, bad options: 2.
    EXPECT_EQ(run({"--judge", mid, mid}), kExitUsage);
    EXPECT_NE(err.str().find("not a WAV file"), std::string::npos) << err.str();
    EXPECT_EQ(run({"--judge", (dir / "none.wav").string(), mid}), kExitUsage);
    EXPECT_EQ(run({"--judge"}), kExitUsage);
    EXPECT_EQ(run({"--judge", wav, "--tolerance", "soon", mid}), kExitUsage);
    EXPECT_NE(err.str().find("--tolerance"), std::string::npos);
    EXPECT_EQ(run({"--judge", wav, "--key", "H", mid}), kExitUsage);
    EXPECT_EQ(run({"--judge", wav}), kExitUsage);
}

TEST_F(JudgeCommandTest, ARecordingThatIsNoFileIsRefusedWithStatusTwo)
{
    const std::string mid = song();
    fs::create_directories(dir / "folder.wav");
    ASSERT_EQ(::mkfifo((dir / "fifo.wav").c_str(), 0600), 0);
    const struct {
        std::string path;
        const char *says;
    } cases[] = {
        {(dir / "folder.wav").string(), "is a folder, not a WAV file"},
        {(dir / "fifo.wav").string(), "is a FIFO, not a WAV file"},
        {"/dev/null", "is a device, not a WAV file"},
        {"/proc/self/mem", "cannot read"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        int status = -1;
        EXPECT_NO_THROW(status = run({"--judge", c.path, mid}));
        EXPECT_EQ(status, kExitUsage);
        EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
        EXPECT_EQ(out.str(), "");
    }
}

} // namespace
