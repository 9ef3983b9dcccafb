/*
 * The multimedia services: MIDI output devices and the millisecond one-shot timer.
 *
 * The operations keep the names and the contracts of the classic multimedia system
 * interface, on Linux parts:
 *   - devices, in identifier order: the built-in synthesizer (FluidSynth, listed when a
 *     SoundFont is found), then every writable ALSA sequencer port; MIDI_MAPPER (-1)
 *     stands for device 0. QORVINA_MIDI_CAPTURE=FILE replaces the list by the single
 *     device "MIDI Capture", which appends every event to FILE as a line.
 *   - the timer: one timer thread, one-shot events that fire when timeGetTime() reaches
 *     the due millisecond; callbacks run on that thread.
 *
 * Plain C interface; every function is safe to call from any thread, the timer
 * callback included.
 */
#ifndef QORVINA_MMSYSTEM_H
#define QORVINA_MMSYSTEM_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define QORVINA_MM_API __attribute__((visibility("default")))
#else
#define QORVINA_MM_API
#endif

typedef uint32_t MMRESULT;
/** An open MIDI output: a number, never reused in a process; 0 is no device. */
typedef uint32_t HMIDIOUT;

#define MMSYSERR_NOERROR     0
#define MMSYSERR_ERROR       1   /* the device failed to open (no audio output, file not writable) */
#define MMSYSERR_BADDEVICEID 2
#define MMSYSERR_ALLOCATED   4   /* the device is already open */
#define MMSYSERR_INVALHANDLE 5
#define MMSYSERR_NODRIVER    6   /* no device at all */
#define MMSYSERR_INVALPARAM  11
#define TIMERR_NOERROR       0
#define TIMERR_NOCANDO       97

#define MIDI_MAPPER  (-1)

/* Technologies reported in MIDIOUTCAPS.wTechnology */
#define MOD_MIDIPORT 1
#define MOD_MAPPER   5
#define MOD_SWSYNTH  7

#define MAXPNAMELEN 32

typedef struct MIDIOUTCAPS {
    uint16_t wMid;
    uint16_t wPid;
    uint32_t vDriverVersion;
    char     szPname[MAXPNAMELEN];  /**< product name, at most 31 characters, NUL-terminated */
    uint16_t wTechnology;
    uint16_t wVoices;
    uint16_t wNotes;
    uint16_t wChannelMask;
    uint32_t dwSupport;
} MIDIOUTCAPS;

typedef struct TIMECAPS {
    uint16_t wPeriodMin;  /**< smallest period in milliseconds (1) */
    uint16_t wPeriodMax;  /**< largest period in milliseconds */
} TIMECAPS;

/** Timer callback: event identifier, message (0), the user word, two reserved words (0). */
typedef void (*LPTIMECALLBACK)(uint16_t timerId, uint16_t message, uint32_t user,
                               uint32_t dw1, uint32_t dw2);

#define TIME_ONESHOT  0x0000
#define TIME_PERIODIC 0x0001   /* not provided: timeSetEvent refuses it */

/* ---- MIDI output ---- */

/** Number of MIDI output devices (identifiers 0..count-1). Reads the device list afresh. */
QORVINA_MM_API uint32_t midiOutGetNumDevs(void);
/** Fills caps (up to size bytes) for deviceId, or for MIDI_MAPPER. */
QORVINA_MM_API MMRESULT midiOutGetDevCaps(int deviceId, MIDIOUTCAPS *caps, uint32_t size);
/**
 * Opens deviceId (MIDI_MAPPER = device 0) into *handle. No callbacks: callback,
 * instance and flags must be 0. MMSYSERR_ALLOCATED while the device is already open.
 * On failure *handle is set to 0.
 */
QORVINA_MM_API MMRESULT midiOutOpen(HMIDIOUT *handle, int deviceId, uintptr_t callback,
                                    uintptr_t instance, uint32_t flags);
/** Closes the device after turning off every note still sounding on it. */
QORVINA_MM_API MMRESULT midiOutClose(HMIDIOUT handle);
/**
 * Turns off every note still sounding on the device, with the same messages closing it
 * would send (one note-off per sounding note-on, every pedal that is down lifted), and
 * keeps it open. Nothing else is sent: programs and controllers stay.
 */
QORVINA_MM_API MMRESULT midiOutNotesOff(HMIDIOUT handle);
/**
 * Sends one short message at once: status in the low byte, then the data bytes.
 * A message whose status byte lacks bit 7 or whose data bytes have it is refused
 * (MMSYSERR_INVALPARAM) and nothing is sent.
 */
QORVINA_MM_API MMRESULT midiOutShortMsg(HMIDIOUT handle, uint32_t message);
/** Turns every note off on all 16 channels. */
QORVINA_MM_API MMRESULT midiOutReset(HMIDIOUT handle);

/* ---- Timer ---- */

QORVINA_MM_API MMRESULT timeGetDevCaps(TIMECAPS *caps, uint32_t size);
/** Requests a timer resolution of period ms; TIMERR_NOCANDO outside the capabilities. */
QORVINA_MM_API MMRESULT timeBeginPeriod(uint32_t period);
/** Ends a period begun before; TIMERR_NOCANDO when none with that period is begun. */
QORVINA_MM_API MMRESULT timeEndPeriod(uint32_t period);
/** Milliseconds of the monotonic clock, unsigned 32 bits (wraps after 49.7 days). */
QORVINA_MM_API uint32_t timeGetTime(void);
/**
 * Sets a one-shot event: callback(id, 0, user, 0, 0) runs once on the timer thread when
 * timeGetTime() reaches the current millisecond plus delay. Returns the identifier
 * (non-zero), or 0 when refused (no callback, TIME_PERIODIC).
 */
QORVINA_MM_API uint16_t timeSetEvent(uint32_t delay, uint32_t resolution, LPTIMECALLBACK callback,
                                     uint32_t user, uint32_t flags);
/**
 * Cancels a pending event. Never waits: a callback already running finishes on its
 * own (callers that share state with it check, under their lock, that the event is
 * still the one they expect). MMSYSERR_INVALPARAM when the event is not pending.
 */
QORVINA_MM_API MMRESULT timeKillEvent(uint16_t timerId);

#ifdef __cplusplus
}
#endif

#endif /* QORVINA_MMSYSTEM_H */
