// The sound of the built-in synthesizer set up while it runs: values checked against their
// ranges, gain and reverb heard in its WAV rendering, and SoundFonts swapped or refused.
#include "ManualClock.h"
#include "ProjectSoundFont.h"
#include "DeviceServices.h"
#include "SynthSetup.h"
#include "WavFile.h"
#include "mmsystem.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using qorvina::test::rms;
using qorvina::test::wavSamples;
using namespace std::chrono_literals;

// The project's own, never the machine's default: what the tests hear must not depend on it.
const char *installedSoundFont() { return qorvina::testing::projectSoundFont(); }

std::string tempPath(const std::string &name)
{
    return ::testing::TempDir() + "qorvina_setup_" + std::to_string(::getpid()) + "_" + name;
}

/// Interleaved stereo samples at 48 kHz: the index of a time since the device opened.
size_t at(std::chrono::milliseconds t) { return static_cast<size_t>(t.count()) * 48 * 2; }

class SynthSetupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        font_ = installedSoundFont();
        if (!font_)
            GTEST_SKIP() << "no General MIDI SoundFont installed";
        unsetenv("QORVINA_MIDI_CAPTURE");
        unsetenv("QORVINA_SOUNDFONT");
        MMSYNTHSETUP d;
        mmSynthDefaultSetup(&d);
        ASSERT_EQ(mmSynthApplySetup(&d, nullptr, 0), MMSYSERR_NOERROR);
    }

    /// Opens the synthesizer into a fresh WAV file, runs body and returns what it rendered.
    std::vector<int16_t> render(const std::string &name, const std::function<void(HMIDIOUT)> &body)
    {
        const std::string wav = tempPath(name + ".wav");
        setenv("QORVINA_SYNTH_WAV", wav.c_str(), 1);
        HMIDIOUT h = 0;
        EXPECT_EQ(midiOutOpen(&h, mmSynthDeviceId(), 0, 0, 0), MMSYSERR_NOERROR);
        if (h)
            body(h);
        midiOutClose(h);
        std::this_thread::sleep_for(50ms);
        mmShutdownSynth(); // completes the file
        int rate = 0, channels = 0;
        auto samples = wavSamples(wav, rate, channels);
        std::remove(wav.c_str());
        EXPECT_EQ(rate, 48000);
        return samples;
    }

    static void harmonicaNote(HMIDIOUT h)
    {
        midiOutShortMsg(h, 0x0016C0); // General MIDI Harmonica
        midiOutShortMsg(h, 0x7F4590); // A4, loud
    }

    static std::string inUse()
    {
        char path[1024];
        mmSynthSoundFontInUse(path, sizeof path);
        return path;
    }

    const char *font_ = nullptr;
};

TEST(SynthSetupValues, ValuesOutsideTheirRangesReadAsDefaults)
{
    MMSYNTHSETUP d;
    mmSynthDefaultSetup(&d);
    struct Case {
        const char *what;
        std::function<void(MMSYNTHSETUP &)> spoil;
        std::function<bool(const MMSYNTHSETUP &)> isDefault;
    };
    const Case cases[] = {
        {"gain above 2", [](MMSYNTHSETUP &s) { s.gain = 2.5; }, [&](const MMSYNTHSETUP &s) { return s.gain == d.gain; }},
        {"gain not a number", [](MMSYNTHSETUP &s) { s.gain = std::nan(""); }, [&](const MMSYNTHSETUP &s) { return s.gain == d.gain; }},
        {"negative room", [](MMSYNTHSETUP &s) { s.reverbRoom = -0.1; }, [&](const MMSYNTHSETUP &s) { return s.reverbRoom == d.reverbRoom; }},
        {"reverb level above 1", [](MMSYNTHSETUP &s) { s.reverbLevel = 1.5; }, [&](const MMSYNTHSETUP &s) { return s.reverbLevel == d.reverbLevel; }},
        {"reverb switch 2", [](MMSYNTHSETUP &s) { s.reverbOn = 2; }, [&](const MMSYNTHSETUP &s) { return s.reverbOn == d.reverbOn; }},
        {"chorus level 11", [](MMSYNTHSETUP &s) { s.chorusLevel = 11; }, [&](const MMSYNTHSETUP &s) { return s.chorusLevel == d.chorusLevel; }},
        {"polyphony 0", [](MMSYNTHSETUP &s) { s.polyphony = 0; }, [&](const MMSYNTHSETUP &s) { return s.polyphony == d.polyphony; }},
        {"audio output 9", [](MMSYNTHSETUP &s) { s.audioOutput = 9; }, [&](const MMSYNTHSETUP &s) { return s.audioOutput == d.audioOutput; }},
        {"sample rate 8000", [](MMSYNTHSETUP &s) { s.sampleRate = 8000; }, [&](const MMSYNTHSETUP &s) { return s.sampleRate == d.sampleRate; }},
        {"unterminated path", [](MMSYNTHSETUP &s) { std::memset(s.soundFont, 'x', sizeof s.soundFont); },
         [](const MMSYNTHSETUP &s) { return s.soundFont[0] == '\0'; }},
    };
    for (const Case &c : cases) {
        MMSYNTHSETUP s = d;
        c.spoil(s);
        EXPECT_EQ(mmSynthCheckSetup(&s), 1) << c.what;
        EXPECT_TRUE(c.isDefault(s)) << c.what;
    }
    MMSYNTHSETUP edges = d;
    edges.gain = 0.0;
    edges.reverbRoom = 1.0;
    edges.chorusLevel = 10.0;
    edges.polyphony = 4096;
    edges.sampleRate = 96000;
    edges.audioOutput = MM_AUDIO_JACK;
    EXPECT_EQ(mmSynthCheckSetup(&edges), 0) << "the ends of each range are kept";
}

