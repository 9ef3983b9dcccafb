// The track store through its exported C functions.
#include "zentrax.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

using Caps = std::array<int32_t, ZX_TRACK_SLOTS>;

// The exported functions take no store handle, so the tests share one store and one declared
// format within the process. The fixture gives each test the same start: no store, format 1.
class TrackStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        // TearDown only frees the store, so a test that declared format 0 relies on this place to
        // put format 1 back for the next one.
        MIDIFREEMEMORY();
        MIDISETFILEFORMAT(1);
    }
    void TearDown() override { MIDIFREEMEMORY(); }

    // Reads one record into a struct prefilled with values the tests don't store. A refused read
    // leaves the struct as it was, so a time of -7 means that nothing was copied, while a time of
    // 0 means that a zero record was.
    static TrackEvent get(int slot, int index)
    {
        TrackEvent e{-7, 7, 7, 7, 7};
        MIDIGETTRACKEVENT(static_cast<int16_t>(slot), static_cast<int16_t>(index), &e);
        return e;
    }
};

TEST_F(TrackStore, CallsWithoutAStoreAreRefusedOrDoNothing)
{
    // Slot 0, channel 0 and the note are all in range, so the missing store is the only reason
    // left for the refusal.
    EXPECT_EQ(MIDIADDTRACKEVENT(0, 0, 0, 0x90, 60, 100), ZX_ERR_MEMORY);
    EXPECT_EQ(MIDITRANSPOSETRACK(0, 12), ZX_ERR_MEMORY);
    // The length call has no error code for a missing store: it gives 0, the same as for an empty
    // slot.
    for (int s = 0; s < ZX_TRACK_SLOTS; ++s)
        EXPECT_EQ(MIDIGETTRACKLENGTH(static_cast<int16_t>(s)), 0);
    EXPECT_EQ(get(0, 0).time, -7);
    MIDIRESETTRACKS(); // harmless
}

TEST_F(TrackStore, AllZeroCapacitiesFailAndLeaveNoStore)
{
    // A working store comes first, so the test shows that a failed allocation also drops the store
    // before it. Slot 0 had room for 4 records, yet the add after the failure reports
    // ZX_ERR_MEMORY and not ZX_OK.
    Caps caps{};
    caps[0] = 4;
    ASSERT_EQ(MIDIALLOCMEMORY(caps.data()), ZX_OK);
    Caps zero{};
    EXPECT_EQ(MIDIALLOCMEMORY(zero.data()), ZX_ERR_MEMORY);
    EXPECT_EQ(MIDIADDTRACKEVENT(0, 0, 0, 0x90, 60, 100), ZX_ERR_MEMORY);
}

// Where a record lands depends on the declared format; tempo records always go to slot 0.
TEST_F(TrackStore, RoutesRecordsByFormat)
{
    // One add call and where its record must land. In format 0 the channel picks the slot, in
    // format 1 the slot argument does.
    struct Case {
        int format, slot, channel, status;
        int16_t result;
        int targetSlot; // -1: nowhere
    };
    const Case cases[] = {
        {0, 2, 5, 0x90, ZX_OK, 5},
        {1, 2, 5, 0x90, ZX_OK, 2},
        {0, 7, 0x51, 0x51, ZX_OK, 0},   // tempo with slot 7: slot 0, never -3
        {1, 20, 0x51, 0x51, ZX_OK, 0},  // tempo with a slot out of range
        {0, 0, 16, 0x90, ZX_ERR_RANGE, -1},
        {1, 0, 16, 0x90, ZX_ERR_RANGE, -1},
        {0, 16, 3, 0x90, ZX_ERR_RANGE, -1}, // slot tested before routing, also in format 0
        {1, -1, 3, 0x90, ZX_ERR_RANGE, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " slot " << c.slot
                                        << " channel " << c.channel);
        // Each slot has room for 2 records and each case starts with a new store, so a refusal
        // comes from a range check and never from a full slot.
        Caps caps;
        caps.fill(2);
        ASSERT_EQ(MIDIALLOCMEMORY(caps.data()), ZX_OK);
        MIDISETFILEFORMAT(static_cast<int16_t>(c.format));
        // 41248 doesn't fit a signed 16-bit argument. Subtracting 65536 gives -24288, which has
        // the same 16 bits, 0xA120.
        EXPECT_EQ(MIDIADDTRACKEVENT(static_cast<int16_t>(c.slot), static_cast<int16_t>(c.channel),
                                    480, static_cast<int16_t>(c.status), 7, 41248 - 65536),
                  c.result);
        // Looks at each slot, not just the target, to catch a record that lands twice or in the
        // wrong place. A target of -1 equals no slot number, so a refused record must leave each
        // length at 0.
        for (int s = 0; s < ZX_TRACK_SLOTS; ++s)
            EXPECT_EQ(MIDIGETTRACKLENGTH(static_cast<int16_t>(s)), s == c.targetSlot ? 1 : 0);
        if (c.targetSlot >= 0) {
            // Routing picks the slot but doesn't rewrite the record: a tempo record sent to slot 0
            // still carries 0x51 as its channel.
            TrackEvent e = get(c.targetSlot, 0);
            EXPECT_EQ(e.time, 480);
            EXPECT_EQ(e.channel, c.channel);
            EXPECT_EQ(e.status, c.status);
        }
    }
}

