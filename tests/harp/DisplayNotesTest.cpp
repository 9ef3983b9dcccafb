// The display note list built from a track store filled through the library's exports, and
// the hole usage counts over it.
#include "DisplayNotes.h"
#include "HarpModel.h"
#include "HoleUsage.h"
#include "Notify.h"
#include "zentrax.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <ostream>
#include <random>
#include <vector>

namespace qorvina::harp {
namespace {

constexpr int16_t kSlot = 3;

struct Ev {
    int32_t time;
    int16_t status;
    int16_t key;
    int16_t velocity;
    int16_t channel = 0;
};
constexpr int16_t On = 0x90, Off = 0x80, Ctl = 0xB0;

struct Note {
    int eventIndex, key, start, end;
    bool operator==(const Note &) const = default;
};
void PrintTo(const Note &n, std::ostream *os)
{
    *os << "{event " << n.eventIndex << ", key " << n.key << ", " << n.start << "-" << n.end << "}";
}

class DisplayNotesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        harpKey = 5;
        harpOctave = 5;
        buildTabTable();
        freeDisplayNotes();
        previousSink = ui::setMessageSink(
            [this](const ui::MessageBoxRequest &r) { boxes.push_back(r); });
    }
    void TearDown() override
    {
        ui::setMessageSink(previousSink);
        setNoteBlockMemory({});
        setStatisticsObserver({});
        freeDisplayNotes();
        MIDIFREEMEMORY();
    }

    // Fills slot kSlot of a fresh format-1 store with the events, in order.
    static void fill(const std::vector<Ev> &events)
    {
        std::array<int32_t, ZX_TRACK_SLOTS> caps{};
        caps.fill(1);
        caps[kSlot] = static_cast<int32_t>(events.size()) + 1;
        ASSERT_EQ(MIDIALLOCMEMORY(caps.data()), 0);
        MIDISETFILEFORMAT(1);
        for (const Ev &e : events)
            ASSERT_EQ(MIDIADDTRACKEVENT(kSlot, e.channel, e.time, e.status, e.key, e.velocity), 0);
    }

    static std::vector<Note> notes()
    {
        std::vector<Note> v;
        for (int i = 0; i < displayNoteCount; ++i)
            v.push_back({displayNotes[i].eventIndex, displayNotes[i].key,
                         displayNotes[i].startTick, displayNotes[i].endTick});
        return v;
    }

    std::vector<ui::MessageBoxRequest> boxes;
    ui::MessageSink previousSink;
};