TEST_F(SynthSetupTest, GainChangesTheLevelWhileANoteSounds)
{
    MMSYNTHSETUP s;
    mmSynthDefaultSetup(&s);
    s.gain = 0.3;
    s.reverbOn = 0;
    s.chorusOn = 0;
    ASSERT_EQ(mmSynthApplySetup(&s, nullptr, 0), MMSYSERR_NOERROR);
    const auto samples = render("gain", [&](HMIDIOUT h) {
        harmonicaNote(h);
        std::this_thread::sleep_for(500ms);
        s.gain = 1.5;
        EXPECT_EQ(mmSynthApplySetup(&s, nullptr, 0), MMSYSERR_NOERROR);
        std::this_thread::sleep_for(500ms);
    });
    const double quiet = rms(samples, at(150ms), at(400ms));
    const double loud = rms(samples, at(650ms), at(900ms));
    EXPECT_GT(quiet, 50.0) << "the note is heard before the change";
    EXPECT_GT(loud, 3.0 * quiet) << "five times the gain, at once and without stopping the note";
}

TEST_F(SynthSetupTest, ReverbLengthensTheTailOfAReleasedNote)
{
    auto tail = [&](bool reverb) {
        MMSYNTHSETUP s;
        mmSynthDefaultSetup(&s);
        s.chorusOn = 0;
        s.reverbOn = reverb;
        s.reverbRoom = 1.0;
        s.reverbLevel = 1.0;
        EXPECT_EQ(mmSynthApplySetup(&s, nullptr, 0), MMSYSERR_NOERROR);
        const auto samples = render(reverb ? "wet" : "dry", [](HMIDIOUT h) {
            harmonicaNote(h);
            std::this_thread::sleep_for(300ms);
            midiOutShortMsg(h, 0x004580); // released, the device stays open for the tail
            std::this_thread::sleep_for(700ms);
        });
        return rms(samples, at(550ms), at(950ms));
    };
    const double dry = tail(false), wet = tail(true);
    EXPECT_GT(wet, 30.0) << "a large room rings on after the note";
    EXPECT_GT(wet, 4.0 * dry) << "without reverb the harmonica stops with its note";
}

TEST_F(SynthSetupTest, AFileThatIsNoSoundFontIsRefusedAndTheOldOneKept)
{
    render("first", [](HMIDIOUT) {});
    const std::string before = inUse();
    ASSERT_FALSE(before.empty());

    const std::string text = tempPath("notes.sf2");
    std::ofstream(text) << "These are not samples.\n";
    const std::string missing = tempPath("missing.sf2");
    for (const std::string &bad : {text, missing}) {
        MMSYNTHSETUP s;
        mmSynthGetSetup(&s);
        std::snprintf(s.soundFont, sizeof s.soundFont, "%s", bad.c_str());
        char message[2048];
        EXPECT_EQ(mmSynthApplySetup(&s, message, sizeof message), MMSYSERR_ERROR) << bad;
        EXPECT_NE(std::string(message).find(bad), std::string::npos) << message;
        EXPECT_NE(mmSynthCheckSoundFont(bad.c_str(), message, sizeof message), MMSYSERR_NOERROR);
        EXPECT_EQ(inUse(), before);
        EXPECT_EQ(mmSynthSwapPending(), 0);
        MMSYNTHSETUP now;
        mmSynthGetSetup(&now);
        EXPECT_STRNE(now.soundFont, bad.c_str()) << "the setup keeps the SoundFont that sounds";
    }
    std::remove(text.c_str());
    const auto samples = render("after", [](HMIDIOUT h) {
        harmonicaNote(h);
        std::this_thread::sleep_for(400ms);
    });
    EXPECT_GT(rms(samples, at(100ms), at(350ms)), 50.0) << "still sounding with the old SoundFont";
}