// A tempo needs more than 16 bits, so it is split over data1 and data2, and both must read back
// without a sign for the sum to come out right.
TEST_F(TrackStore, TempoIsStoredAsTwoUnsignedHalves)
{
    Caps caps{};
    // Only slot 0 has room. The add below names slot 3, which has none, so ZX_OK also proves that
    // the tempo record was sent to slot 0.
    caps[0] = 1;
    ASSERT_EQ(MIDIALLOCMEMORY(caps.data()), ZX_OK);
    // 500000 is 7 * 65536 + 41248. The low half goes in as the negative number -24288 and must
    // come back as 0xA120, or the sum would be 65536 too small.
    const int32_t tempo = 500000;
    ASSERT_EQ(MIDIADDTRACKEVENT(3, 0x51, 0, 0x51, static_cast<int16_t>(tempo >> 16),
                                static_cast<int16_t>(tempo & 0xFFFF)),
              ZX_OK);
    TrackEvent e = get(0, 0);
    EXPECT_EQ(e.data1, 7);
    EXPECT_EQ(e.data2, 0xA120);
    EXPECT_EQ(e.data1 * 65536 + e.data2, tempo);
}

TEST_F(TrackStore, SlotsAreBoundedByTheirCapacity)
{
    // Slots left at 0 are valid slots that can hold nothing. Slot 1 lies between two that have
    // room.
    Caps caps{};
    caps[0] = 3;
    caps[2] = 1;
    ASSERT_EQ(MIDIALLOCMEMORY(caps.data()), ZX_OK);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(MIDIADDTRACKEVENT(0, 0, i, 0x90, static_cast<int16_t>(60 + i), 100), ZX_OK);
    // The fourth record meets a capacity of 3. Slot 1 is full from the start, and an add to it
    // reports ZX_ERR_SLOT_FULL rather than a range error.
    EXPECT_EQ(MIDIADDTRACKEVENT(0, 0, 3, 0x90, 63, 100), ZX_ERR_SLOT_FULL);
    EXPECT_EQ(MIDIADDTRACKEVENT(1, 0, 0, 0x90, 60, 100), ZX_ERR_SLOT_FULL);
    EXPECT_EQ(MIDIGETTRACKLENGTH(0), 3);
    // Slots lie back to back: slot 2's record is not disturbed by slot 0's refusals.
    EXPECT_EQ(MIDIADDTRACKEVENT(2, 1, 9, 0xB0, 7, 80), ZX_OK);
    // The third note had key 60 + 2 = 62. It must still be there after the refused note with key
    // 63.
    EXPECT_EQ(get(0, 2).data1, 62);
    EXPECT_EQ(get(2, 0).status, 0xB0);
    // A slot number out of range has length 0, again without an error code.
    EXPECT_EQ(MIDIGETTRACKLENGTH(16), 0);
    EXPECT_EQ(MIDIGETTRACKLENGTH(-1), 0);
}

