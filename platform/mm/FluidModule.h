/*
 * The built-in synthesizer's device module, libqorvina_fluid.so: everything that calls
 * FluidSynth. FluidSynth pulls in a long chain of audio libraries (SDL2, JACK, PulseAudio,
 * libsndfile ...), so the services load this module only when the synthesizer first has
 * to sound or check a SoundFont; counting the devices and reading their capabilities never
 * need it. The module keeps no state of its own beyond FluidSynth's last error message:
 * which synthesizer is current, the setup and the SoundFont search stay in SynthDevice.cpp.
 *
 * The module's one export, QORVINA_FLUID_MODULE_ENTRY, returns its table of operations.
 * A table of another version is refused, so a module left from an older build cannot be
 * called with the wrong arguments.
 */
#ifndef QORVINA_FLUIDMODULE_H
#define QORVINA_FLUIDMODULE_H

#include "SynthSetup.h"

#ifdef __cplusplus
extern "C" {
#endif

#define QORVINA_FLUID_MODULE_VERSION 2
#define QORVINA_FLUID_MODULE_FILE "libqorvina_fluid.so"
#define QORVINA_FLUID_MODULE_ENTRY "qorvinaFluidModule"

/** A FluidSynth synthesizer with its settings and one SoundFont, whose samples load only
 *  for the presets its channels use. */
typedef struct QorvinaFluidSynth QorvinaFluidSynth;
/** An audio output rendering one synthesizer. */
typedef struct QorvinaFluidDriver QorvinaFluidDriver;

typedef struct QorvinaFluidModule {
    int version; /**< QORVINA_FLUID_MODULE_VERSION */
    /** 1 when path is a file FluidSynth takes for a SoundFont. */
    int (*isSoundFont)(const char *path);
    /** A synthesizer at sampleRate with setup's polyphony and gain and its live values,
     *  with soundFont loaded; null with the reason in error (size bytes) otherwise. */
    QorvinaFluidSynth *(*newSynth)(const char *soundFont, int sampleRate, const MMSYNTHSETUP *setup,
                                   char *error, uint32_t size);
    void (*deleteSynth)(QorvinaFluidSynth *synth);
    /** Gain, reverb, chorus and polyphony of setup, at once. */
    void (*applyLive)(QorvinaFluidSynth *synth, const MMSYNTHSETUP *setup);
    /** Opens the audio output driverName ("pulseaudio", "alsa", "jack") for synth, or, when
     *  wavFile is not null, the file driver writing wavFile in real time; null on failure. */
    QorvinaFluidDriver *(*openDriver)(QorvinaFluidSynth *synth, const char *driverName,
                                      const char *wavFile);
    void (*closeDriver)(QorvinaFluidDriver *driver);
    /** Plays one channel message (status byte first, as midiOutShortMsg takes it). A note on
     *  a channel that has no preset yet gives it its default first. */
    void (*send)(QorvinaFluidSynth *synth, uint32_t message);
    /** The voices synth is sounding now, releasing ones included. */
    int (*activeVoices)(QorvinaFluidSynth *synth);
    /** Loads and holds what plan names (see MMSYNTHPLAN), letting go of the presets held
     *  for the last plan that this one does not name. */
    void (*hold)(QorvinaFluidSynth *synth, const MMSYNTHPLAN *plan);
} QorvinaFluidModule;

typedef const QorvinaFluidModule *(*QorvinaFluidModuleEntry)(void);

#ifdef __cplusplus
}
#endif

#endif /* QORVINA_FLUIDMODULE_H */