TEST_F(DisplayNotesTest, NotesEndAtTheNextEventOfTheirKey)
{
    struct Case {
        const char *what;
        std::vector<Ev> events;
        std::vector<std::array<int, 4>> expected; // event index, key, start, end
    };
    const std::vector<Case> cases = {
        {"a note-on as the slot's last event is never examined", {{0, Ctl, 7, 100}, {10, On, 60, 90}}, {}},
        {"a repeated note-on ends the sounding note",
         {{0, On, 60, 90}, {100, On, 60, 90}, {200, Off, 60, 0}},
         {{0, 60, 0, 100}, {1, 60, 100, 200}}},
        {"velocity 0 ends a note but never starts one",
         {{0, On, 60, 90}, {50, On, 60, 0}, {60, On, 62, 0}, {80, Off, 62, 0}},
         {{0, 60, 0, 50}}},
        {"without a note-off the note ends at the slot's last event",
         {{0, On, 60, 90}, {40, On, 64, 90}, {70, Off, 64, 0}, {300, Ctl, 7, 100}},
         {{0, 60, 0, 300}, {1, 64, 40, 70}}},
        {"ending at a last event of the same time drops the note",
         {{0, On, 62, 90}, {10, Off, 62, 0}, {20, On, 60, 90}, {20, Ctl, 7, 100}},
         {{0, 62, 0, 10}}},
        {"zero-length notes are dropped",
         {{10, On, 60, 90}, {10, Off, 60, 0}, {20, On, 62, 90}, {30, Off, 62, 0}, {40, Ctl, 7, 1}},
         {{2, 62, 20, 30}}},
        {"channels are not compared",
         {{0, On, 60, 90, 0}, {40, Off, 60, 0, 5}, {90, Off, 60, 0, 0}},
         {{0, 60, 0, 40}}},
        {"overlapping notes of different keys each keep their own end",
         {{0, On, 60, 90}, {10, On, 64, 90}, {20, On, 67, 90}, {50, Off, 64, 0}, {60, Off, 67, 0},
          {100, Off, 60, 0}},
         {{0, 60, 0, 100}, {1, 64, 10, 50}, {2, 67, 20, 60}}},
        {"controller and note-off events are not notes", {{0, Ctl, 60, 90}, {5, Off, 60, 90}, {9, Ctl, 1, 1}}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fill(c.events);
        EXPECT_EQ(buildDisplayNotes(kSlot), 0);
        EXPECT_EQ(trackEventCount, static_cast<int16_t>(c.events.size()));
        std::vector<Note> expected;
        for (const auto &n : c.expected)
            expected.push_back({n[0], n[1], n[2], n[3]});
        EXPECT_EQ(notes(), expected);
        EXPECT_TRUE(boxes.empty());
        MIDIFREEMEMORY();
    }
}

// The list is built in one pass over the slot; this checks it against the rule itself,
// applied note by note (a scan forward from each note-on), over random slots: many keys
// (transposed ones beyond 127 too), notes left hanging, times that go back.
TEST_F(DisplayNotesTest, OnePassBuildFollowsTheRuleNoteByNote)
{
    std::mt19937 rng(20261224);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        std::vector<Ev> events;
        int32_t time = 0;
        const int length = pick(0, 300);
        const int keys = pick(1, 40);
        for (int i = 0; i < length; ++i) {
            time += pick(0, 3) == 0 && time > 20 ? -pick(0, 20) : pick(0, 30);
            const int16_t status = std::array<int16_t, 4>{On, On, Off, Ctl}[pick(0, 3)];
            const auto key = static_cast<int16_t>(pick(0, 1) ? 60 + pick(0, keys) % 200 : pick(0, 255));
            events.push_back({time, status, key, static_cast<int16_t>(pick(0, 3) == 0 ? 0 : 90),
                              static_cast<int16_t>(pick(0, 15))});
        }
        std::vector<Note> expected;
        for (int i = 0; i + 1 < length; ++i) {
            const Ev &on = events[i];
            if (on.status != On || on.velocity == 0)
                continue;
            int32_t end = events.back().time;
            for (int j = i + 1; j < length; ++j)
                if ((events[j].status == On || events[j].status == Off) && events[j].key == on.key) {
                    end = events[j].time;
                    break;
                }
            if (end > on.time)
                expected.push_back({i, on.key, on.time, end});
        }
        fill(events);
        EXPECT_EQ(buildDisplayNotes(kSlot), 0);
        EXPECT_EQ(notes(), expected);
        MIDIFREEMEMORY();
    }
}

TEST_F(DisplayNotesTest, DroppedNotesLeaveZeroRecordsBeyondTheCount)
{
    fill({{0, On, 60, 90}, {10, On, 62, 90}, {10, Off, 62, 0}, {30, Off, 60, 0}});
    ASSERT_EQ(buildDisplayNotes(kSlot), 0);
    ASSERT_EQ(displayNoteCount, 1);
    EXPECT_EQ(displayNotes[1].eventIndex, 0);
    EXPECT_EQ(displayNotes[1].key, 0);
    EXPECT_EQ(displayNotes[1].startTick, 0);
    EXPECT_EQ(displayNotes[1].endTick, 0);
}