// Slot 1 has capacity 2 and holds one record, which gives three kinds of index: 0 is filled, 1 is
// allocated but unused, and 2 is outside. Callers that want only real records must stop at the
// length themselves.
TEST_F(TrackStore, ReadsAreBoundedByCapacityNotCount)
{
    Caps caps{};
    caps[1] = 2;
    ASSERT_EQ(MIDIALLOCMEMORY(caps.data()), ZX_OK);
    ASSERT_EQ(MIDIADDTRACKEVENT(1, 0, 5, 0x90, 60, 1), ZX_OK);
    EXPECT_EQ(get(1, 1).time, 0) << "between count and capacity: a zero record";
    EXPECT_EQ(get(1, 2).time, -7) << "at the capacity: unchanged";
    EXPECT_EQ(get(16, 0).time, -7);
    EXPECT_EQ(get(1, -1).time, -7);
    MIDIGETTRACKEVENT(1, 0, nullptr); // no crash
}

// A reset sets the counts back to 0 but leaves the capacities and the record bytes alone. A new
// allocation replaces the store and clears the bytes too.
TEST_F(TrackStore, ResetKeepsCapacitiesAndAllocAgainStartsEmpty)
{
    Caps caps{};
    caps[0] = 2;
    ASSERT_EQ(MIDIALLOCMEMORY(caps.data()), ZX_OK);
    ASSERT_EQ(MIDIADDTRACKEVENT(0, 0, 1, 0x90, 60, 100), ZX_OK);
    ASSERT_EQ(MIDIADDTRACKEVENT(0, 0, 2, 0x80, 60, 0), ZX_OK);
    MIDIRESETTRACKS();
    EXPECT_EQ(MIDIGETTRACKLENGTH(0), 0);
    EXPECT_EQ(get(0, 1).status, 0x80) << "records stay until overwritten";
    // Two adds fit and the third is refused, so the reset gave back the whole capacity of 2 and no
    // more.
    EXPECT_EQ(MIDIADDTRACKEVENT(0, 0, 1, 0x90, 60, 100), ZX_OK);
    EXPECT_EQ(MIDIADDTRACKEVENT(0, 0, 2, 0x80, 60, 0), ZX_OK);
    EXPECT_EQ(MIDIADDTRACKEVENT(0, 0, 3, 0x80, 60, 0), ZX_ERR_SLOT_FULL);

    // The filled store is not freed first: allocating over a live store is allowed and must not
    // let its records show through.
    ASSERT_EQ(MIDIALLOCMEMORY(caps.data()), ZX_OK);
    EXPECT_EQ(MIDIGETTRACKLENGTH(0), 0);
    EXPECT_EQ(get(0, 0).status, 0) << "a new store is zero-filled";
}

