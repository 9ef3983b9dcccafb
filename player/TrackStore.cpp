// The track store: one zero-filled block holding 16 slots of fixed-size event records.
#include "TrackStore.h"
#include "MidiStatus.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <sanitizer/asan_interface.h>
#include <sys/mman.h>
#include <unistd.h>

namespace midi = qorvina::midi;

namespace zentrax::detail {

std::recursive_mutex &playerMutex()
{
    static std::recursive_mutex m;
    return m;
}

TrackStore &store()
{
    static TrackStore s;
    return s;
}

TrackEvent readRecord(int s, int32_t i)
{
    TrackEvent e;
    std::memcpy(&e, store().slotStart[s] + static_cast<size_t>(i) * sizeof(TrackEvent), sizeof e);
    return e;
}

void forgetStore()
{
    store().block = nullptr;
}

namespace {

// Bytes kept unaddressable before the block, so that a read before slot 0 is caught by the
// address checker as it would be before a heap block.
constexpr std::size_t kLeadBytes = 64;
// A mapping up to this size is always kept for the next store; a larger one only while the
// next store needs at least a quarter of it, so a long song's pages do not stay for ever.
constexpr std::size_t kAlwaysKeptBytes = std::size_t{1} << 20;

// Under the address checker only the block of the store in use is addressable; the rest of
// the pages, and all of them while no store exists, are not (a use after MIDIFREEMEMORY or
// past the last slot is reported as for a heap block). Without the checker this does nothing.
void exposeOnly(TrackStore &st, const unsigned char *block, std::size_t bytes)
{
    if (!st.pages)
        return;
    ASAN_POISON_MEMORY_REGION(st.pages, st.pagesBytes);
    if (block)
        ASAN_UNPOISON_MEMORY_REGION(block, bytes);
}

void unmapPages(TrackStore &st)
{
    if (st.pages) {
        exposeOnly(st, st.pages, st.pagesBytes); // the system may hand these pages out again
        ::munmap(st.pages, st.pagesBytes);
    }
    st.pages = nullptr;
    st.pagesBytes = 0;
    std::fill(std::begin(st.slotUsed), std::end(st.slotUsed), 0);
}

// Zeroes what the last store wrote: in each slot the records up to the most its count
// reached. Everything else in the pages is still zero.
void clearUsed(TrackStore &st)
{
    for (int k = 0; k < ZX_TRACK_SLOTS; ++k) {
        if (st.slotUsed[k] > 0)
            std::memset(st.slotStart[k], 0, static_cast<std::size_t>(st.slotUsed[k]) * sizeof(TrackEvent));
        st.slotUsed[k] = 0;
    }
}

// A zero-filled block of the given size: the kept pages when they are large enough (only
// the records written into them are cleared), else fresh pages, which the system zero-fills
// as they are first touched. Null when the memory cannot be had.
unsigned char *zeroedBlock(TrackStore &st, std::size_t bytes)
{
    const std::size_t need = kLeadBytes + bytes;
    const bool fits = st.pages && need <= st.pagesBytes &&
                      (st.pagesBytes <= kAlwaysKeptBytes || need >= st.pagesBytes / 4);
    if (!fits) {
        unmapPages(st);
        const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        if (need > SIZE_MAX - page)
            return nullptr;
        const std::size_t size = (need + page - 1) / page * page;
        void *p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            return nullptr;
        st.pages = static_cast<unsigned char *>(p);
        st.pagesBytes = size;
    }
    exposeOnly(st, st.pages, st.pagesBytes);
    clearUsed(st);
    unsigned char *block = st.pages + kLeadBytes;
    exposeOnly(st, block, bytes);
    return block;
}

} // namespace

void freeStore()
{
    TrackStore &st = store();
    dropHold();
    st.block = nullptr;
    exposeOnly(st, nullptr, 0);
}

void releaseStore()
{
    freeStore();
    unmapPages(store());
}

namespace {

bool isTempo(int channel, int status)
{
    return channel == ZX_TEMPO_MARK && status == ZX_TEMPO_MARK;
}

bool slotInRange(int s)
{
    return s >= 0 && s < ZX_TRACK_SLOTS;
}

/// One record into the store, the lock held and the store present.
int16_t addRecordLocked(TrackStore &st, int16_t slot, int16_t channel, int32_t time, int16_t status,
                        int16_t data1, int16_t data2)
{
    const bool tempo = isTempo(channel, status);
    if (!tempo && (!slotInRange(slot) || channel < 0 || channel > 15))
        return ZX_ERR_RANGE;
    const int target = tempo ? 0 : (st.fileFormat == 0 ? channel : slot);
    // Counts are signed 16-bit numbers in this interface: a slot stops at 32767 records.
    if (st.slotCount[target] >= st.slotCapacity[target] ||
        st.slotCount[target] >= ZX_MAX_SLOT_EVENTS)
        return ZX_ERR_SLOT_FULL;
    TrackEvent e;
    e.time = time;
    e.channel = static_cast<uint16_t>(channel);
    e.status = static_cast<uint16_t>(status);
    e.data1 = static_cast<uint16_t>(data1);
    e.data2 = static_cast<uint16_t>(data2);
    std::memcpy(st.slotStart[target] + static_cast<size_t>(st.slotCount[target]) * sizeof e, &e,
                sizeof e);
    ++st.slotCount[target];
    st.slotUsed[target] = std::max<int32_t>(st.slotUsed[target], st.slotCount[target]);
    return ZX_OK;
}

/// How many of the records at e (at most max) one block copy may store: channel messages
/// for one slot (of `slot` in a format-1 song, of one channel in format 0) that fit into it.
/// Each of them would pass every test of addRecordLocked and be written as it is; 0 when
/// the first record needs those tests.
int32_t copyableRun(const TrackStore &st, int16_t slot, const TrackEvent *e, int32_t max)
{
    if (!slotInRange(slot) || e[0].channel > 15)
        return 0;
    const int target = st.fileFormat == 0 ? e[0].channel : slot;
    const int32_t room = std::min<int32_t>(st.slotCapacity[target], ZX_MAX_SLOT_EVENTS) -
                         st.slotCount[target];
    const int32_t limit = std::min(max, room);
    int32_t k = 0;
    if (st.fileFormat == 0)
        while (k < limit && e[k].channel == e[0].channel)
            ++k;
    else
        while (k < limit && e[k].channel <= 15)
            ++k;
    return k;
}

} // namespace
} // namespace zentrax::detail

