// What a song needs loaded in the built-in synthesizer: the presets its program changes
// name and the channels that sound their default preset.
#include "SoundPlan.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

using qorvina::midiout::soundPlan;
using Slots = std::vector<std::vector<TrackEvent>>;
using Preset = std::tuple<int, int, int>; // drum, bank, program

TrackEvent ev(int32_t time, int channel, int status, int d1, int d2 = 0)
{
    return {time, uint16_t(channel), uint16_t(status), uint16_t(d1), uint16_t(d2)};
}
TrackEvent program(int32_t t, int ch, int p) { return ev(t, ch, 0xC0, p); }
TrackEvent note(int32_t t, int ch, int velocity = 100) { return ev(t, ch, 0x90, 60, velocity); }
TrackEvent bank(int32_t t, int ch, int b) { return ev(t, ch, 0xB0, 0, b); }

std::vector<Preset> presetsOf(const MMSYNTHPLAN &plan)
{
    std::vector<Preset> out;
    for (int i = 0; i < plan.count; ++i)
        out.emplace_back(plan.presets[i].drum, plan.presets[i].bank, plan.presets[i].program);
    return out;
}

TEST(SoundPlan, NamesTheSongsPresetsAndTheChannelsThatSoundTheirDefault)
{
    struct Case {
        const char *what;
        Slots slots;
        int clickChannel;
        uint16_t defaults;
        std::vector<Preset> presets;
    } cases[] = {
        {"a program before the notes", {{program(0, 0, 22), note(0, 0), note(96, 0)}}, -1, 0, {{0, 0, 22}}},
        {"notes without a program change", {{note(0, 1)}, {note(10, 3)}}, -1, 0b1010, {}},
        {"a note before the first program change", {{note(0, 2), program(96, 2, 40), note(96, 2)}}, -1, 0b100,
         {{0, 0, 40}}},
        {"a note at the program's tick in another slot may come first",
         {{program(0, 0, 25)}, {note(0, 0)}}, -1, 0b1, {{0, 0, 25}}},
        {"a silent note-on is a note-off", {{note(0, 4, 0), program(5, 4, 1), note(5, 4)}}, -1, 0, {{0, 0, 1}}},
        {"the drum channel's programs are drum kits, its notes need the standard kit",
         {{note(0, 9), program(96, 9, 25)}}, -1, 1 << 9, {{1, 0, 25}}},
        {"the bank select before the program in its slot",
         {{bank(0, 0, 8), program(0, 0, 4), program(50, 1, 4)}, {bank(0, 1, 3)}}, -1, 0, {{0, 8, 4}, {0, 0, 4}}},
        {"a preset named twice is held once", {{program(0, 0, 22)}, {program(0, 1, 22), program(90, 0, 22)}}, -1, 0,
         {{0, 0, 22}}},
        {"the clicks' channel sounds its default whatever the song", {{program(0, 0, 22)}}, 9, 1 << 9, {{0, 0, 22}}},
        {"tempo records are no channel's", {{ev(0, ZX_TEMPO_MARK, ZX_TEMPO_MARK, 7, 0xA120)}}, -1, 0, {}},
    };
    for (const Case &c : cases) {
        const MMSYNTHPLAN plan = soundPlan(c.slots, c.clickChannel);
        EXPECT_EQ(plan.defaultChannels, c.defaults) << c.what;
        EXPECT_EQ(presetsOf(plan), c.presets) << c.what;
    }
}

TEST(SoundPlan, PresetsBeyondWhatIsHeldAreLeftToLoadAtTheirFirstUse)
{
    Slots slots(2);
    for (int p = 0; p < 128; ++p)
        slots[p % 2].push_back(program(p, p % 2, p));
    const MMSYNTHPLAN plan = soundPlan(slots, -1);
    ASSERT_EQ(plan.count, MM_SYNTH_HELD_PRESETS);
    EXPECT_EQ(plan.presets[0].program, 0);
    EXPECT_EQ(plan.presets[1].program, 2) << "slot by slot, each in its order";
}

} // namespace