// Each store after a filled one, freed or not, reads zero records wherever nothing was added
// to it, whatever the layouts of the two (the memory of one may be reused by the next).
TEST_F(TrackStore, EveryNewStoreIsZeroAfterAFullOneWhateverTheLayouts)
{
    struct Layout {
        const char *name;
        Caps caps;
    };
    // The layouts put the slot borders in different places: 16 slots of 300 make 4800 records,
    // while the shifted one has 1, 2000 and 2400, or 4401 in total. Old records would then turn up
    // under other slot numbers.
    Caps all{};
    all.fill(300);
    Caps shifted{};
    shifted[0] = 1;
    shifted[3] = 2000;
    shifted[15] = 2400;
    Caps small{};
    small[7] = 3;
    Caps big{};
    big[0] = ZX_MAX_SLOT_EVENTS;
    big[9] = 200000; // a long song: more than the memory kept for the next store
    const Layout layouts[] = {{"16 slots", all}, {"the same again", all}, {"shifted", shifted},
                              {"small", small}, {"big", big}, {"small after big", small},
                              {"16 slots again", all}};
    // The first round allocates over the live store, the second frees it before each allocation.
    // Both ways must give a zeroed store.
    for (const bool freeFirst : {false, true}) {
        for (const Layout &l : layouts) {
            SCOPED_TRACE(testing::Message() << l.name << (freeFirst ? ", freed first" : ""));
            if (freeFirst)
                MIDIFREEMEMORY();
            ASSERT_EQ(MIDIALLOCMEMORY(l.caps.data()), ZX_OK);
            for (int s = 0; s < ZX_TRACK_SLOTS; ++s) {
                const int32_t cap = l.caps[static_cast<std::size_t>(s)];
                // The buffer starts with nonzero values in each field, so a read that reports
                // success without copying fails the zero check below.
                std::vector<TrackEvent> records(static_cast<std::size_t>(cap), TrackEvent{-1, 1, 1, 1, 1});
                // Reads the full capacity, not the count, which is 0 here. For a slot without
                // capacity the range is empty and the expected result is 0.
                ASSERT_EQ(MIDIGETTRACKEVENTS(static_cast<int16_t>(s), 0, cap, records.data()), cap);
                for (int32_t i = 0; i < cap; ++i) {
                    const TrackEvent &e = records[static_cast<std::size_t>(i)];
                    ASSERT_TRUE(e.time == 0 && e.channel == 0 && e.status == 0 && e.data1 == 0 &&
                                e.data2 == 0)
                        << "slot " << s << " record " << i;
                }
            }
            // Fill it (every slot to its capacity, or to the most a count reaches), empty it
            // and fill a part again, and transpose: all of it was written.
            for (int pass = 0; pass < 2; ++pass) {
                for (int s = 0; s < ZX_TRACK_SLOTS; ++s) {
                    // The first pass asks for the full capacity and the second for half, both cut
                    // at the count limit. 300 gives 300 and then 150; 200000 gives the limit both
                    // times, since half of it is still above.
                    const int32_t n = std::min<int32_t>(l.caps[static_cast<std::size_t>(s)] / (pass + 1),
                                                        ZX_MAX_SLOT_EVENTS);
                    // The channel equals the slot, but it is the slot argument that counts here,
                    // since the fixture declared format 1.
                    const std::vector<TrackEvent> notes(static_cast<std::size_t>(n),
                                                        TrackEvent{480, static_cast<uint16_t>(s), 0x90, 60, 100});
                    ASSERT_EQ(MIDIADDTRACKEVENTS(static_cast<int16_t>(s), notes.data(), n, nullptr), n);
                }
                // Resetting only between the passes leaves the second pass counted, so the
                // transpose below has records to change. The first pass's records still lie behind
                // them.
                if (pass == 0)
                    MIDIRESETTRACKS();
            }
            // Slots without records are transposed as well: having nothing to move counts as
            // success.
            for (int s = 0; s < ZX_TRACK_SLOTS; ++s)
                EXPECT_EQ(MIDITRANSPOSETRACK(static_cast<int16_t>(s), 1), ZX_OK);
        }
    }
}

// Slot 0 gets one record of each kind: note on, note off, controller, program change and tempo.
// Only the two note kinds have a key in data1; moving the tempo's 7 by 12 would change the speed
// of the song.
TEST_F(TrackStore, TransposeMovesOnlyNoteKeysWithoutClamping)
{
    Caps caps{};
    caps[0] = 5;
    caps[1] = 1;
    ASSERT_EQ(MIDIALLOCMEMORY(caps.data()), ZX_OK);
    MIDIADDTRACKEVENT(0, 0, 0, 0x90, 60, 100);
    MIDIADDTRACKEVENT(0, 0, 1, 0x80, 64, 0);
    MIDIADDTRACKEVENT(0, 0, 2, 0xB0, 7, 100);
    MIDIADDTRACKEVENT(0, 0, 3, 0xC0, 20, 0);
    MIDIADDTRACKEVENT(0, 0x51, 4, 0x51, 7, 41248 - 65536);
    MIDIADDTRACKEVENT(1, 0, 0, 0x90, 60, 100);

    EXPECT_EQ(MIDITRANSPOSETRACK(0, 12), ZX_OK);
    EXPECT_EQ(get(0, 0).data1, 72);
    EXPECT_EQ(get(0, 1).data1, 76);
    EXPECT_EQ(get(0, 2).data1, 7);
    EXPECT_EQ(get(0, 3).data1, 20);
    EXPECT_EQ(get(0, 4).data1, 7);
    EXPECT_EQ(get(1, 0).data1, 60) << "other slots untouched";

    // 60 - 70 is -10, which is stored in the unsigned field as 65526. The key is neither clamped
    // at 0 nor refused, so the cast back to a signed number is needed to see it.
    EXPECT_EQ(MIDITRANSPOSETRACK(1, -70), ZX_OK);
    EXPECT_EQ(static_cast<int16_t>(get(1, 0).data1), -10);
    // A slot out of range gives ZX_ERR_MEMORY here, not the ZX_ERR_RANGE that the add calls use.
    EXPECT_EQ(MIDITRANSPOSETRACK(16, 1), ZX_ERR_MEMORY);
}