TEST_F(DisplayNotesTest, EveryBuildResetsTheNoteSearchAndAnEmptyBuildKeepsTheBlock)
{
    fill({{0, On, 60, 90}, {10, Off, 60, 0}});
    noteSearchIndex = 5;
    ASSERT_EQ(buildDisplayNotes(kSlot), 0);
    EXPECT_EQ(noteSearchIndex, 0);
    const DisplayNote *block = displayNotes;
    ASSERT_NE(block, nullptr);

    noteSearchIndex = 3;
    EXPECT_EQ(buildDisplayNotes(kSlot + 1), 0); // an empty slot
    EXPECT_EQ(noteSearchIndex, 0);
    EXPECT_EQ(displayNoteCount, 0);
    EXPECT_EQ(trackEventCount, 0);
    EXPECT_EQ(displayNotes, block);
    EXPECT_EQ(buildDisplayNotes(-1), 0); // a slot out of range reads as empty
    EXPECT_EQ(displayNoteCount, 0);
}

TEST_F(DisplayNotesTest, FailedAllocationOrLockLeavesAnEmptyListAndSaysSo)
{
    static int releases;
    releases = 0;
    struct Case {
        NoteBlockMemory memory;
        const char *text;
        int releases;
    };
    const Case cases[] = {
        {{[](std::size_t) -> void * { return nullptr; }, nullptr, nullptr},
         "Not enough memory to display the notes!", 0},
        {{nullptr, [](void *) { return false; }, [](void *b) { ++releases; std::free(b); }},
         "Cannot lock memory to display the notes!", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        fill({{0, On, 60, 90}, {10, On, 48, 90}, {20, Off, 60, 0}, {30, Off, 48, 0}});
        ASSERT_EQ(buildDisplayNotes(kSlot), 0);
        ASSERT_EQ(holeUsage.normalBlow, 1);

        boxes.clear();
        releases = 0;
        setNoteBlockMemory(c.memory);
        noteSearchIndex = 4;
        EXPECT_EQ(buildDisplayNotes(kSlot), -1);
        EXPECT_EQ(displayNoteCount, 0);
        EXPECT_EQ(displayNotes, nullptr);
        EXPECT_EQ(noteSearchIndex, 0);
        EXPECT_EQ(releases, c.releases);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.text);
        EXPECT_EQ(boxes[0].caption, "");
        EXPECT_EQ(boxes[0].owner, 0u);
        // The counts were redone over the empty list.
        EXPECT_EQ(holeUsage.normalBlow, 0);
        EXPECT_EQ(holeUsage.unavailable, 0);

        setNoteBlockMemory({});
        EXPECT_EQ(buildDisplayNotes(kSlot), 0); // and the next build works again
        EXPECT_EQ(displayNoteCount, 2);
        MIDIFREEMEMORY();
    }
}

// Every way a build can end (notes, a slot of one event, a slot without note-ons, no memory)
// hands the statistics display its counts once, those of the list as the build left it.
TEST_F(DisplayNotesTest, EveryBuildRecountsOnceWhateverItFinds)
{
    struct Case {
        const char *what;
        std::vector<Ev> events;
        bool noMemory;
        int16_t result;
        int16_t normalBlow;
    };
    const Case cases[] = {
        {"two notes", {{0, On, 60, 90}, {10, On, 48, 90}, {20, Off, 60, 0}, {30, Off, 48, 0}}, false, 0, 1},
        {"one event", {{0, On, 60, 90}}, false, 0, 0},
        {"no note-ons", {{0, Ctl, 7, 90}, {10, Off, 60, 0}}, false, 0, 0},
        {"no memory", {{0, On, 60, 90}, {10, Off, 60, 0}}, true, -1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A song with a blow note shown before, so that a count left over would be seen.
        fill({{0, On, 60, 90}, {10, Off, 60, 0}});
        ASSERT_EQ(buildDisplayNotes(kSlot), 0);
        ASSERT_EQ(holeUsage.normalBlow, 1);
        MIDIFREEMEMORY();
        fill(c.events);
        if (c.noMemory)
            setNoteBlockMemory({[](std::size_t) -> void * { return nullptr; }, nullptr, nullptr});
        std::vector<HoleUsage> shown;
        setStatisticsObserver([&](const HoleUsage &u) { shown.push_back(u); });
        EXPECT_EQ(buildDisplayNotes(kSlot), c.result);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].normalBlow, c.normalBlow);
        EXPECT_EQ(holeUsage.normalBlow, c.normalBlow);
        setStatisticsObserver({});
        setNoteBlockMemory({});
        MIDIFREEMEMORY();
    }
}