using namespace zentrax::detail;

extern "C" {

int16_t MIDIALLOCMEMORY(const int32_t *capacities)
{
    std::lock_guard lock(playerMutex());
    freeStore();
    TrackStore &st = store();
    if (!capacities)
        return ZX_ERR_MEMORY;
    // The sum and the byte size are formed in 64 bits: capacities come from the caller
    // and a wrapped product would hand out a block smaller than the slots it describes.
    int64_t total = 0;
    for (int k = 0; k < ZX_TRACK_SLOTS; ++k) {
        st.slotCapacity[k] = capacities[k];
        if (capacities[k] < 0)
            return ZX_ERR_MEMORY;
        total += capacities[k];
    }
    if (total == 0)
        return ZX_ERR_MEMORY;
    const uint64_t bytes = static_cast<uint64_t>(total) * sizeof(TrackEvent);
    if (bytes > SIZE_MAX)
        return ZX_ERR_MEMORY;
    unsigned char *block = zeroedBlock(st, static_cast<size_t>(bytes));
    if (!block)
        return ZX_ERR_MEMORY;
    st.block = block;
    unsigned char *p = block;
    for (int k = 0; k < ZX_TRACK_SLOTS; ++k) {
        st.slotCount[k] = 0;
        st.slotStart[k] = p;
        p += static_cast<size_t>(st.slotCapacity[k]) * sizeof(TrackEvent);
    }
    return ZX_OK;
}

int16_t MIDIFREEMEMORY(void)
{
    std::lock_guard lock(playerMutex());
    freeStore();
    return ZX_OK;
}

int16_t MIDIADDTRACKEVENT(int16_t slot, int16_t channel, int32_t time, int16_t status,
                          int16_t data1, int16_t data2)
{
    std::lock_guard lock(playerMutex());
    TrackStore &st = store();
    if (!st.block)
        return ZX_ERR_MEMORY;
    return addRecordLocked(st, slot, channel, time, status, data1, data2);
}

int32_t MIDIADDTRACKEVENTS(int16_t slot, const TrackEvent *events, int32_t count, int16_t *results)
{
    if (count < 0 || (count > 0 && !events))
        return ZX_ERR_RANGE;
    int32_t stored = 0;
    for (int32_t done = 0; done < count;) {
        const int32_t n = std::min<int32_t>(count - done, ZX_BATCH_RECORDS);
        std::lock_guard lock(playerMutex());
        TrackStore &st = store();
        if (!st.block) {
            if (results)
                std::fill(results + done, results + count, static_cast<int16_t>(ZX_ERR_MEMORY));
            return done == 0 ? ZX_ERR_MEMORY : stored;
        }
        for (int32_t i = done; i < done + n; ++i) {
            if (const int32_t run = copyableRun(st, slot, events + i, done + n - i); run > 0) {
                const int target = st.fileFormat == 0 ? events[i].channel : slot;
                std::memcpy(st.slotStart[target] + static_cast<size_t>(st.slotCount[target]) * sizeof(TrackEvent),
                            events + i, static_cast<size_t>(run) * sizeof(TrackEvent));
                st.slotCount[target] = static_cast<int16_t>(st.slotCount[target] + run);
                st.slotUsed[target] = std::max<int32_t>(st.slotUsed[target], st.slotCount[target]);
                stored += run;
                if (results)
                    std::fill(results + i, results + i + run, static_cast<int16_t>(ZX_OK));
                i += run - 1;
                continue;
            }
            TrackEvent e;
            std::memcpy(&e, events + i, sizeof e);
            const int16_t r = addRecordLocked(st, slot, static_cast<int16_t>(e.channel), e.time,
                                              static_cast<int16_t>(e.status), static_cast<int16_t>(e.data1),
                                              static_cast<int16_t>(e.data2));
            stored += r == ZX_OK;
            if (results)
                results[i] = r;
        }
        done += n;
    }
    return stored;
}

int16_t MIDISETFILEFORMAT(int16_t format)
{
    std::lock_guard lock(playerMutex());
    store().fileFormat = static_cast<uint16_t>(format);
    return format;
}

int16_t MIDIRESETTRACKS(void)
{
    std::lock_guard lock(playerMutex());
    TrackStore &st = store();
    dropHold();
    if (st.block)
        for (auto &c : st.slotCount)
            c = 0;
    return ZX_OK;
}

int16_t MIDIGETTRACKLENGTH(int16_t slot)
{
    std::lock_guard lock(playerMutex());
    TrackStore &st = store();
    if (!st.block || !slotInRange(slot))
        return 0;
    return st.slotCount[slot];
}

int16_t MIDIGETTRACKEVENT(int16_t slot, int16_t index, TrackEvent *target)
{
    std::lock_guard lock(playerMutex());
    TrackStore &st = store();
    if (!target || !st.block || !slotInRange(slot) || index < 0 || index >= st.slotCapacity[slot])
        return ZX_OK;
    *target = readRecord(slot, index);
    return ZX_OK;
}

int32_t MIDIGETTRACKEVENTS(int16_t slot, int32_t first, int32_t count, TrackEvent *target)
{
    if (!target || first < 0 || count <= 0)
        return 0;
    int32_t copied = 0;
    while (copied < count) {
        std::lock_guard lock(playerMutex());
        TrackStore &st = store();
        if (!st.block || !slotInRange(slot))
            return copied;
        const int64_t from = static_cast<int64_t>(first) + copied;
        const int64_t left = std::min<int64_t>(count - copied, st.slotCapacity[slot] - from);
        if (left <= 0)
            return copied;
        const int32_t n = static_cast<int32_t>(std::min<int64_t>(left, ZX_BATCH_RECORDS));
        std::memcpy(target + copied, st.slotStart[slot] + static_cast<size_t>(from) * sizeof(TrackEvent),
                    static_cast<size_t>(n) * sizeof(TrackEvent));
        copied += n;
    }
    return copied;
}

int16_t MIDITRANSPOSETRACK(int16_t slot, int16_t semitones)
{
    std::lock_guard lock(playerMutex());
    TrackStore &st = store();
    if (!st.block || !slotInRange(slot))
        return ZX_ERR_MEMORY;
    // Records past the most the slot ever held are zero, so no note among them.
    for (int32_t i = 0; i < st.slotUsed[slot]; ++i) {
        TrackEvent e = readRecord(slot, i);
        if (e.status == midi::NoteOff || e.status == midi::NoteOn) {
            e.data1 = static_cast<uint16_t>(e.data1 + semitones);
            std::memcpy(st.slotStart[slot] + static_cast<size_t>(i) * sizeof e, &e, sizeof e);
        }
    }
    return ZX_OK;
}

} // extern "C"
