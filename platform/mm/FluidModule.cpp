// libqorvina_fluid.so: the built-in synthesizer's calls into FluidSynth, loaded by the
// services at the synthesizer's first open (see FluidModule.h).
#include "CopyOut.h"
#include "FluidModule.h"
#include "MidiStatus.h"

#include <fluidsynth.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>

namespace {
/// The song's channels; the synthesizer has MM_SYNTH_HELD_PRESETS more after them, on
/// which no note ever sounds: each keeps one held preset selected, so that its samples stay
/// loaded while the song's channels change programs.
constexpr int kSongChannels = 16;
constexpr int kHeldChannels = MM_SYNTH_HELD_PRESETS;
} // namespace

struct QorvinaFluidSynth {
    fluid_settings_t *settings = nullptr;
    fluid_synth_t *synth = nullptr;
    std::atomic<uint32_t> withPreset{0}; ///< bit per song channel that has a preset selected
    std::mutex holdMutex;                ///< guards the held presets
    MMSYNTHPRESET held[kHeldChannels] = {};
    bool holding[kHeldChannels] = {};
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
    // Only the samples of the presets in use are read: a General MIDI SoundFont can be
    // 150 MB, of which a song sounds a few instruments.
    fluid_settings_setint(s->settings, "synth.dynamic-sample-loading", 1);
    fluid_settings_setint(s->settings, "synth.midi-channels", kSongChannels + kHeldChannels);
    s->synth = new_fluid_synth(s->settings);
    lastFluidError.clear();
    // No preset is selected yet (that would load the piano and the drum kit whether the
    // song uses them or not): a channel gets its default at its first note or by a plan.
    if (!s->synth || fluid_synth_sfload(s->synth, soundFont, 0) == FLUID_FAILED) {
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

/// The preset a channel had after a reset: the first program of its bank (the standard
/// kit on the drum channel); loads its samples when no channel uses it yet.
void selectDefault(QorvinaFluidSynth *s, int ch)
{
    const uint32_t bit = 1u << ch;
    if (s->withPreset.load(std::memory_order_acquire) & bit)
        return;
    fluid_synth_program_change(s->synth, ch, 0);
    s->withPreset.fetch_or(bit, std::memory_order_acq_rel);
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
        if (d2 == 0) {
            fluid_synth_noteoff(synth, ch, d1);
        } else {
            selectDefault(s, ch);
            fluid_synth_noteon(synth, ch, d1, d2);
        }
        break;
    case midi::KeyPressure: fluid_synth_key_pressure(synth, ch, d1, d2); break;
    case midi::Controller: fluid_synth_cc(synth, ch, d1, d2); break;
    case midi::ProgramChange:
        s->withPreset.fetch_or(1u << ch, std::memory_order_acq_rel);
        fluid_synth_program_change(synth, ch, d1);
        break;
    case midi::ChannelPressure: fluid_synth_channel_pressure(synth, ch, d1); break;
    case midi::PitchBend: fluid_synth_pitch_bend(synth, ch, d1 | (d2 << 7)); break;
    default: break; // system messages mean nothing to the synthesizer
    }
}

int activeVoices(QorvinaFluidSynth *s)
{
    return fluid_synth_get_active_voice_count(s->synth);
}

bool samePreset(const MMSYNTHPRESET &a, const MMSYNTHPRESET &b)
{
    return a.drum == b.drum && a.bank == b.bank && a.program == b.program;
}

/// Selects p on a held channel the way the song's channel selects it (a bank select, then
/// the program change, on a channel of the same kind), so that FluidSynth picks the same
/// preset, its fallbacks included.
void selectHeld(QorvinaFluidSynth *s, int h, const MMSYNTHPRESET &p)
{
    const int ch = kSongChannels + h;
    fluid_synth_set_channel_type(s->synth, ch, p.drum ? CHANNEL_TYPE_DRUM : CHANNEL_TYPE_MELODIC);
    fluid_synth_cc(s->synth, ch, 0, p.bank & 0x7F);
    fluid_synth_program_change(s->synth, ch, p.program & 0x7F);
    s->held[h] = p;
    s->holding[h] = true;
}

void hold(QorvinaFluidSynth *s, const MMSYNTHPLAN *plan)
{
    std::lock_guard lock(s->holdMutex);
    const int count = std::min<int>(plan->count, kHeldChannels);
    bool placed[kHeldChannels] = {}, keep[kHeldChannels] = {};
    for (int h = 0; h < kHeldChannels; ++h)
        for (int i = 0; i < count && s->holding[h] && !keep[h]; ++i)
            if (!placed[i] && samePreset(s->held[h], plan->presets[i]))
                keep[h] = placed[i] = true;
    // The new presets go on free channels before the old ones are let go of, so that a
    // sample both use stays loaded.
    auto placeNew = [&] {
        int h = 0;
        for (int i = 0; i < count; ++i) {
            while (h < kHeldChannels && s->holding[h])
                ++h;
            if (placed[i] || h == kHeldChannels)
                continue;
            selectHeld(s, h, plan->presets[i]);
            keep[h] = placed[i] = true;
        }
    };
    placeNew();
    for (int h = 0; h < kHeldChannels; ++h)
        if (s->holding[h] && !keep[h]) {
            fluid_synth_unset_program(s->synth, kSongChannels + h);
            s->holding[h] = false;
        }
    placeNew();
    for (int ch = 0; ch < kSongChannels; ++ch)
        if (plan->defaultChannels & (1u << ch))
            selectDefault(s, ch);
}

const QorvinaFluidModule kModule = {
    QORVINA_FLUID_MODULE_VERSION, isSoundFont, newSynth, deleteSynth, applyLive,
    openDriver, closeDriver, send, activeVoices, hold,
};

} // namespace

extern "C" __attribute__((visibility("default"))) const QorvinaFluidModule *qorvinaFluidModule(void)
{
    return &kModule;
}