// Even at 4 bytes a record, 32767 records take 131068 bytes, so an offset held in 16 bits would
// wrap. Each time equals its index, which makes a record read from the wrong place visible.
TEST_F(TrackStore, HoldsMoreThan64KilobytesAndFullSlots)
{
    Caps caps{};
    caps[0] = ZX_MAX_SLOT_EVENTS;
    caps[15] = 40000; // capacity may exceed what a 16-bit count can reach
    ASSERT_EQ(MIDIALLOCMEMORY(caps.data()), ZX_OK);
    for (int i = 0; i < ZX_MAX_SLOT_EVENTS; ++i)
        ASSERT_EQ(MIDIADDTRACKEVENT(0, 0, i, 0x90, static_cast<int16_t>(i & 0x7F), 1), ZX_OK);
    EXPECT_EQ(MIDIGETTRACKLENGTH(0), ZX_MAX_SLOT_EVENTS);
    EXPECT_EQ(get(0, 30000).time, 30000);
    for (int i = 0; i < ZX_MAX_SLOT_EVENTS; ++i)
        ASSERT_EQ(MIDIADDTRACKEVENT(15, 0, i, 0x90, 1, 1), ZX_OK);
    // 7233 records of the capacity are still free at this point; the count limit alone causes the
    // refusal.
    EXPECT_EQ(MIDIADDTRACKEVENT(15, 0, 0, 0x90, 1, 1), ZX_ERR_SLOT_FULL)
        << "a count never passes 32767";
    EXPECT_EQ(get(15, 32766).time, 32766);
}

// ---- Batches: the single-record rules, many records under one lock ----

TEST_F(TrackStore, ABatchKeepsEveryRuleOfTheSingleRecordCall)
{
    Caps caps{};
    caps[0] = 3;
    caps[2] = 2;
    ASSERT_EQ(MIDIALLOCMEMORY(caps.data()), ZX_OK);
    const TrackEvent batch[] = {
        {10, 1, 0x90, 60, 100},                  // slot 2
        {20, ZX_TEMPO_MARK, ZX_TEMPO_MARK, 7, 8}, // a tempo record: slot 0
        {30, 1, 0x80, 60, 0},                    // slot 2, now full
        {40, 1, 0x90, 62, 100},                  // refused: full
        {50, 16, 0x90, 62, 100},                 // channel out of range
    };
    // The call returns how many records were stored, and the array tells what became of each. A
    // refusal doesn't end the batch: the fifth record is still looked at after the fourth found
    // slot 2 full.
    std::array<int16_t, 5> results{};
    EXPECT_EQ(MIDIADDTRACKEVENTS(2, batch, 5, results.data()), 3);
    EXPECT_EQ(results, (std::array<int16_t, 5>{ZX_OK, ZX_OK, ZX_OK, ZX_ERR_SLOT_FULL, ZX_ERR_RANGE}));
    EXPECT_EQ(MIDIGETTRACKLENGTH(2), 2);
    EXPECT_EQ(MIDIGETTRACKLENGTH(0), 1);
    EXPECT_EQ(get(0, 0).time, 20);
    EXPECT_EQ(get(2, 1).status, 0x80);

    // A slot out of range takes only tempo records; format 0 routes by channel.
    EXPECT_EQ(MIDIADDTRACKEVENTS(16, batch, 2, results.data()), 1);
    // The note is refused because of slot 16, but the tempo record behind it still goes to slot 0,
    // hence the return value of 1.
    EXPECT_EQ(results[0], ZX_ERR_RANGE);
    MIDISETFILEFORMAT(0);
    MIDIRESETTRACKS();
    const TrackEvent byChannel[] = {{5, 2, 0x90, 60, 1}, {6, 0, 0x90, 61, 1}};
    // Slot 9 has no capacity, yet both records are stored, because format 0 sends them to slots 2
    // and 0 by channel. The null results pointer shows that the codes are optional.
    EXPECT_EQ(MIDIADDTRACKEVENTS(9, byChannel, 2, nullptr), 2);
    EXPECT_EQ(MIDIGETTRACKLENGTH(2), 1);
    EXPECT_EQ(MIDIGETTRACKLENGTH(0), 1);

    // Bad arguments and a freed store.
    EXPECT_EQ(MIDIADDTRACKEVENTS(0, batch, -1, nullptr), ZX_ERR_RANGE);
    EXPECT_EQ(MIDIADDTRACKEVENTS(0, nullptr, 1, nullptr), ZX_ERR_RANGE);
    // A null batch is an error only when the count says there is something to read.
    EXPECT_EQ(MIDIADDTRACKEVENTS(0, nullptr, 0, nullptr), 0);
    MIDIFREEMEMORY();
    // Filled with 9 so that each -1 below must have been written by the refused call itself.
    results.fill(9);
    EXPECT_EQ(MIDIADDTRACKEVENTS(0, batch, 5, results.data()), ZX_ERR_MEMORY);
    EXPECT_EQ(results, (std::array<int16_t, 5>{-1, -1, -1, -1, -1}));
}

