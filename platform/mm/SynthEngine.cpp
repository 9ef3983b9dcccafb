// The built-in synthesizer's engine: the SoundFont found (the environment's, or one at the
// usual Debian places), a FluidSynth synthesizer built for it through the device module, and
// the setup's defaults and ranges. Apart from the device (SynthDevice.cpp), which holds the
// synthesizer, sounds it and swaps it for a new one.
#include "Devices.h"
#include "CopyOut.h"
#include "SynthParts.h"
#include "SynthSetup.h"

#include <alsa/asoundlib.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace qorvina::mm {
namespace {

const char *const kSoundFontPlaces[] = {
    "/usr/share/sounds/sf2/default-GM.sf2",
    "/usr/share/sounds/sf2/FluidR3_GM.sf2",
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
    "/usr/share/soundfonts/default.sf2",
    "/usr/share/soundfonts/FluidR3_GM.sf2",
};

bool readable(const char *path)
{
    return path && *path && ::access(path, R_OK) == 0;
}

void silentAlsa(const char *, int, const char *, int, const char *, ...) {}

} // namespace

void silenceLibraries()
{
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(silentAlsa); });
}

namespace synth {
namespace {

/// The module, once a synthesizer has been asked for: every synthesizer and audio output
/// below was made by it. Atomic because the sound setup worker and an open may both set it.
std::atomic<const QorvinaFluidModule *> fluidModuleInUse{nullptr};

} // namespace

const QorvinaFluidModule *fluid() { return fluidModuleInUse.load(std::memory_order_acquire); }

const char *environmentSoundFont()
{
    const char *chosen = std::getenv("QORVINA_SOUNDFONT");
    return readable(chosen) ? chosen : nullptr;
}

std::string systemSoundFont()
{
    for (const char *place : kSoundFontPlaces)
        if (readable(place))
            return place;
    return {};
}

void applyLive(QorvinaFluidSynth *synth, const MMSYNTHSETUP &s)
{
    fluid()->applyLive(synth, &s);
}

int effectiveRate(const MMSYNTHSETUP &s)
{
    const char *wav = std::getenv("QORVINA_SYNTH_WAV");
    return wav && *wav ? 48000 : s.sampleRate;
}

Engine buildEngine(const std::string &soundFont, const MMSYNTHSETUP &s, std::string &error)
{
    silenceLibraries();
    Engine e;
    e.soundFont = soundFont;
    e.sampleRate = effectiveRate(s);
    if (soundFont.empty()) {
        error = "No SoundFont was found.";
        return e;
    }
    if (!readable(soundFont.c_str())) {
        error = "Cannot read the SoundFont " + soundFont + ": " + std::strerror(errno);
        return e;
    }
    const QorvinaFluidModule *module = fluidModule(error);
    if (!module)
        return e;
    fluidModuleInUse.store(module, std::memory_order_release);
    if (!module->isSoundFont(soundFont.c_str())) {
        error = "The file " + soundFont + " is not a SoundFont.";
        return e;
    }
    char reason[1024];
    e.synth = module->newSynth(soundFont.c_str(), e.sampleRate, &s, reason, sizeof reason);
    if (!e.synth)
        error = reason;
    return e;
}

const char *driverName(int output)
{
    switch (output) {
    case MM_AUDIO_PULSE: return "pulseaudio";
    case MM_AUDIO_ALSA: return "alsa";
    case MM_AUDIO_JACK: return "jack";
    default: return nullptr;
    }
}

} // namespace synth
} // namespace qorvina::mm

using namespace qorvina::mm;
using namespace qorvina::mm::synth;

extern "C" {

void mmSynthDefaultSetup(MMSYNTHSETUP *setup)
{
    if (!setup)
        return;
    *setup = MMSYNTHSETUP{};
    setup->gain = 0.7; // FluidSynth's default of 0.2 is quiet next to other players
    setup->reverbOn = 1;
    setup->reverbRoom = 0.2;
    setup->reverbLevel = 0.9;
    setup->chorusOn = 1;
    setup->chorusLevel = 2.0;
    setup->polyphony = 256;
    setup->audioOutput = MM_AUDIO_AUTO;
    setup->sampleRate = 48000;
}

int mmSynthCheckSetup(MMSYNTHSETUP *setup)
{
    if (!setup)
        return 0;
    MMSYNTHSETUP d;
    mmSynthDefaultSetup(&d);
    int replaced = 0;
    auto inRange = [&](double &v, double lo, double hi, double def) {
        if (!(v >= lo && v <= hi)) { // NaN fails both
            v = def;
            ++replaced;
        }
    };
    auto inRangeInt = [&](int &v, int lo, int hi, int def) {
        if (v < lo || v > hi) {
            v = def;
            ++replaced;
        }
    };
    inRange(setup->gain, 0.0, MM_SYNTH_GAIN_MAX, d.gain);
    inRangeInt(setup->reverbOn, 0, 1, d.reverbOn);
    inRange(setup->reverbRoom, 0.0, 1.0, d.reverbRoom);
    inRange(setup->reverbLevel, 0.0, 1.0, d.reverbLevel);
    inRangeInt(setup->chorusOn, 0, 1, d.chorusOn);
    inRange(setup->chorusLevel, 0.0, MM_SYNTH_CHORUS_LEVEL_MAX, d.chorusLevel);
    inRangeInt(setup->polyphony, MM_SYNTH_POLYPHONY_MIN, MM_SYNTH_POLYPHONY_MAX, d.polyphony);
    inRangeInt(setup->audioOutput, MM_AUDIO_AUTO, MM_AUDIO_JACK, d.audioOutput);
    inRangeInt(setup->sampleRate, MM_SYNTH_RATE_MIN, MM_SYNTH_RATE_MAX, d.sampleRate);
    if (!std::memchr(setup->soundFont, '\0', sizeof setup->soundFont)) {
        setup->soundFont[0] = '\0';
        ++replaced;
    }
    return replaced;
}

MMRESULT mmSynthCheckSoundFont(const char *path, char *message, uint32_t size)
{
    copyOut({}, message, size);
    MMSYNTHSETUP s;
    mmSynthDefaultSetup(&s);
    std::string error;
    Engine e = buildEngine(path ? path : "", s, error);
    const bool ok = static_cast<bool>(e);
    e.destroy();
    copyOut(error, message, size);
    return ok ? MMSYSERR_NOERROR : MMSYSERR_ERROR;
}

} // extern "C"