TEST_F(DisplayNotesTest, HoleUsageCountsEveryNoteUnderTheCurrentHarp)
{
    // Keys 60, 62, 63, 67, 61, 85 and 48, one after the other, plus a zero-length 72.
    std::vector<Ev> events;
    int t = 0;
    for (int key : {60, 62, 63, 67, 61, 85, 48}) {
        events.push_back({t, On, static_cast<int16_t>(key), 90});
        events.push_back({t + 10, Off, static_cast<int16_t>(key), 0});
        t += 10;
    }
    events.push_back({t, On, 72, 90});
    events.push_back({t, Off, 72, 0});
    events.push_back({t + 50, Ctl, 7, 100});
    fill(events);

    std::vector<HoleUsage> shown;
    setStatisticsObserver([&](const HoleUsage &u) { shown.push_back(u); });
    ASSERT_EQ(buildDisplayNotes(kSlot), 0);
    ASSERT_EQ(displayNoteCount, 7);
    ASSERT_EQ(shown.size(), 1u);
    const HoleUsage &u = shown.back();
    EXPECT_EQ(u.normalBlow, 1);   // 60
    EXPECT_EQ(u.normalDraw, 2);   // 62, 67
    EXPECT_EQ(u.drawBends, 1);    // 61
    EXPECT_EQ(u.blowBends, 0);
    EXPECT_EQ(u.overblows, 1);    // 63
    EXPECT_EQ(u.overdraws, 1);    // 85
    EXPECT_EQ(u.unavailable, 1);  // 48

    // One octave up, the same track: only 85 (4') stays on the harp.
    harpOctave = 6;
    buildTabTable();
    recountStatistics();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown.back().drawBends, 1);
    EXPECT_EQ(shown.back().unavailable, 6);
    EXPECT_EQ(shown.back().normalBlow + shown.back().normalDraw + shown.back().overblows +
                  shown.back().overdraws + shown.back().blowBends,
              0);

    // Without a display the counts are still kept current.
    setStatisticsObserver({});
    harpOctave = 5;
    buildTabTable();
    recountStatistics();
    EXPECT_EQ(shown.size(), 2u);
    EXPECT_EQ(holeUsage.normalDraw, 2);
}

TEST_F(DisplayNotesTest, BlowBendsComeFromHolesEightToTen)
{
    fill({{0, On, 87, 90}, {1, On, 94, 90}, {2, On, 95, 90}, {3, On, 90, 90}, {9, Ctl, 7, 1}});
    ASSERT_EQ(buildDisplayNotes(kSlot), 0);
    EXPECT_EQ(holeUsage.blowBends, 4); // 8', 10'', 10', 9'
    EXPECT_EQ(holeUsage.drawBends, 0);
}

// The reeds say which bends a hole has, not its number: a PowerBender draw-bends in holes 7-10
// and overblows there; a valved hole's lower reed bends the other way.
TEST_F(DisplayNotesTest, BendsAndOverblowsAreCountedByTheHolesReeds)
{
    // C# (85) is 8' and A (93)... 9'' on a C PowerBender; Eb (87) its 8 overblow.
    fill({{0, On, 85, 90}, {1, On, 89, 90}, {2, On, 87, 90}, {9, Ctl, 7, 1}});
    harpTuning = static_cast<int16_t>(tuningIndex("PowerBender"));
    buildTabTable();
    ASSERT_EQ(buildDisplayNotes(kSlot), 0);
    EXPECT_EQ(holeUsage.drawBends, 2) << "8' and 9''";
    EXPECT_EQ(holeUsage.blowBends, 0);
    EXPECT_EQ(holeUsage.overblows, 1) << "8o";
    EXPECT_EQ(holeUsage.overdraws, 0);
    harpTuning = Richter;
    buildTabTable();
}

} // namespace
} // namespace qorvina::harp
