// A damaged settings file: whatever it holds, the program starts on the MIDI mapper, and the
// write-back of start-up leaves a setting in it that reads back as the mapper.
#include "ShellTestSupport.h"

#include "ListenSettings.h"
#include "MelodyTrack.h"
#include "PerSongSettings.h"
#include "PlayerSettings.h"
#include "Practice.h"
#include "ProfileFile.h"
#include "ShellState.h"
#include "SoundSetup.h"
#include "TabView.h"

#include <filesystem>

using namespace qorvina;
using namespace qorvina::test;
namespace fs = std::filesystem;

namespace {

void putSettings(const std::string &content)
{
    fs::create_directories(fs::path(settingsPath()).parent_path());
    std::ofstream(settingsPath(), std::ios::binary) << content;
}

} // namespace

TEST_F(ShellTest, DamagedSettingsStartOnTheMapperAndAreRepaired)
{
    struct Case {
        const char *what;
        std::string content;
    };
    const std::string binary("\x7f" "ELF\0\0\x01\xff\xfe[Midi\0Setup]\x80\x81", 19);
    const std::vector<Case> cases{
        {"binary garbage", binary},
        {"garbage lines", "%%%\n[[[\n=====\nMidiOutDevice\n]]]\n"},
        {"not a number", "[MidiSetup]\nMidiOutDevice=synth\n"},
        {"empty value", "[MidiSetup]\nMidiOutDevice=\n"},
        {"beyond an int", "[MidiSetup]\nMidiOutDevice=99999999999999\n"},
        {"beyond 16 bits", "[MidiSetup]\nMidiOutDevice=65536\n"},  // would wrap to device 0
        {"below the mapper", "[MidiSetup]\nMidiOutDevice=-2\n"},
        {"far below", "[MidiSetup]\nMidiOutDevice=-40000\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        putSettings(c.content);
        sinks.boxes.clear();
        ASSERT_TRUE(start());
        EXPECT_TRUE(sinks.boxes.empty()) << sinks.boxes[0].text;
        EXPECT_EQ(theMidiOut.m_nDeviceId, MIDI_MAPPER);
        EXPECT_NE(shell::mainWindow, nullptr);
        // Repaired: the key reads back as the mapper, by this program and by a strict reader.
        EXPECT_EQ(settings::ProfileFile(settingsPath()).getInt("MidiSetup", "MidiOutDevice", 99), -1);
        EXPECT_NE(readFile(settingsPath()).find("[MidiSetup]\nMidiOutDevice=-1\n"), std::string::npos);
        ShellEnvironment::app->ExitInstance(0);
        started = false;
    }
}

TEST_F(ShellTest, UnreadableSettingsStartOnTheMapperAndAreLeftAlone)
{
    // A folder where the file should be can be neither read nor replaced: the program
    // still starts, and nothing in the folder is touched.
    fs::create_directories(settingsPath());
    std::ofstream(settingsPath() + "/keep.txt") << "mine";
    sinks.boxes.clear();
    ASSERT_TRUE(start());
    EXPECT_TRUE(sinks.boxes.empty());
    EXPECT_EQ(theMidiOut.m_nDeviceId, MIDI_MAPPER);
    EXPECT_NE(shell::mainWindow, nullptr);
    EXPECT_EQ(readFile(settingsPath() + "/keep.txt"), "mine");
    ShellEnvironment::app->ExitInstance(0);
    started = false;
    fs::remove_all(settingsPath());

    // A file this user may not read (meaningless for root, who reads everything).
    if (::geteuid() != 0) {
        putSettings("[MidiSetup]\nMidiOutDevice=0\n");
        fs::permissions(settingsPath(), fs::perms::none);
        ASSERT_TRUE(start());
        EXPECT_EQ(theMidiOut.m_nDeviceId, MIDI_MAPPER);
        fs::permissions(settingsPath(), fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(readFile(settingsPath()), "[MidiSetup]\nMidiOutDevice=0\n");
    }
}

// Values edited by hand read by the rule each section has always had: the keys read as the
// profile integers are take the digits a value starts with, the player's techniques and the
// listening values must be whole numbers, the sound's numbers take a lone comma as the point.
TEST_F(ShellTest, HandEditedSettingsReadByTheirSectionsRules)
{
    putSettings("[View]\nZoom=150%\nShowLyrics=2\n"
                "[Options]\nShowMelodyTrack=1 (on)\n"
                "[Practice]\nSpeed=80 percent\nCountIn=3\n"
                "[Player]\nDrawBends=2 bends\nRememberSongSettings=0x\n"
                "[Window]\nLeft=40\nTop=30\nWidth=700px\nHeight=520\n"
                "[Listen]\nToleranceMs=120ms\nToleranceCents=20\n"
                "[SoundSetup]\nGain=0,35\nPolyphony=512.0\nSampleRate=44100.5\n");
    ASSERT_TRUE(start());
    EXPECT_EQ(shell::mainWindow->view()->zoom(), 150);
    EXPECT_EQ(shell::showLyrics, 1) << "anything but 0 leaves the words on";
    EXPECT_TRUE(midifile::preferMelodyTrack);
    EXPECT_EQ(shell::practice::speed(), 80);
    EXPECT_EQ(shell::practice::countInBars(), 0) << "out of its range";
    EXPECT_EQ(shell::playerProfile().skills.drawBendDepth, harp::PlayerSkills{}.drawBendDepth);
    EXPECT_NE(readFile(settingsPath()).find("DrawBends=3\n"), std::string::npos) << "written back";
    EXPECT_FALSE(shell::rememberSongSettings());
    EXPECT_EQ(shell::mainWindow->geometry(), QRect(40, 30, 700, 520));

    const listen::ListenSettings heard = listen::readListenSettings();
    EXPECT_EQ(heard.toleranceMs, listen::kDefaultToleranceMs);
    EXPECT_EQ(heard.toleranceCents, 20);
    int repaired = 0;
    const MMSYNTHSETUP sound = midiout::readSoundSetup(&repaired);
    EXPECT_DOUBLE_EQ(sound.gain, 0.35);
    EXPECT_EQ(sound.polyphony, 512);
    EXPECT_EQ(sound.sampleRate, 48000);
    EXPECT_EQ(repaired, 0) << "start-up wrote the damaged rate back";
    EXPECT_NE(readFile(settingsPath()).find("Gain=0.35\n"), std::string::npos);
    EXPECT_NE(readFile(settingsPath()).find("SampleRate=48000\n"), std::string::npos);
}
