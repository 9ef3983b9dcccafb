// A run without the built-in synthesizer's device module (QORVINA_FLUID_MODULE names a
// missing file, see CMakeLists.txt): the device is listed as before, refuses to open, and
// the reason names the module.
#include "SynthModuleSupport.h"
#include "SynthSetup.h"
#include "mmsystem.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using qorvina::test::haveSoundFont;

TEST(SynthModule, WithoutTheModuleTheDeviceIsListedAndRefusesToOpenSayingWhy)
{
    ASSERT_NE(std::getenv("QORVINA_FLUID_MODULE"), nullptr) << "run with QORVINA_FLUID_MODULE naming a missing file";
    if (!haveSoundFont())
        GTEST_SKIP() << "no General MIDI SoundFont installed";
    unsetenv("QORVINA_MIDI_CAPTURE");
    const std::string module = std::getenv("QORVINA_FLUID_MODULE");

    ::testing::internal::CaptureStderr();
    int synth = -1;
    MIDIOUTCAPS caps;
    ASSERT_NO_FATAL_FAILURE(qorvina::test::expectSynthListed(synth, caps));

    HMIDIOUT h = 0;
    EXPECT_EQ(midiOutOpen(&h, synth, 0, 0, 0), MMSYSERR_ERROR);
    EXPECT_EQ(h, 0u);
    EXPECT_EQ(midiOutOpen(&h, synth, 0, 0, 0), MMSYSERR_ERROR) << "the second try fails the same way";
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find(module), std::string::npos) << printed;
    EXPECT_EQ(printed.find("cannot start"), printed.rfind("cannot start")) << "said once per process: " << printed;

    // Checking a SoundFont and choosing another one say the same; the setup is kept.
    char message[2048] = "";
    EXPECT_EQ(mmSynthCheckSoundFont("/usr/share/sounds/sf2/default-GM.sf2", message, sizeof message),
              MMSYSERR_ERROR);
    EXPECT_NE(std::string(message).find(module), std::string::npos) << message;
    MMSYNTHSETUP before, wanted, after;
    mmSynthGetSetup(&before);
    wanted = before;
    std::snprintf(wanted.soundFont, sizeof wanted.soundFont, "%s", "/usr/share/sounds/sf2/TimGM6mb.sf2");
    message[0] = '\0';
    if (::access(wanted.soundFont, R_OK) == 0) {
        EXPECT_EQ(mmSynthApplySetup(&wanted, message, sizeof message), MMSYSERR_ERROR);
        EXPECT_NE(std::string(message).find("cannot be loaded"), std::string::npos) << message;
        mmSynthGetSetup(&after);
        EXPECT_STREQ(after.soundFont, before.soundFont);
    }
}

} // namespace
