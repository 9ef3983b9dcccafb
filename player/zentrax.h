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
#define MPN_TEMPO     4   /* lParam: the tempo in force (the song's, scaled by the speed),
                             microseconds per quarter note */
#define MPN_LOOP      5   /* lParam: the pass through the loop that begins (2 at the first return) */
#define MPN_SPEED     6   /* lParam: the speed in percent, raised by the speed steps */
#define MPN_COUNTIN   7   /* lParam: the count-in click just sounded, from 1 */
#define MPN_WAIT      8   /* lParam: index of the note event within the monitored slot at
                             which the song holds for the player (MIDISETWAIT) */

/* The fastest tempo the player times by, microseconds per quarter note (60,000 bpm, far
 * faster than any song): a tempo below it (0 or negative too), given to MIDISTARTPLAY or
 * MIDISETTEMPO or met in a tempo record, plays as ZX_TEMPO_MIN. */
#define ZX_TEMPO_MIN    1000

/* Practice limits */
#define ZX_SPEED_MIN    25    /* percent of the song's tempo map */
#define ZX_SPEED_MAX    200
#define ZX_MAX_COUNTIN  64    /* clicks of a count-in */
#define ZX_MAX_METERS   256   /* time signatures of MIDISETMETERS */
#define ZX_MAX_HEARD_AGO 2000 /* ms: how far back MIDIRELEASEWAITSINCE times a hold's end */
#define ZX_CLICK_CHANNEL 9    /* General MIDI percussion */
#define ZX_CLICK_ACCENT  76   /* high wood block: the first beat of a bar */
#define ZX_CLICK_BEAT    77   /* low wood block: the other beats */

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

/* ---- Track store in batches ----
 * The same rules as the single-record calls, for many records under one take of the
 * player's lock (at most ZX_BATCH_RECORDS at a time, so that a timer pass never waits
 * longer than that many records take). */

#define ZX_BATCH_RECORDS 1024

/**
 * Adds count records, in order, each exactly as MIDIADDTRACKEVENT(slot, e.channel, e.time,
 * e.status, e.data1, e.data2) would: tempo records to slot 0, channel messages routed by
 * channel in format 0, a slot full at its capacity or at 32,767 records. results, when not
 * null, receives each record's result (0, -1, -3 or -4). Returns the number of records
 * stored; -1 (and every result -1) without a store, -3 for a negative count or a null
 * events with count above 0.
 */
ZENTRAX_API int32_t MIDIADDTRACKEVENTS(int16_t slot, const TrackEvent *events, int32_t count,
                                       int16_t *results);
/**
 * Copies records first .. first + count - 1 of slot into target, as that many
 * MIDIGETTRACKEVENT calls would, stopping at the slot's capacity. Returns the number of
 * records copied: 0 without a store, for a slot out of range, a negative first or count,
 * or a null target.
 */
ZENTRAX_API int32_t MIDIGETTRACKEVENTS(int16_t slot, int32_t first, int32_t count, TrackEvent *target);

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
 * Starts playback at position (ticks) on device deviceId (-1 = MIDI mapper), at tempo
 * microseconds per quarter note (at least ZX_TEMPO_MIN) until the song's own tempo records.
 * A timer pass that finds itself behind catches up by a bounded number of steps and goes
 * on at the next timer event, so that the other calls never wait long for it; a wait
 * longer than the timer's largest period is waited in steps of that period.
 * 0 started; -1 no store; -2 timer; -3 device or argument; -10 already playing.
 */
ZENTRAX_API int16_t MIDISTARTPLAY(ZX_HWND window, int16_t trackCount, int32_t tempo,
                                  int16_t division, int16_t deviceHandle,
                                  int16_t deviceId, int32_t position, int16_t monitored);
/** Stops playback; returns the position (ticks) at which it stands. */
ZENTRAX_API int32_t MIDISTOPPLAY(int16_t window);
/** Moves the position (ticks), restarting playback when it was running. */
ZENTRAX_API int32_t MIDISEEKPLAY(ZX_HWND window, int32_t position);
/** Sets the tempo in microseconds per quarter note (at least ZX_TEMPO_MIN, at most 0xFFFFFF:
 * the slowest a file holds). */
ZENTRAX_API int16_t MIDISETTEMPO(int32_t tempo);
/* ---- Practice: loop, speed, count-in and metronome ----
 * Each takes effect at the next timer pass, also while playing; all keep their values
 * across starts, stops and songs until they are set again. */

/**
 * Loops playback between start and end (ticks): a pass that reaches end turns off every
 * note sounding on the output, chases programs, controllers, pitch bend and tempo to
 * start (the last value of each before it) and goes on from start at once, as if start
 * followed end in the tempo map; nothing at or after end sounds. Playback that stands at
 * or after end when it reaches it is not held. Posts MPN_LOOP with the pass at each return.
 * start and end both -1 clear the loop. 0, or -3 when end is not after start or start is
 * negative (the loop is then unchanged).
 */
