#include "DisplayNotes.h"

#include "Notify.h"
#include "zentrax.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

namespace qorvina::harp {

DisplayNote *displayNotes = nullptr;
int16_t displayNoteCount = 0;
int16_t trackEventCount = 0;
int16_t noteSearchIndex = 0;

namespace {

constexpr uint16_t kNoteOff = 0x80;
constexpr uint16_t kNoteOn = 0x90;

void *heapAllocate(std::size_t bytes) { return std::calloc(1, bytes); }
// Heap blocks never move, so locking has nothing to do.
bool heapLock(void *) { return true; }
void heapRelease(void *block) { std::free(block); }

NoteBlockMemory &memory()
{
    static NoteBlockMemory m{heapAllocate, heapLock, heapRelease};
    return m;
}

// The block is owned here; the release function must be the one that allocated it, even if a
// test swaps the memory service while a block exists.
void (*blockRelease)(void *) = nullptr;

void dropBlock()
{
    if (displayNotes && blockRelease)
        blockRelease(displayNotes);
    displayNotes = nullptr;
    blockRelease = nullptr;
}

// Constant-initialised, so a listener installed by another unit's static initialiser is
// never overwritten by this one's.
NoteListListener listListener = nullptr;

void listBuilt()
{
    if (listListener)
        listListener();
}

bool startsNote(const TrackEvent &e) { return e.status == kNoteOn && e.data2 != 0; }

int16_t failBuild(const char *text)
{
    displayNoteCount = 0;
    ui::messageBox(text, "");
    listBuilt();
    return -1;
}

} // namespace

NoteListListener setNoteListListener(NoteListListener listener)
{
    const NoteListListener previous = listListener;
    listListener = listener;
    return previous;
}

NoteBlockMemory setNoteBlockMemory(NoteBlockMemory m)
{
    if (!m.allocate)
        m.allocate = heapAllocate;
    if (!m.lock)
        m.lock = heapLock;
    if (!m.release)
        m.release = heapRelease;
    const NoteBlockMemory previous = memory();
    memory() = m;
    return previous;
}

namespace {

// One read of the slot. Each note ends at the next note-off or note-on of its key on any
// channel of the slot, or at the slot's last event when none follows: walking back from
// the end, the next such event of every key is known at each note-on, so the list costs
// one pass however many notes are left hanging. Fills ends at each note-on; returns how
// many note-ons there are (the last event is never one: it can only end a note).
int findNoteEnds(const std::vector<TrackEvent> &events, std::vector<int32_t> &ends)
{
    const int length = static_cast<int>(events.size());
    std::array<int32_t, 256> nextOfKey;
    std::array<bool, 256> keySeen{};
    const int32_t lastTime = events.back().time;
    int count = 0;
    for (int i = length - 1; i >= 0; --i) {
        const TrackEvent &e = events[static_cast<std::size_t>(i)];
        const auto key = static_cast<uint8_t>(e.data1 & 0xFF);
        if (i + 1 < length && startsNote(e)) {
            ++count;
            ends[static_cast<std::size_t>(i)] = keySeen[key] ? nextOfKey[key] : lastTime;
        }
        if (e.status == kNoteOff || e.status == kNoteOn) {
            nextOfKey[key] = e.time;
            keySeen[key] = true;
        }
    }
    return count;
}

// Replaces the note block by a fixed, locked one of count notes; 0, or -1 with the box
// shown when there is no memory for it.
int16_t takeNoteBlock(int count)
{
    dropBlock();
    const NoteBlockMemory m = memory();
    auto *block = static_cast<DisplayNote *>(m.allocate(static_cast<std::size_t>(count) *
                                                        sizeof(DisplayNote)));
    if (!block)
        return failBuild("Not enough memory to display the notes!");
    if (!m.lock(block)) {
        m.release(block);
        return failBuild("Cannot lock memory to display the notes!");
    }
    displayNotes = block;
    blockRelease = m.release;
    return 0;
}

// Writes the notes into the block in event order; returns how many were kept.
int fillNotes(DisplayNote *block, int count, const std::vector<TrackEvent> &events,
              const std::vector<int32_t> &ends)
{
    const int length = static_cast<int>(events.size());
    int kept = 0;
    for (int i = 0; i + 1 < length && kept < count; ++i) {
        const TrackEvent &on = events[static_cast<std::size_t>(i)];
        if (!startsNote(on))
            continue;
        DisplayNote &note = block[kept];
        note.eventIndex = static_cast<uint16_t>(i);
        note.key = static_cast<uint8_t>(on.data1 & 0xFF);
        note.startTick = on.time;
        note.endTick = ends[static_cast<std::size_t>(i)];
        // A zero-length (or backward) note is dropped: the next kept note overwrites it.
        if (note.endTick > note.startTick)
            ++kept;
        else
            note = DisplayNote{};
    }
    return kept;
}

} // namespace

int16_t buildDisplayNotes(int16_t slot)
{
    displayNoteCount = 0;
    noteSearchIndex = 0;
    trackEventCount = MIDIGETTRACKLENGTH(slot);
    const int length = trackEventCount;
    if (length <= 1) {
        // The slot's last event is never examined: it can only end a note.
        listBuilt();
        return 0;
    }
    // In batches from the store, not one locked call per record. The two work lists keep
    // their room from build to build (only the UI thread builds): a track change or a
    // transposition rebuilds a long slot without asking the heap again.
    static std::vector<TrackEvent> events;
    static std::vector<int32_t> ends;
    events.resize(static_cast<std::size_t>(length));
    ends.resize(static_cast<std::size_t>(length));
    // Records the store did not hand over read as empty ones, as on a fresh list.
    const int copied = std::max(0, MIDIGETTRACKEVENTS(slot, 0, length, events.data()));
    std::fill(events.begin() + copied, events.end(), TrackEvent{});
    const int count = findNoteEnds(events, ends);
    if (count == 0) {
        // An empty list keeps any old block until a build replaces it.
        listBuilt();
        return 0;
    }
    if (const int16_t failed = takeNoteBlock(count))
        return failed;
    displayNoteCount = static_cast<int16_t>(fillNotes(displayNotes, count, events, ends));
    listBuilt();
    return 0;
}

void freeDisplayNotes()
{
    dropBlock();
    displayNoteCount = 0;
}

} // namespace qorvina::harp
