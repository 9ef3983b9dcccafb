// The device list without the capture device, and the built-in synthesizer rendering
// into a WAV file through QORVINA_SYNTH_WAV.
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
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

using qorvina::test::wavSamples;

using qorvina::testing::kProjectSoundFont;

// Set before this process's synthesizer first starts; it keeps its SoundFont from then on.
bool pinProjectSoundFont()
{
    if (!qorvina::testing::projectSoundFont())
        return false;
    setenv("QORVINA_SOUNDFONT", kProjectSoundFont, 1);
    return true;
}

std::string soundFontInUse()
{
    char path[1024];
    mmSynthSoundFontInUse(path, sizeof path);
    return path;
}

TEST(DeviceList, WithoutCaptureTheSynthesizerComesFirstAndNothingIsPrinted)
{
    unsetenv("QORVINA_MIDI_CAPTURE");
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    const uint32_t count = midiOutGetNumDevs();
    std::vector<std::string> names;
    for (uint32_t i = 0; i < count; ++i) {
        MIDIOUTCAPS caps;
        ASSERT_EQ(midiOutGetDevCaps(static_cast<int>(i), &caps, sizeof caps), MMSYSERR_NOERROR);
        names.push_back(caps.szPname);
    }
    // Opening tries the audio outputs (none on a build machine, perhaps): still silent.
    HMIDIOUT h = 0;
    if (count > 0 && midiOutOpen(&h, 0, 0, 0, 0) == MMSYSERR_NOERROR)
        midiOutClose(h);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    for (const auto &n : names)
        EXPECT_LE(n.size(), 31u) << n;
    if (::access("/usr/share/sounds/sf2/default-GM.sf2", R_OK) == 0 ||
        ::access("/usr/share/sounds/sf2/TimGM6mb.sf2", R_OK) == 0) {
        ASSERT_FALSE(names.empty());
        EXPECT_EQ(names[0], "Built-in Synth (FluidSynth)");
    }
    if (::access("/dev/snd/seq", F_OK) != 0) {
        EXPECT_LE(names.size(), 1u) << "no sequencer, no ports";
    }
}

TEST(SynthDevice, RendersNotesIntoTheWavFile)
{
    if (!pinProjectSoundFont())
        GTEST_SKIP() << "the project's SoundFont " << kProjectSoundFont << " is not installed";
    const std::string wav = ::testing::TempDir() + "qorvina_synth_" + std::to_string(::getpid()) + ".wav";
    setenv("QORVINA_SYNTH_WAV", wav.c_str(), 1);
    unsetenv("QORVINA_MIDI_CAPTURE");
    ASSERT_GE(midiOutGetNumDevs(), 1u);

    HMIDIOUT h;
    ASSERT_EQ(midiOutOpen(&h, 0, 0, 0, 0), MMSYSERR_NOERROR);
    // Closing and opening again is cheap and keeps the one synthesizer.
    ASSERT_EQ(midiOutClose(h), MMSYSERR_NOERROR);
    ASSERT_EQ(midiOutOpen(&h, MIDI_MAPPER, 0, 0, 0), MMSYSERR_NOERROR);
    midiOutShortMsg(h, 0x0016C0);  // harmonica
    midiOutShortMsg(h, 0x7F4590);  // A4, loud
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    midiOutClose(h);               // releases the note
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    mmShutdownSynth();             // completes the file

    int rate = 0, channels = 0;
    const auto samples = wavSamples(wav, rate, channels);
    std::remove(wav.c_str());
    EXPECT_EQ(rate, 48000);
    EXPECT_EQ(channels, 2);
    ASSERT_GT(samples.size(), 48000u * 2 * 3 / 10) << "about half a second, written in real time";
    int peak = 0;
    for (int16_t s : samples)
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_GT(peak, 1000) << "the note is heard";
}

/// The root mean square of the frames of [fromMs, toMs) after the file's start.
double rms(const std::vector<int16_t> &samples, int rate, int channels, int64_t fromMs, int64_t toMs)
{
    const size_t from = static_cast<size_t>(fromMs * rate / 1000) * channels;
    const size_t to = std::min(samples.size(), static_cast<size_t>(toMs * rate / 1000) * channels);
    if (from >= to)
        return -1;
    double sum = 0;
    for (size_t i = from; i < to; ++i)
        sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / double(to - from));
}

