// The pieces of the built-in synthesizer that its two files share: a FluidSynth synthesizer
// built for a SoundFont and a setup (SynthEngine.cpp), which the device that sounds it and
// swaps it (SynthDevice.cpp) holds. Private to the services library.
#pragma once

#include "FluidModule.h"
#include "mmsystem.h"

#include <string>

namespace qorvina::mm::synth {

/// The module, once a synthesizer has been asked for: every synthesizer and audio output was
/// made by it.
const QorvinaFluidModule *fluid();

/// A synthesizer with its settings and one SoundFont, not yet sounding.
struct Engine {
    QorvinaFluidSynth *synth = nullptr;
    std::string soundFont;
    int sampleRate = 0;
    unsigned planGeneration = 0; ///< the plan whose presets it holds

    explicit operator bool() const { return synth != nullptr; }

    void destroy()
    {
        if (synth)
            fluid()->deleteSynth(synth);
        synth = nullptr;
    }
};

/// The setup's live values applied to a synthesizer.
void applyLive(QorvinaFluidSynth *synth, const MMSYNTHSETUP &s);
/// The sample rate a new synthesizer runs at: the WAV file of QORVINA_SYNTH_WAV is always
/// written at 48 kHz, in 10 ms periods, so that it is written in real time.
int effectiveRate(const MMSYNTHSETUP &s);
/// Builds a synthesizer for soundFont with setup s; on failure the reason is in error.
Engine buildEngine(const std::string &soundFont, const MMSYNTHSETUP &s, std::string &error);
/// FluidSynth's name of an MM_AUDIO_ output; null for its own choice.
const char *driverName(int output);

/// The SoundFont the environment names, when it is readable; it wins over the setup.
const char *environmentSoundFont();
/// The first SoundFont found at the usual Debian places; empty when there is none.
std::string systemSoundFont();

} // namespace qorvina::mm::synth
