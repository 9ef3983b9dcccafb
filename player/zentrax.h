/*
 * zentrax: the Qorvina MIDI player library.
 *
 * Holds the events of one song in 16 track slots (the track store) and plays
 * them on a MIDI output device from one-shot timer events, reporting progress
 * to a window by posted WM_MIDIPLAYER messages.
 *
 * Plain C interface: every function has C linkage, never throws, and returns
 * 0 for success or a small negative code (see ZX_ERR_*). 16-bit arguments
 * and results are int16_t, "long" values int32_t.
 */
#ifndef ZENTRAX_H
#define ZENTRAX_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define ZENTRAX_API __attribute__((visibility("default")))
#else
#define ZENTRAX_API
#endif

/** A window handle: a number in the platform's window registry (0 = none). */
typedef uint32_t ZX_HWND;

/** One event record of the track store: 12 bytes, no padding. */
#pragma pack(push, 1)
typedef struct TrackEvent {
    int32_t  time;     /**< absolute time in ticks from the start of the song */
    uint16_t channel;  /**< MIDI channel 0..15; 0x51 in a tempo record */
    uint16_t status;   /**< status byte without channel bits; 0x51 in a tempo record */
    uint16_t data1;    /**< first data byte; high 16 bits of the tempo in a tempo record */
    uint16_t data2;    /**< second data byte; low 16 bits of the tempo in a tempo record */
} TrackEvent;
#pragma pack(pop)

#define ZX_TRACK_SLOTS     16
#define ZX_TEMPO_MARK      0x51   /* channel and status of a tempo record */
#define ZX_MAX_SLOT_EVENTS 32767

/* Result codes */
#define ZX_OK              0
#define ZX_ERR_MEMORY      (-1)   /* no store allocated, or no memory */
#define ZX_ERR_TIMER       (-2)
#define ZX_ERR_RANGE       (-3)   /* device, slot or argument out of range */
#define ZX_ERR_SLOT_FULL   (-4)
#define ZX_ERR_PLAYING     (-10)  /* already playing */

/* Play modes (MIDISETSOLOFLAG) */
#define PLAY_ALL  0
#define PLAY_SOLO 1
#define PLAY_MUTE 2

/* The message the engine posts to its notify window, and its wParam codes. */
#define WM_MIDIPLAYER 0x0801
#define MPN_POSITION  0   /* lParam: new position in ticks */
#define MPN_NOTE      1   /* lParam: index of the note event within the monitored slot */
#define MPN_END       3   /* lParam: final position */
#define MPN_TEMPO     4   /* lParam: new tempo, microseconds per quarter note */

/* ---- Track store ---- */

/** Sizes the store: capacities[16] records for slots 0..15. 0, or -1 without memory. */
ZENTRAX_API int16_t MIDIALLOCMEMORY(const int32_t *capacities);
/** Releases the store, if any. */
ZENTRAX_API int16_t MIDIFREEMEMORY(void);
/** Adds one record. 0; -1 no store; -3 slot/channel out of range; -4 slot full. */
ZENTRAX_API int16_t MIDIADDTRACKEVENT(int16_t slot, int16_t channel, int32_t time,
                                      int16_t status, int16_t data1, int16_t data2);
/** Declares the file format: 0 routes channel messages by channel, others by slot. */
ZENTRAX_API int16_t MIDISETFILEFORMAT(int16_t format);
/** Empties every slot, keeping the store and its capacities. */
ZENTRAX_API int16_t MIDIRESETTRACKS(void);
/** Number of records in a slot; 0 without store or for a slot out of range. */
ZENTRAX_API int16_t MIDIGETTRACKLENGTH(int16_t slot);
/** Copies record index of slot into *target (unchanged when out of range). */
ZENTRAX_API int16_t MIDIGETTRACKEVENT(int16_t slot, int16_t index, TrackEvent *target);
/** Adds semitones to the key of every note record of slot (no clamping). 0 or -1. */
ZENTRAX_API int16_t MIDITRANSPOSETRACK(int16_t slot, int16_t semitones);

/* ---- Playback engine ---- */

/** Initialises the engine; 0, or -2 when the timer capabilities cannot be read. */
ZENTRAX_API int16_t MIDIPLAYERINIT(void);
/** Stops playback and frees the track store. */
ZENTRAX_API int16_t MIDIPLAYEREND(void);
/** Sets the monitored track slot (0..15, or -1 for none). */
ZENTRAX_API int16_t MIDIMONCHAN(int16_t slot);
/** Sets the play mode: PLAY_ALL, PLAY_SOLO or PLAY_MUTE. */
ZENTRAX_API int16_t MIDISETSOLOFLAG(int16_t mode);
/** 1 while playing, else 0. */
ZENTRAX_API int16_t MIDIISPLAYING(void);
/**
 * Starts playback at position (ticks) on device deviceId (-1 = MIDI mapper).
 * 0 started; -1 no store; -2 timer; -3 device or argument; -10 already playing.
 */
ZENTRAX_API int16_t MIDISTARTPLAY(ZX_HWND window, int16_t trackCount, int32_t tempo,
                                  int16_t division, int16_t deviceHandle,
                                  int16_t deviceId, int32_t position, int16_t monitored);
/** Stops playback; returns the position (ticks) at which it stands. */
ZENTRAX_API int32_t MIDISTOPPLAY(int16_t window);
/** Moves the position (ticks), restarting playback when it was running. */
ZENTRAX_API int32_t MIDISEEKPLAY(ZX_HWND window, int32_t position);
/** Sets the tempo in microseconds per quarter note. */
ZENTRAX_API int16_t MIDISETTEMPO(int32_t tempo);
/** The timer callback; called only by the platform timer. */
ZENTRAX_API void MIDIINTTIMERHANDLER(uint16_t timerId, uint16_t message, uint32_t user,
                                     uint32_t dw1, uint32_t dw2);

#ifdef __cplusplus
}
#endif

#include <stddef.h>
#ifdef __cplusplus
#define ZX_STATIC_ASSERT(c, m) static_assert(c, m)
#else
#define ZX_STATIC_ASSERT(c, m) _Static_assert(c, m)
#endif
ZX_STATIC_ASSERT(sizeof(TrackEvent) == 12, "TrackEvent must be 12 bytes");
ZX_STATIC_ASSERT(offsetof(TrackEvent, time) == 0 && offsetof(TrackEvent, channel) == 4 &&
                 offsetof(TrackEvent, status) == 6 && offsetof(TrackEvent, data1) == 8 &&
                 offsetof(TrackEvent, data2) == 10, "TrackEvent fields in order, no padding");
#undef ZX_STATIC_ASSERT

#endif /* ZENTRAX_H */