TEST_F(SynthSetupTest, ANewSoundFontWaitsForTheNextOpenWhileTheDeviceIsOpen)
{
    // Another path to the same SoundFont counts as another SoundFont.
    const std::string other = tempPath("other.sf2");
    ASSERT_EQ(::symlink(font_, other.c_str()), 0);
    render("warm", [](HMIDIOUT) {});
    const std::string before = inUse();

    const auto samples = render("swap", [&](HMIDIOUT h) {
        harmonicaNote(h); // sounds on while the new synthesizer is built
        MMSYNTHSETUP s;
        mmSynthGetSetup(&s);
        std::snprintf(s.soundFont, sizeof s.soundFont, "%s", other.c_str());
        EXPECT_EQ(mmSynthApplySetup(&s, nullptr, 0), MMSYSERR_NOERROR);
        EXPECT_EQ(mmSynthSwapPending(), 1);
        EXPECT_EQ(inUse(), before) << "the open device keeps its synthesizer";
        std::this_thread::sleep_for(400ms);
    });
    EXPECT_GT(rms(samples, at(100ms), at(350ms)), 50.0) << "no silence while the new one was built";

    const auto next = render("next", [](HMIDIOUT h) {
        harmonicaNote(h);
        std::this_thread::sleep_for(400ms);
    });
    EXPECT_EQ(inUse(), other) << "the next open swapped it in";
    EXPECT_EQ(mmSynthSwapPending(), 0);
    EXPECT_GT(rms(next, at(100ms), at(350ms)), 50.0);

    // While the device is closed a new SoundFont takes over at once.
    MMSYNTHSETUP s;
    mmSynthGetSetup(&s);
    std::snprintf(s.soundFont, sizeof s.soundFont, "%s", font_);
    EXPECT_EQ(mmSynthApplySetup(&s, nullptr, 0), MMSYSERR_NOERROR);
    EXPECT_EQ(mmSynthSwapPending(), 0);
    EXPECT_EQ(inUse(), font_);
    std::remove(other.c_str());
}

TEST_F(SynthSetupTest, TheEnvironmentsSoundFontWinsOverTheSetup)
{
    const std::string other = tempPath("env.sf2");
    ASSERT_EQ(::symlink(font_, other.c_str()), 0);
    setenv("QORVINA_SOUNDFONT", other.c_str(), 1);
    MMSYNTHSETUP s;
    mmSynthGetSetup(&s);
    std::snprintf(s.soundFont, sizeof s.soundFont, "%s", font_);
    EXPECT_EQ(mmSynthApplySetup(&s, nullptr, 0), MMSYSERR_NOERROR);
    render("env", [](HMIDIOUT) {});
    EXPECT_EQ(inUse(), other);
    unsetenv("QORVINA_SOUNDFONT");
    std::remove(other.c_str());
}

TEST_F(SynthSetupTest, AnAudioOutputThatCannotOpenFallsBackToTheAutomaticChoiceWithANotice)
{
    unsetenv("QORVINA_SYNTH_WAV");
    mmShutdownSynth();
    std::vector<std::string> notices;
    mmSynthSetNoticeCallback([](const char *m, void *c) { static_cast<std::vector<std::string> *>(c)->push_back(m); },
                             &notices);
    MMSYNTHSETUP s;
    mmSynthDefaultSetup(&s);
    s.audioOutput = MM_AUDIO_JACK; // no JACK server runs here
    EXPECT_EQ(mmSynthApplySetup(&s, nullptr, 0), MMSYSERR_NOERROR) << "the output is opened at the next open";
    HMIDIOUT h = 0;
    const MMRESULT opened = midiOutOpen(&h, mmSynthDeviceId(), 0, 0, 0);
    if (opened == MMSYSERR_NOERROR)
        midiOutClose(h);
    mmShutdownSynth();
    mmSynthSetNoticeCallback(nullptr, nullptr);
    if (notices.empty())
        GTEST_SKIP() << "a JACK server answered";
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("jack"), std::string::npos) << notices[0];
    EXPECT_NE(notices[0].find("automatic"), std::string::npos) << notices[0];
}

} // namespace