TEST(SynthDevice, NotesHeldByThePedalsFallSilentOnResetAndOnClose)
{
    if (!pinProjectSoundFont())
        GTEST_SKIP() << "the project's SoundFont " << kProjectSoundFont << " is not installed";
    const std::string wav = ::testing::TempDir() + "qorvina_pedals_" + std::to_string(::getpid()) + ".wav";
    setenv("QORVINA_SYNTH_WAV", wav.c_str(), 1);
    unsetenv("QORVINA_MIDI_CAPTURE");
    ASSERT_GE(midiOutGetNumDevs(), 1u);
    mmShutdownSynth(); // a file of this test's own, starting with the open below

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto sinceStart = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    };
    auto wait = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    HMIDIOUT h;
    ASSERT_EQ(midiOutOpen(&h, 0, 0, 0, 0), MMSYSERR_NOERROR);
    ASSERT_EQ(soundFontInUse(), kProjectSoundFont);
    // A church organ sounds for as long as its note is held; the sostenuto pedal holds
    // the note past its note-off, the soft pedal goes down with it.
    // A note's voices while it is held, and what is left of them a second after it was
    // silenced: an organ note the pedals still hold would sound for good.
    struct Held {
        int64_t noteOnMs, silencedMs;
        int heldVoices, voicesLeft;
    };
    auto holdWithSostenuto = [&](int key) {
        midiOutShortMsg(h, 0x0013C0);
        Held held{sinceStart(), 0, 0, 0};
        midiOutShortMsg(h, 0x7F0090 | (key << 8));
        wait(50);
        midiOutShortMsg(h, 0x7F42B0); // sostenuto down
        midiOutShortMsg(h, 0x7F43B0); // soft down
        midiOutShortMsg(h, 0x000080 | (key << 8));
        wait(550);
        held.heldVoices = mmSynthActiveVoiceCount();
        return held;
    };
    Held reset = holdWithSostenuto(60);
    reset.silencedMs = sinceStart();
    ASSERT_EQ(midiOutReset(h), MMSYSERR_NOERROR);
    wait(1000);
    reset.voicesLeft = mmSynthActiveVoiceCount();
    Held closed = holdWithSostenuto(67);
    closed.silencedMs = sinceStart();
    ASSERT_EQ(midiOutClose(h), MMSYSERR_NOERROR);
    wait(1000);
    closed.voicesLeft = mmSynthActiveVoiceCount(); // while the synthesizer still renders
    mmShutdownSynth();

    int rate = 0, channels = 0;
    const auto samples = wavSamples(wav, rate, channels);
    std::remove(wav.c_str());
    ASSERT_EQ(rate, 48000);
    // The file is written in real time, never ahead of the clock: what it holds at a time
    // is the sound of that moment or, on a loaded machine, of a later one. The windows
    // leave room for that: a held note lasts 600 ms, the silence 1000 ms.
    for (const auto &[what, held] : {std::pair{"reset", reset}, std::pair{"close", closed}}) {
        SCOPED_TRACE(what);
        EXPECT_GT(held.heldVoices, 0) << "the pedal holds the note";
        EXPECT_EQ(held.voicesLeft, 0) << "no voice is left sounding after the " << what;
        EXPECT_GT(rms(samples, rate, channels, held.noteOnMs + 150, held.noteOnMs + 300), 300)
            << "the held note sounds";
        EXPECT_LT(rms(samples, rate, channels, held.silencedMs + 250, held.silencedMs + 600), 30)
            << "nothing sounds after the " << what;
    }
}

} // namespace

TEST(SynthDevice, ANoteBeforeAnyProgramChangeSoundsTheChannelsDefault)
{
    // A synthesizer of the test's own (the project's SoundFont under a new name), whose
    // channels have had no program change yet.
    const char *own = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    if (::access(own, R_OK) != 0)
        GTEST_SKIP() << "TimGM6mb is not installed";
    const std::string font = ::testing::TempDir() + "qorvina_defaults_" + std::to_string(::getpid()) + ".sf2";
    {
        std::ifstream in(own, std::ios::binary);
        std::ofstream out(font, std::ios::binary);
        out << in.rdbuf();
    }
    const std::string wav = ::testing::TempDir() + "qorvina_defaults_" + std::to_string(::getpid()) + ".wav";
    setenv("QORVINA_SYNTH_WAV", wav.c_str(), 1);
    setenv("QORVINA_SOUNDFONT", font.c_str(), 1);
    unsetenv("QORVINA_MIDI_CAPTURE");
    ASSERT_GE(midiOutGetNumDevs(), 1u);
    mmShutdownSynth();
    MMSYNTHSETUP setup;
    mmSynthGetSetup(&setup);
    ASSERT_EQ(mmSynthApplySetup(&setup, nullptr, 0), MMSYSERR_NOERROR);

    // The drum kit is loaded by the plan; channel 3's piano loads at its first note.
    MMSYNTHPLAN plan{};
    plan.defaultChannels = 1u << 9;
    char message[256];
    ASSERT_EQ(mmSynthPrepare(&plan, message, sizeof message), MMSYSERR_NOERROR) << message;
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto sinceStart = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    };
    HMIDIOUT h;
    ASSERT_EQ(midiOutOpen(&h, 0, 0, 0, 0), MMSYSERR_NOERROR);
    struct Sounded {
        const char *what;
        int64_t atMs;
    } sounded[2];
    sounded[0] = {"the drum channel's standard kit", sinceStart()};
    midiOutShortMsg(h, 0x7F2699); // snare drum
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    sounded[1] = {"a melodic channel's first program", sinceStart()};
    midiOutShortMsg(h, 0x7F3C93); // middle C on channel 4
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    midiOutClose(h);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    mmShutdownSynth();
    unsetenv("QORVINA_SOUNDFONT");

    int rate = 0, channels = 0;
    const auto samples = wavSamples(wav, rate, channels);
    std::remove(wav.c_str());
    std::remove(font.c_str());
    ASSERT_EQ(rate, 48000);
    for (const Sounded &s : sounded)
        EXPECT_GT(rms(samples, rate, channels, s.atMs + 20, s.atMs + 250), 300) << s.what << " sounds";
}