// Whatever the mix (runs of one channel, channels out of range, tempo records, slots that
// fill up or lie out of range, formats 0 and 1), a batch stores what the single-record calls
// store, in the same order, with the same result per record.
TEST_F(TrackStore, ABatchStoresWhatSingleRecordsStore)
{
    // What one way of adding left behind: the counted records of each slot, the result per record
    // and the number stored.
    struct Image {
        std::array<std::vector<TrackEvent>, ZX_TRACK_SLOTS> slots;
        std::vector<int16_t> results;
        int32_t stored = 0;
    };
    const auto image = [this](std::vector<int16_t> results, int32_t stored) {
        Image img{{}, std::move(results), stored};
        for (int s = 0; s < ZX_TRACK_SLOTS; ++s)
            for (int i = 0; i < MIDIGETTRACKLENGTH(static_cast<int16_t>(s)); ++i)
                img.slots[static_cast<std::size_t>(s)].push_back(get(s, i));
        return img;
    };
    // A fixed seed gives the same rounds on each run, so a failing round number can be repeated.
    uint32_t seed = 7;
    const auto next = [&seed](uint32_t n) {
        // The unsigned arithmetic wraps by definition. The low 8 bits are dropped because in a
        // generator of this kind they repeat after a short cycle.
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        const auto format = static_cast<int16_t>(round % 2);
        // Rounds 8, 17, 26 and so on use slot 16, which is out of range. They alternate between
        // even and odd, so both formats meet it.
        const auto slot = static_cast<int16_t>(round % 9 == 8 ? 16 : next(16));
        Caps caps{};
        for (int32_t &c : caps)
            c = static_cast<int32_t>(next(round % 3 == 0 ? 40 : 400));
        // Keeps at least one capacity above 0, since an allocation with none fails.
        caps[0] += 1;
        std::vector<TrackEvent> batch(next(1500));
        uint16_t channel = static_cast<uint16_t>(next(16));
        for (std::size_t i = 0; i < batch.size(); ++i) {
            // Numbers up to 17 include two channels that are out of range.
            if (next(20) == 0) // mostly runs of one channel, as a track of a song has them
                channel = static_cast<uint16_t>(next(18));
            // The time is the record's place in the batch, so two records stored in the wrong
            // order differ when the slots are compared.
            batch[i] = {static_cast<int32_t>(i), channel, 0x90, static_cast<uint16_t>(next(128)), 1};
            if (next(50) == 0)
                batch[i] = {static_cast<int32_t>(i), ZX_TEMPO_MARK, ZX_TEMPO_MARK, 7, 0xA120};
        }
        const auto count = static_cast<int32_t>(batch.size());

        ASSERT_EQ(MIDIALLOCMEMORY(caps.data()), ZX_OK);
        MIDISETFILEFORMAT(format);
        std::vector<int16_t> single(batch.size());
        int32_t singleStored = 0;
        for (std::size_t i = 0; i < batch.size(); ++i) {
            const TrackEvent &e = batch[i];
            single[i] = MIDIADDTRACKEVENT(slot, static_cast<int16_t>(e.channel), e.time,
                                          static_cast<int16_t>(e.status), static_cast<int16_t>(e.data1),
                                          static_cast<int16_t>(e.data2));
            singleStored += single[i] == ZX_OK;
        }
        // The image must be taken before the next allocation, which replaces the store.
        const Image one = image(single, singleStored);

        ASSERT_EQ(MIDIALLOCMEMORY(caps.data()), ZX_OK);
        std::vector<int16_t> results(batch.size(), 9);
        const int32_t stored = MIDIADDTRACKEVENTS(slot, batch.data(), count, results.data());
        const Image many = image(results, stored);

        EXPECT_EQ(many.stored, one.stored);
        EXPECT_EQ(many.results, one.results);
        for (std::size_t s = 0; s < many.slots.size(); ++s) {
            ASSERT_EQ(many.slots[s].size(), one.slots[s].size()) << "slot " << s;
            // An empty vector may have a null data pointer, which must not be passed to memcmp
            // even with a size of 0.
            if (!many.slots[s].empty()) {
                EXPECT_EQ(0, std::memcmp(many.slots[s].data(), one.slots[s].data(),
                                         many.slots[s].size() * sizeof(TrackEvent)))
                    << "slot " << s;
            }
        }
    }
}

