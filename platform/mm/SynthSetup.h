/*
 * The sound of the built-in synthesizer: its SoundFont, gain, reverb, chorus, polyphony,
 * audio output and sample rate.
 *
 * Gain, reverb, chorus and polyphony change the running synthesizer at once, while a song
 * plays, with no gap. A new SoundFont or sample rate needs a synthesizer of its own: it is
 * built aside (the old one keeps sounding meanwhile) and takes over at the next open of
 * the device, or at once when the device is not open. A new audio output is opened at the
 * next open of the device, or at once when it is not open. Nothing here touches a device
 * other than the built-in synthesizer.
 */
#ifndef QORVINA_SYNTHSETUP_H
#define QORVINA_SYNTHSETUP_H

#include "mmsystem.h"

#ifdef __cplusplus
extern "C" {
#endif

/** Audio outputs of the synthesizer; automatic tries PulseAudio, ALSA, then JACK. */
#define MM_AUDIO_AUTO 0
#define MM_AUDIO_PULSE 1
#define MM_AUDIO_ALSA 2
#define MM_AUDIO_JACK 3

/** The ranges of the setup's values; a value outside its range reads as the default. */
#define MM_SYNTH_GAIN_MAX 2.0
#define MM_SYNTH_CHORUS_LEVEL_MAX 10.0
#define MM_SYNTH_POLYPHONY_MIN 16
#define MM_SYNTH_POLYPHONY_MAX 4096
#define MM_SYNTH_RATE_MIN 22050
#define MM_SYNTH_RATE_MAX 96000

typedef struct MMSYNTHSETUP {
    char soundFont[1024]; /**< path of a .sf2 / .sf3 file; empty: the first General MIDI one found */
    double gain;          /**< 0.0 to 2.0 (0.7) */
    int reverbOn;         /**< 1 on (1), 0 off */
    double reverbRoom;    /**< room size, 0.0 to 1.0 (0.2) */
    double reverbLevel;   /**< 0.0 to 1.0 (0.9) */
    int chorusOn;         /**< 1 on (1), 0 off */
    double chorusLevel;   /**< 0.0 to 10.0 (2.0) */
    int polyphony;        /**< voices, 16 to 4096 (256) */
    int audioOutput;      /**< MM_AUDIO_AUTO (the default) ... MM_AUDIO_JACK */
    int sampleRate;       /**< 22050 to 96000 (48000) */
} MMSYNTHSETUP;

/** Fills setup with the defaults: the sound the synthesizer had before it could be set up. */
QORVINA_MM_API void mmSynthDefaultSetup(MMSYNTHSETUP *setup);
/** Replaces every value outside its range (or not a number) by its default. Returns the
 *  number of values replaced. */
QORVINA_MM_API int mmSynthCheckSetup(MMSYNTHSETUP *setup);
/** The setup in force, or to be in force at the next open when a part of it waits. */
QORVINA_MM_API void mmSynthGetSetup(MMSYNTHSETUP *setup);

/**
 * Applies setup (values outside their range read as defaults). Gain, reverb, chorus and
 * polyphony change the sound at once. A different SoundFont or sample rate builds a new
 * synthesizer before this returns, which can take a while: call it off the user interface's
 * thread. When the new SoundFont cannot be loaded the old one stays, with everything
 * else applied, and message (size bytes, may be null) names the file and FluidSynth's
 * reason. A different audio output is opened when the device is next opened (at once when
 * it is closed); one that cannot be opened falls back to the automatic choice, and the
 * notice callback says so. QORVINA_SOUNDFONT, when it names a readable file, wins over the
 * setup's SoundFont. Returns MMSYSERR_NOERROR, or MMSYSERR_ERROR with the message.
 */
QORVINA_MM_API MMRESULT mmSynthApplySetup(const MMSYNTHSETUP *setup, char *message, uint32_t size);

/** Checks that path is a SoundFont FluidSynth can load, without changing anything:
 *  MMSYSERR_NOERROR, or MMSYSERR_ERROR with the reason in message. Slow for a large file. */
QORVINA_MM_API MMRESULT mmSynthCheckSoundFont(const char *path, char *message, uint32_t size);

/** The path of the SoundFont sounding now (empty before the synthesizer first starts, or
 *  when there is none); returns its length. */
QORVINA_MM_API uint32_t mmSynthSoundFontInUse(char *path, uint32_t size);
/** The voices the running synthesizer sounds now, those in their release included; 0
 *  before it first starts. A note that nothing will end keeps its voices here. */
QORVINA_MM_API int mmSynthActiveVoiceCount(void);
/** 1 while a new SoundFont or sample rate waits for the next open of the device. */
QORVINA_MM_API int mmSynthSwapPending(void);
/** The identifier of the built-in synthesizer in the device list, or -1 when there is none. */
QORVINA_MM_API int mmSynthDeviceId(void);

/** How many presets a plan holds loaded (and synthesizer channels beyond the song's 16
 *  keep them selected); the presets of a song beyond these load at their first use. */
#define MM_SYNTH_HELD_PRESETS 48

/** A preset as a song's program change names it: the drum channel's or a melodic one's,
 *  the bank its last bank select (controller 0) chose, and the program. */
typedef struct MMSYNTHPRESET {
    unsigned char drum;    /**< 1 for the drum channel (10, counted from 1) */
    unsigned char bank;    /**< bank select, 0 to 127 */
    unsigned char program; /**< 0 to 127 */
} MMSYNTHPRESET;

/**
 * What a song needs of the synthesizer before it plays. The synthesizer loads a sample
 * only for a preset that a channel uses: the presets named here are loaded and held until
 * the next plan, so that a program change in the song never waits for a load; the channels
 * of defaultChannels (bit n for channel n) get their default preset (the first program of
 * bank 0, the standard drum kit on the drum channel) at once, as a note sounding before any
 * program change needs it. Any other preset loads when a program change first names it,
 * and a channel's default when a note first sounds on it before any program change.
 */
typedef struct MMSYNTHPLAN {
    uint16_t defaultChannels;
    uint16_t count; /**< presets used, at most MM_SYNTH_HELD_PRESETS */
    MMSYNTHPRESET presets[MM_SYNTH_HELD_PRESETS];
} MMSYNTHPLAN;

/**
 * Makes the synthesizer ready to sound without a wait: builds it now when there is none
 * (its SoundFont's presets are read, no sample yet), opens its audio output and loads what
 * plan names (null keeps the last plan) into it, into a synthesizer waiting to take over,
 * and into every one built later until the next plan. Slow for a large SoundFont the first
 * time: call it off the user interface's thread. Opening the device afterwards is cheap.
 * Returns MMSYSERR_NOERROR, or MMSYSERR_ERROR with the reason in message (size bytes, may
 * be null) when the synthesizer cannot be built or sound.
 */
QORVINA_MM_API MMRESULT mmSynthPrepare(const MMSYNTHPLAN *plan, char *message, uint32_t size);

/** Called (on whichever thread opens the device, with the player's lock perhaps held: only
 *  queue the message) when the chosen audio output could not be opened and the automatic
 *  choice was taken instead. Null turns it off. */
typedef void (*MMSYNTHNOTICE)(const char *message, void *context);
QORVINA_MM_API void mmSynthSetNoticeCallback(MMSYNTHNOTICE callback, void *context);

#ifdef __cplusplus
}
#endif

#endif /* QORVINA_SYNTHSETUP_H */
