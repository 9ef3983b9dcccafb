// What the synthesizer module's tests look at: which shared objects the process has
// mapped, whether this machine can sound the synthesizer at all, and how it is listed.
#pragma once

#include "SynthSetup.h"
#include "mmsystem.h"

#include <gtest/gtest.h>

#include <link.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace qorvina::test {

/// Whether a shared object whose path contains name is mapped into this process.
inline bool mapped(const char *name)
{
    struct Search {
        const char *name;
        bool found;
    } search{name, false};
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            auto *s = static_cast<Search *>(data);
            if (info->dlpi_name && std::string(info->dlpi_name).find(s->name) != std::string::npos)
                s->found = true;
            return 0;
        },
        &search);
    return search.found;
}

/// Whether the synthesizer finds a SoundFont (the device is listed only then).
inline bool haveSoundFont()
{
    return std::getenv("QORVINA_SOUNDFONT") || ::access("/usr/share/sounds/sf2/default-GM.sf2", R_OK) == 0 ||
           ::access("/usr/share/sounds/sf2/FluidR3_GM.sf2", R_OK) == 0 ||
           ::access("/usr/share/sounds/sf2/TimGM6mb.sf2", R_OK) == 0;
}

/// The built-in synthesizer is listed under its name: its device number and capabilities
/// (call through ASSERT_NO_FATAL_FAILURE).
inline void expectSynthListed(int &synth, MIDIOUTCAPS &caps)
{
    ASSERT_GE(midiOutGetNumDevs(), 1u);
    synth = mmSynthDeviceId();
    ASSERT_GE(synth, 0);
    ASSERT_EQ(midiOutGetDevCaps(synth, &caps, sizeof caps), MMSYSERR_NOERROR);
    EXPECT_STREQ(caps.szPname, "Built-in Synth (FluidSynth)");
}

} // namespace qorvina::test
