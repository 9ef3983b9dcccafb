// The display note list: one flat record per note of the selected track slot (key, start and
// end tick, and the slot's event that started it), built from the player library's track
// store. The tablature view, the note highlighting during playback and the hole usage counts
// all read it. It does not depend on the harp key or octave; those apply when it is drawn or
// counted.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qorvina::harp {

/// One note of the selected slot.
struct DisplayNote {
    uint16_t eventIndex;   ///< index within the slot of the note-on that starts the note
    uint8_t key;           ///< MIDI key (low byte of the note-on's data1)
    int32_t startTick;     ///< time of the note-on, ticks
    int32_t endTick;       ///< time of the event that ends it, ticks; always > startTick
};

/// The list: a zero-filled block that never moves, null while no block exists. Records are in
/// the order of their note-ons, so startTick never decreases along the list.
extern DisplayNote *displayNotes;
/// Number of valid records (0 = empty list). The block may hold more, zero-filled, records.
extern int16_t displayNoteCount;
/// Number of events the slot held at the last build.
extern int16_t trackEventCount;

/// Where the main window starts its search for the record of a note that has just sounded
/// (its MPN_NOTE handling). Kept with the note list because every build must reset it to 0
/// and the list must not depend on the window.
extern int16_t noteSearchIndex;

/// Rebuilds the list from track slot 0-15 and recounts the hole usage. 0 on success, -1 when
/// no memory block could be had (the user is told in a message box and the list is empty).
int16_t buildDisplayNotes(int16_t slot);

/// Told after every build of the list, an empty or failed one too, so that what is counted
/// from the list stays current. The hole usage installs its recount here: the list is the
/// lower layer and knows nothing of what is built on it. Null for none.
using NoteListListener = void (*)();
/// Installs the listener; returns the previous one.
NoteListListener setNoteListListener(NoteListListener listener);

/// Frees the block, if any, and empties the list (program shutdown).
void freeDisplayNotes();

/// The memory service behind the note block, a seam for tests that need allocation or
/// locking to fail. allocate returns zero-filled memory that never moves, or null.
struct NoteBlockMemory {
    void *(*allocate)(std::size_t bytes);
    bool (*lock)(void *block);
    void (*release)(void *block);
};
/// Installs a memory service; null members restore the default heap. Returns the previous one.
NoteBlockMemory setNoteBlockMemory(NoteBlockMemory memory);

} // namespace qorvina::harp
