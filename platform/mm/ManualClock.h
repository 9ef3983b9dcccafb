/*
 * The test seam of the timer: a manual clock that tests move themselves.
 *
 * While the manual clock is on, timeGetTime() and the capture device read it, the timer
 * thread fires nothing, and due events run on the thread that moves the clock, so
 * playback tests run without sleeping and with exact times. The inspection functions
 * work with either clock.
 */
#ifndef QORVINA_MANUALCLOCK_H
#define QORVINA_MANUALCLOCK_H

#include "mmsystem.h"

#ifdef __cplusplus
extern "C" {
#endif

/** Switches the manual clock on (1) or off (0); either way pending events are dropped.
 *  The manual clock starts at startMicros. */
QORVINA_MM_API void mmUseManualClock(int on, uint64_t startMicros);
/** Sets the manual clock without running anything. */
QORVINA_MM_API void mmSetClock(uint64_t micros);
/** Runs every event due at the manual clock's time, in due order, including events that
 *  the callbacks set and that are due already. Returns how many ran. */
QORVINA_MM_API int mmRunDueTimers(void);
/** Moves the manual clock forward by micros, stopping at each event's due time to run
 *  it there. Returns how many events ran. */
QORVINA_MM_API int mmAdvanceClock(uint64_t micros);
/** The time of the clock in use, in microseconds. */
QORVINA_MM_API uint64_t mmClockMicros(void);

/** Number of events set and not yet fired. */
QORVINA_MM_API int mmPendingTimerCount(void);
/** 0 unknown or done, 1 pending, 2 its callback is running. */
QORVINA_MM_API int mmTimerEventState(uint16_t timerId);
/** Number of timeBeginPeriod calls not yet balanced by timeEndPeriod. */
QORVINA_MM_API int mmTimerPeriodsBegun(void);
#ifdef __cplusplus
}
#endif

#endif /* QORVINA_MANUALCLOCK_H */
