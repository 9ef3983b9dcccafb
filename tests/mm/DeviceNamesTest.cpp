// The names under which devices are listed: within 31 bytes, whole characters, and the
// ports of one device still apart.
#include "DeviceNames.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using qorvina::mm::alsaPortName;
using qorvina::mm::productName;

TEST(DeviceNames, AlsaPortsLoseTheirAddressAndStayApartWithin31Bytes)
{
    struct Case {
        const char *rtMidi;
        const char *shown;
    } cases[] = {
        {"Midi Through:Midi Through Port-0 14:0", "Midi Through Port-0"},
        {"USB Midi Cable:USB Midi Cable MIDI 1 20:0", "USB Midi Cable MIDI 1"},
        {"USB Midi Cable:USB Midi Cable MIDI 2 20:1", "USB Midi Cable MIDI 2"},
        {"SD-50:SD-50 MIDI 1 24:0", "SD-50:SD-50 MIDI 1"}, // fits: shown whole
        {"TiMidity:TiMidity port 0 128:0", "TiMidity:TiMidity port 0"},
        {"FLUID Synth (1234):Synth input port (1234:0) 129:0", "FLUID Synth (1234):Synth input port (1234:0)"},
        {"Port without address", "Port without address"},
        {"Keys:Out 2x:1", "Keys:Out 2x:1"}, // not an address
    };
    for (const Case &c : cases)
        EXPECT_EQ(alsaPortName(c.rtMidi), c.shown) << c.rtMidi;
    // In the list the two cable ports differ.
    EXPECT_NE(productName(alsaPortName(cases[1].rtMidi)), productName(alsaPortName(cases[2].rtMidi)));
}

TEST(DeviceNames, AreCutTo31BytesNeverInsideACharacter)
{
    struct Case {
        std::string name;
        std::string shown;
    } cases[] = {
        {"Built-in Synth (FluidSynth)", "Built-in Synth (FluidSynth)"},
        {std::string(31, 'a'), std::string(31, 'a')},
        {std::string(40, 'a'), std::string(31, 'a')},
        // "ü" is two bytes: at bytes 30 and 31 it would be cut in half, so it goes whole.
        {std::string(30, 'a') + "\xC3\xBC" + "b", std::string(30, 'a')},
        {std::string(29, 'a') + "\xC3\xBC" + "b", std::string(29, 'a') + "\xC3\xBC"},
        // A three-byte character across the limit.
        {std::string(29, 'a') + "\xE2\x82\xAC" "x", std::string(29, 'a')},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(productName(c.name), c.shown) << c.name;
        EXPECT_LE(productName(c.name).size(), 31u);
    }
}

} // namespace
