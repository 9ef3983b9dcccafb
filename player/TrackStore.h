// Internal view of the track store, shared by the store's exports and the playback engine.
#pragma once

#include "zentrax.h"

#include <cstddef>
#include <cstdint>
#include <mutex>

namespace zentrax::detail {

/// The one lock of the player's state: every export and every timer pass hold it,
/// so a pass running on the timer thread never interleaves with an exported call.
std::recursive_mutex &playerMutex();

struct TrackStore {
    unsigned char *block = nullptr;        ///< zero-filled, never moves while it exists
    int16_t slotCount[ZX_TRACK_SLOTS] = {};
    int32_t slotCapacity[ZX_TRACK_SLOTS] = {};
    /// Records of each slot written since the block was handed out (the most its count
    /// reached): every record past it is still zero.
    int32_t slotUsed[ZX_TRACK_SLOTS] = {};
    unsigned char *slotStart[ZX_TRACK_SLOTS] = {};
    uint16_t fileFormat = 0;
    /// The pages the block lies in. They stay mapped while no store exists, so that the next
    /// store reuses them and clears only the records the last one wrote; pages never
    /// touched are never faulted in.
    unsigned char *pages = nullptr;
    std::size_t pagesBytes = 0;
};

/// The store instance of the process (state of the library, shared by every caller).
TrackStore &store();

/// Reads record i of slot s; the caller guarantees the bounds (i < capacity).
TrackEvent readRecord(int s, int32_t i);

/// Marks the store absent without freeing the block (used by the engine's initialisation).
void forgetStore();

/// Frees the store if present (MIDIFREEMEMORY without taking the lock); its pages are kept
/// for the next store.
void freeStore();

/// Frees the store and gives its pages back to the system (the player's end).
void releaseStore();

/// The store is about to be freed or emptied: a hold of the engine at one of its notes is
/// dropped and the passes go on with whatever the store then holds (the engine's part).
void dropHold();

} // namespace zentrax::detail