ZENTRAX_API int16_t MIDISETLOOP(int32_t start, int32_t end);
/**
 * Plays at percent (25..200) of the song's tempo map: every tempo of the song, and the
 * tempo given to MIDISTARTPLAY and MIDISETTEMPO, is scaled; MPN_TEMPO reports the tempo
 * in force, and is posted when the speed changes. 0, or -3 outside 25..200 (unchanged).
 */
ZENTRAX_API int16_t MIDISETSPEED(int16_t percent);
/**
 * The speed trainer: at each return to the loop's start the speed rises by step percent,
 * not beyond target, posting MPN_SPEED and MPN_TEMPO. step 0 stops it. 0, or -3 when step
 * is negative or above 175, or target lies outside 25..200.
 */
ZENTRAX_API int16_t MIDISETSPEEDSTEP(int16_t step, int16_t target);
/**
 * A count-in before each MIDISTARTPLAY: beats clicks (0 = none, at most 64), beatTicks
 * apart at the song's tempo where it starts (scaled by the speed), the first of every
 * beatsPerBar accented; the song's first pass follows the last click by one beat.
 * Posts MPN_COUNTIN for each click. 0, or -3 for values out of range (unchanged).
 */
ZENTRAX_API int16_t MIDISETCOUNTIN(int16_t beats, int16_t beatsPerBar, int32_t beatTicks);
/**
 * The click notes of the count-in and the metronome: channel (0..15), the key of a bar's
 * first beat, the key of the other beats, velocity (1..127). Each click ends the one
 * before. Initially channel 9, keys 76 and 77, velocity 100. 0, or -3 (unchanged).
 */
ZENTRAX_API int16_t MIDISETCLICKS(int16_t channel, int16_t accentKey, int16_t beatKey, int16_t velocity);
/**
 * The song's time signatures for the metronome: count (0..256) triples of longs
 * {tick, beats per bar, ticks per beat}, ticks rising; before the first (and with none)
 * 4/4 in quarter notes. Bars are counted from each time signature's tick. 0, or -3 for a
 * table out of order or with a value out of range (unchanged).
 */
ZENTRAX_API int16_t MIDISETMETERS(int16_t count, const int32_t *meters);
/** Metronome on (non-zero) or off: a click on every beat while the song plays. 0. */
ZENTRAX_API int16_t MIDISETMETRONOME(int16_t on);

/* ---- Practice: wait for the player ----
 * A piano tutor's wait mode: the song stands at each note of the monitored slot until the
 * program has heard the player sound it. */

/**
 * Wait mode on (non-zero) or off. While on, a pass that reaches a note-on of the monitored
 * slot (the first of a chord) holds the song there before it sends anything due at that
 * tick, in any slot: every note sounding on the output ends (the pedals are lifted), no
 * timer event is set and the position stands, and MPN_WAIT is posted with the index of
 * that note-on. The song goes on at MIDIRELEASEWAIT. A stop, a seek, a new start, MIDIMONCHAN
 * to another slot, or freeing or emptying the track store drops the hold; turning the mode
 * off while holding goes on as MIDIRELEASEWAIT does. Off at first; kept across starts,
 * stops and songs. 0, or -2 when the timer event that goes on cannot be set (playback
 * then stops).
 */
ZENTRAX_API int16_t MIDISETWAIT(int16_t on);
/**
 * Goes on from a hold of the wait mode: periodMin milliseconds later a pass sends what is
 * due at the held tick (the held note first in its slot, the pedals that were down before
 * it again) and the song plays on from there at its own pace, timed afresh from that pass
 * (the time spent waiting is not made up). MPN_POSITION is posted again with the held tick.
 * index is the note event MPN_WAIT named, or -1 for whichever hold stands. 0; -3 when the
 * song does not hold (at that note); -2 when no timer event can be set (playback stops).
 */
ZENTRAX_API int16_t MIDIRELEASEWAIT(int16_t index);
/**
 * Goes on from a hold as MIDIRELEASEWAIT does, but timed from heardMsAgo milliseconds before
 * now, when the player's note was heard to begin (0 to ZX_MAX_HEARD_AGO; beyond counts as
 * that): the held tick is sent at the next pass, periodMin milliseconds later, and what
 * follows comes heardMsAgo sooner than after MIDIRELEASEWAIT, at once when it is due by
 * then. The time it took to be sure of the note is thus not added to the song at every
 * note. Returns as MIDIRELEASEWAIT.
 */
ZENTRAX_API int16_t MIDIRELEASEWAITSINCE(int16_t index, int32_t heardMsAgo);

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
