/*
 * Services of the MIDI output devices as a whole: how many are open, and the shutdown of
 * the built-in synthesizer's audio output.
 */
#ifndef QORVINA_DEVICESERVICES_H
#define QORVINA_DEVICESERVICES_H

#include "mmsystem.h"

#ifdef __cplusplus
extern "C" {
#endif

/** Number of MIDI output devices open at this moment. */
QORVINA_MM_API int mmOpenDeviceCount(void);

/**
 * Shuts the built-in synthesizer's audio output down (closing a WAV file written through
 * QORVINA_SYNTH_WAV so that its header is complete); the next open starts it again.
 * Runs on its own when the process exits.
 */
QORVINA_MM_API void mmShutdownSynth(void);

#ifdef __cplusplus
}
#endif

#endif /* QORVINA_DEVICESERVICES_H */
