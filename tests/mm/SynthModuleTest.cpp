// The built-in synthesizer's device module: FluidSynth and its audio libraries are mapped
// only when the synthesizer first has to sound, never to list the devices.
#include "SynthModuleSupport.h"
#include "DeviceServices.h"
#include "SynthSetup.h"
#include "mmsystem.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using qorvina::test::haveSoundFont;
using qorvina::test::mapped;

// The order of the checks is the test: a library counts as mapped only from the first open on, so
// nothing in this process may open the synthesizer before the two EXPECT_FALSE checks have run.
TEST(SynthModule, FluidSynthIsMappedAtTheFirstOpenNotToListTheDevices)
{
    if (!haveSoundFont())
        GTEST_SKIP() << "no General MIDI SoundFont installed";
    const std::string wav = ::testing::TempDir() + "qorvina_module_" + std::to_string(::getpid()) + ".wav";
    setenv("QORVINA_SYNTH_WAV", wav.c_str(), 1);
    unsetenv("QORVINA_MIDI_CAPTURE");

    ASSERT_FALSE(mapped("libfluidsynth")) << "linked at load time";
    int synth = -1;
    MIDIOUTCAPS caps;
    ASSERT_NO_FATAL_FAILURE(qorvina::test::expectSynthListed(synth, caps));
    EXPECT_EQ(caps.wTechnology, MOD_SWSYNTH);
    MMSYNTHSETUP setup;
    mmSynthGetSetup(&setup);
    // Applying the setup that was just read back changes nothing, so it must succeed without
    // needing FluidSynth.
    EXPECT_EQ(mmSynthApplySetup(&setup, nullptr, 0), MMSYSERR_NOERROR);
    EXPECT_FALSE(mapped("libfluidsynth")) << "listing the devices or keeping the setup loaded FluidSynth";
    EXPECT_FALSE(mapped("libqorvina_fluid"));

    HMIDIOUT h = 0;
    // From here the module is needed: it brings in FluidSynth, so both names must now show up
    // among the mapped objects.
    ASSERT_EQ(midiOutOpen(&h, synth, 0, 0, 0), MMSYSERR_NOERROR);
    EXPECT_TRUE(mapped("libqorvina_fluid"));
    EXPECT_TRUE(mapped("libfluidsynth"));
    EXPECT_EQ(midiOutShortMsg(h, 0x7F4590), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutClose(h), MMSYSERR_NOERROR);
    // The shutdown completes the WAV file, so it comes before the file is removed.
    mmShutdownSynth();
    std::remove(wav.c_str());
}

} // namespace
