// libqorvina_fluid.so: the built-in synthesizer's calls into FluidSynth, loaded by the
// services at the synthesizer's first open (see FluidModule.h).
#include "CopyOut.h"
#include "FluidModule.h"
#include "MidiStatus.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

struct QorvinaFluidSynth {
    fluid_settings_t *settings = nullptr;
    fluid_synth_t *synth = nullptr;
};

struct QorvinaFluidDriver {
    fluid_audio_driver_t *driver = nullptr;
};

namespace {

using namespace qorvina;

// FluidSynth's messages stay off the terminal, but the last error of this thread is kept:
// it is the reason a SoundFont was refused.
thread_local std::string lastFluidError;
void keepFluidError(int level, const char *message, void *)
{
    if (level <= FLUID_ERR && message)
        lastFluidError = message;
}

void silenceFluid()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level)
            fluid_set_log_function(level, keepFluidError, nullptr);
    });
}

using qorvina::mm::copyOut;

int isSoundFont(const char *path)
{
    silenceFluid();
    return path && fluid_is_soundfont(path) ? 1 : 0;
}

void applyLive(QorvinaFluidSynth *s, const MMSYNTHSETUP *setup)
{
    fluid_synth_t *synth = s->synth;
    fluid_synth_set_gain(synth, static_cast<float>(setup->gain));
    fluid_synth_reverb_on(synth, -1, setup->reverbOn ? 1 : 0);
    fluid_synth_set_reverb_group_roomsize(synth, -1, setup->reverbRoom);
    fluid_synth_set_reverb_group_level(synth, -1, setup->reverbLevel);
    fluid_synth_chorus_on(synth, -1, setup->chorusOn ? 1 : 0);
    fluid_synth_set_chorus_group_level(synth, -1, setup->chorusLevel);
    fluid_synth_set_polyphony(synth, setup->polyphony);
}

void deleteSynth(QorvinaFluidSynth *s)
{
    if (!s)
        return;
    if (s->synth)
        delete_fluid_synth(s->synth);
    if (s->settings)
        delete_fluid_settings(s->settings);
    delete s;
}

QorvinaFluidSynth *newSynth(const char *soundFont, int sampleRate, const MMSYNTHSETUP *setup,
                            char *error, uint32_t size)
{
    silenceFluid();
    copyOut({}, error, size);
    auto *s = new QorvinaFluidSynth;
    s->settings = new_fluid_settings();
    if (!s->settings) {
        copyOut("FluidSynth cannot start.", error, size);
        deleteSynth(s);
        return nullptr;
    }
    fluid_settings_setnum(s->settings, "synth.sample-rate", sampleRate);
    fluid_settings_setint(s->settings, "synth.polyphony", setup->polyphony);
    fluid_settings_setnum(s->settings, "synth.gain", setup->gain);
    s->synth = new_fluid_synth(s->settings);
    lastFluidError.clear();
    if (!s->synth || fluid_synth_sfload(s->synth, soundFont, 1) == FLUID_FAILED) {
        copyOut(std::string("FluidSynth cannot load the SoundFont ") + soundFont +
                    (lastFluidError.empty() ? std::string(".") : ": " + lastFluidError),
                error, size);
        deleteSynth(s);
        return nullptr;
    }
    applyLive(s, setup);
    return s;
}

QorvinaFluidDriver *openDriver(QorvinaFluidSynth *s, const char *name, const char *wavFile)
{
    fluid_settings_t *settings = s->settings;
    if (wavFile) {
        // The file driver sleeps whole milliseconds per period: 480 frames at 48 kHz are
        // exactly 10 ms, so the file is written in real time.
        fluid_settings_setstr(settings, "audio.driver", "file");
        fluid_settings_setstr(settings, "audio.file.name", wavFile);
        fluid_settings_setstr(settings, "audio.file.type", "wav");
        fluid_settings_setint(settings, "audio.period-size", 480);
    } else {
        fluid_settings_setstr(settings, "audio.driver", name);
        if (std::strcmp(name, "jack") == 0)
            fluid_settings_setint(settings, "audio.jack.autoconnect", 1);
    }
    fluid_audio_driver_t *driver = new_fluid_audio_driver(settings, s->synth);
    if (!driver)
        return nullptr;
    return new QorvinaFluidDriver{driver};
}

void closeDriver(QorvinaFluidDriver *d)
{
    if (!d)
        return;
    delete_fluid_audio_driver(d->driver);
    delete d;
}

void send(QorvinaFluidSynth *s, uint32_t message)
{
    fluid_synth_t *synth = s->synth;
    const int status = midi::kindOf(static_cast<int>(message & 0xFF));
    const int ch = midi::channelOf(static_cast<int>(message & 0xFF));
    const int d1 = (message >> 8) & 0x7F, d2 = (message >> 16) & 0x7F;
    switch (status) {
    case midi::NoteOff: fluid_synth_noteoff(synth, ch, d1); break;
    case midi::NoteOn:
        if (d2 == 0)
            fluid_synth_noteoff(synth, ch, d1);
        else
            fluid_synth_noteon(synth, ch, d1, d2);
        break;
    case midi::KeyPressure: fluid_synth_key_pressure(synth, ch, d1, d2); break;
    case midi::Controller: fluid_synth_cc(synth, ch, d1, d2); break;
    case midi::ProgramChange: fluid_synth_program_change(synth, ch, d1); break;
    case midi::ChannelPressure: fluid_synth_channel_pressure(synth, ch, d1); break;
    case midi::PitchBend: fluid_synth_pitch_bend(synth, ch, d1 | (d2 << 7)); break;
    default: break; // system messages mean nothing to the synthesizer
    }
}

int activeVoices(QorvinaFluidSynth *s)
{
    return fluid_synth_get_active_voice_count(s->synth);
}

const QorvinaFluidModule kModule = {
    QORVINA_FLUID_MODULE_VERSION, isSoundFont, newSynth, deleteSynth, applyLive,
    openDriver, closeDriver, send, activeVoices,
};

} // namespace

extern "C" __attribute__((visibility("default"))) const QorvinaFluidModule *qorvinaFluidModule(void)
{
    return &kModule;
}
