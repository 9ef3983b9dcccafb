// The built-in synthesizer: FluidSynth with a General MIDI SoundFont. The SoundFont is
// loaded once per process and the synthesizer and its audio output stay up, so that
// opening and closing the device (the player does it on every change of play mode) is cheap.
#include "Devices.h"
#include "MidiStatus.h"
#include "mmsystem.h"

#include <alsa/asoundlib.h>
#include <fluidsynth.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

namespace qorvina::mm {
namespace {

constexpr double kGain = 0.7; // FluidSynth's default of 0.2 is quiet next to other players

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

/// QORVINA_SOUNDFONT when it names a readable file, else the first SoundFont found at
/// the usual Debian places; empty when there is none.
std::string findSoundFont()
{
    const char *chosen = std::getenv("QORVINA_SOUNDFONT");
    if (readable(chosen))
        return chosen;
    for (const char *place : kSoundFontPlaces)
        if (readable(place))
            return place;
    return {};
}

void silentAlsa(const char *, int, const char *, int, const char *, ...) {}
void silentFluid(int, const char *, void *) {}

} // namespace

void silenceLibraries()
{
    static std::once_flag once;
    std::call_once(once, [] {
        snd_lib_error_set_handler(silentAlsa);
        for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level)
            fluid_set_log_function(level, silentFluid, nullptr);
    });
}

namespace {

class Synth {
public:
    static Synth &instance()
    {
        static Synth *s = new Synth; // torn down by the exit hook, never by static destruction
        return *s;
    }

    /// The running synthesizer, started on first use; null when it cannot sound.
    fluid_synth_t *start(const std::string &soundFont)
    {
        std::lock_guard lock(mutex_);
        if (!synth_) {
            silenceLibraries();
            settings_ = new_fluid_settings();
            if (!settings_)
                return nullptr;
            fluid_settings_setnum(settings_, "synth.gain", kGain);
            fluid_settings_setnum(settings_, "synth.sample-rate", 48000.0);
            synth_ = new_fluid_synth(settings_);
            if (!synth_ || fluid_synth_sfload(synth_, soundFont.c_str(), 1) == FLUID_FAILED) {
                teardownLocked();
                return nullptr;
            }
        }
        if (!driver_)
            driver_ = openDriverLocked();
        return driver_ ? synth_ : nullptr;
    }

    fluid_synth_t *synth()
    {
        std::lock_guard lock(mutex_);
        return synth_;
    }

    void stopAudio()
    {
        std::lock_guard lock(mutex_);
        if (driver_)
            delete_fluid_audio_driver(driver_);
        driver_ = nullptr;
    }

    void teardown()
    {
        std::lock_guard lock(mutex_);
        teardownLocked();
    }

private:
    fluid_audio_driver_t *openDriverLocked()
    {
        const char *wav = std::getenv("QORVINA_SYNTH_WAV");
        if (wav && *wav) {
            // The file driver sleeps whole milliseconds per period: 480 frames at 48 kHz
            // are exactly 10 ms, so the file is written in real time.
            fluid_settings_setstr(settings_, "audio.driver", "file");
            fluid_settings_setstr(settings_, "audio.file.name", wav);
            fluid_settings_setstr(settings_, "audio.file.type", "wav");
            fluid_settings_setint(settings_, "audio.period-size", 480);
            return new_fluid_audio_driver(settings_, synth_);
        }
        for (const char *name : {"pulseaudio", "alsa", "jack"}) {
            fluid_settings_setstr(settings_, "audio.driver", name);
            if (std::string(name) == "jack")
                fluid_settings_setint(settings_, "audio.jack.autoconnect", 1);
            if (fluid_audio_driver_t *d = new_fluid_audio_driver(settings_, synth_))
                return d;
        }
        return nullptr;
    }

    void teardownLocked()
    {
        if (driver_)
            delete_fluid_audio_driver(driver_);
        if (synth_)
            delete_fluid_synth(synth_);
        if (settings_)
            delete_fluid_settings(settings_);
        driver_ = nullptr;
        synth_ = nullptr;
        settings_ = nullptr;
    }

    std::mutex mutex_;
    fluid_settings_t *settings_ = nullptr;
    fluid_synth_t *synth_ = nullptr;
    fluid_audio_driver_t *driver_ = nullptr;
};

class SynthPort : public Port {
public:
    explicit SynthPort(fluid_synth_t *synth) : synth_(synth) {}

    void send(uint32_t message, int) override
    {
        const int status = midi::kindOf(message), ch = midi::channelOf(message);
        const int d1 = (message >> 8) & 0x7F, d2 = (message >> 16) & 0x7F;
        switch (status) {
        case midi::NoteOff: fluid_synth_noteoff(synth_, ch, d1); break;
        case midi::NoteOn:
            if (d2 == 0)
                fluid_synth_noteoff(synth_, ch, d1);
            else
                fluid_synth_noteon(synth_, ch, d1, d2);
            break;
        case midi::KeyPressure: fluid_synth_key_pressure(synth_, ch, d1, d2); break;
        case midi::Controller: fluid_synth_cc(synth_, ch, d1, d2); break;
        case midi::ProgramChange: fluid_synth_program_change(synth_, ch, d1); break;
        case midi::ChannelPressure: fluid_synth_channel_pressure(synth_, ch, d1); break;
        case midi::PitchBend: fluid_synth_pitch_bend(synth_, ch, d1 | (d2 << 7)); break;
        default: break; // system messages mean nothing to the synthesizer
        }
    }

    void reset(const std::vector<uint32_t> &messages) override
    {
        // FluidSynth takes the pedals, All Sound Off and All Notes Off as controllers.
        for (uint32_t m : messages)
            send(m, 3);
    }

private:
    fluid_synth_t *synth_;
};

class SynthDevice : public Device {
public:
    explicit SynthDevice(std::string soundFont) : soundFont_(std::move(soundFont)) {}
    std::string name() const override { return "Built-in Synth (FluidSynth)"; }
    std::string key() const override { return "synth"; }
    uint16_t technology() const override { return MOD_SWSYNTH; }
    std::unique_ptr<Port> open() override
    {
        fluid_synth_t *synth = Synth::instance().start(soundFont_);
        if (!synth)
            return nullptr;
        return std::make_unique<SynthPort>(synth);
    }

private:
    std::string soundFont_;
};

} // namespace

std::shared_ptr<Device> makeSynthDevice()
{
    std::string soundFont = findSoundFont();
    if (soundFont.empty())
        return nullptr;
    return std::make_shared<SynthDevice>(soundFont);
}

void shutdownSynth()
{
    Synth::instance().stopAudio();
}

void teardownSynth()
{
    Synth::instance().teardown();
}

} // namespace qorvina::mm