TEST_F(TrackStore, ALongBatchFillsASlotToItsLimitAndReadsBackInRanges)
{
    // The capacity is 10 above the count limit and the batch 5 above it, so the last five records
    // are refused because of the limit, not for lack of room.
    Caps caps{};
    caps[3] = ZX_MAX_SLOT_EVENTS + 10;
    ASSERT_EQ(MIDIALLOCMEMORY(caps.data()), ZX_OK);
    std::vector<TrackEvent> many(ZX_MAX_SLOT_EVENTS + 5);
    for (std::size_t i = 0; i < many.size(); ++i)
        many[i] = {static_cast<int32_t>(i), 0, 0x90, static_cast<uint16_t>(i % 128), 1};
    std::vector<int16_t> results(many.size());
    EXPECT_EQ(MIDIADDTRACKEVENTS(3, many.data(), static_cast<int32_t>(many.size()), results.data()),
              ZX_MAX_SLOT_EVENTS)
        << "a slot holds 32,767 records whatever its capacity";
    EXPECT_EQ(results[ZX_MAX_SLOT_EVENTS - 1], ZX_OK);
    EXPECT_EQ(results[ZX_MAX_SLOT_EVENTS], ZX_ERR_SLOT_FULL);

    std::vector<TrackEvent> back(ZX_MAX_SLOT_EVENTS + 10, TrackEvent{-1, 0, 0, 0, 0});
    EXPECT_EQ(MIDIGETTRACKEVENTS(3, 0, ZX_MAX_SLOT_EVENTS, back.data()), ZX_MAX_SLOT_EVENTS);
    // Checks both ends and the two records on either side of ZX_BATCH_RECORDS, where a long range
    // would be lost or doubled if it were split wrongly.
    for (int i : {0, ZX_BATCH_RECORDS - 1, ZX_BATCH_RECORDS, ZX_MAX_SLOT_EVENTS - 1})
        EXPECT_EQ(back[static_cast<std::size_t>(i)].time, i);
    // A range is cut at the slot's capacity (records past the count read as zero, as
    // the single read gives them), and nothing is read out of bounds.
    EXPECT_EQ(MIDIGETTRACKEVENTS(3, ZX_MAX_SLOT_EVENTS - 2, 100, back.data()), 12);
    // The range starts at 32765 and the capacity is 32777, which leaves 12 of the 100 asked for:
    // two stored records, then ten zero ones.
    EXPECT_EQ(back[1].time, ZX_MAX_SLOT_EVENTS - 1);
    EXPECT_EQ(back[2].time, 0);
    // A start at the capacity or below 0, a slot out of range, a null buffer and a freed store
    // each give 0 records, not an error code.
    EXPECT_EQ(MIDIGETTRACKEVENTS(3, caps[3], 1, back.data()), 0);
    EXPECT_EQ(MIDIGETTRACKEVENTS(3, -1, 1, back.data()), 0);
    EXPECT_EQ(MIDIGETTRACKEVENTS(16, 0, 1, back.data()), 0);
    EXPECT_EQ(MIDIGETTRACKEVENTS(3, 0, 1, nullptr), 0);
    MIDIFREEMEMORY();
    EXPECT_EQ(MIDIGETTRACKEVENTS(3, 0, 1, back.data()), 0);
}

} // namespace
