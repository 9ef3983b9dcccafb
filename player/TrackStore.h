// Internal view of the track store, shared by the store's exports and the playback engine.
#pragma once

#include "zentrax.h"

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
    unsigned char *slotStart[ZX_TRACK_SLOTS] = {};
    uint16_t fileFormat = 0;
};

/// The store instance of the process (state of the library, shared by every caller).
TrackStore &store();

/// Reads record i of slot s; the caller guarantees the bounds (i < capacity).
TrackEvent readRecord(int s, int32_t i);

/// Marks the store absent without freeing the block (used by the engine's initialisation).
void forgetStore();

/// Frees the store if present (MIDIFREEMEMORY without taking the lock).
void freeStore();

} // namespace zentrax::detail
