// The SoundFont the project installs (timgm6mb-soundfont). What a test hears must not depend
// on the General MIDI SoundFont the machine prefers (FluidR3_GM's organ, for one, fades for
// most of a second after All Sound Off), so the synthesizer tests use this one.
#pragma once

#include <unistd.h>

namespace qorvina::testing {

inline constexpr const char *kProjectSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

/// The project's SoundFont when it is installed, else nothing (the test skips).
inline const char *projectSoundFont()
{
    return ::access(kProjectSoundFont, R_OK) == 0 ? kProjectSoundFont : nullptr;
}

} // namespace qorvina::testing
