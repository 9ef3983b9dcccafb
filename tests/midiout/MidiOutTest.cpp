// The MIDI output device object against the capture device, the one device there is when
// QORVINA_MIDI_CAPTURE is set.
#include "MidiOut.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

class MidiOutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = ::testing::TempDir() + "midiout-capture-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
        std::remove(path.c_str());
        ::setenv("QORVINA_MIDI_CAPTURE", path.c_str(), 1);
        out.m_nDevices = static_cast<int16_t>(midiOutGetNumDevs());
        ASSERT_EQ(out.m_nDevices, 1);
    }
    /// The words of the captured lines ("open", "reset", "close", "msg").
    std::vector<std::string> captured() const
    {
        std::vector<std::string> words;
        std::ifstream in(path);
        std::string time, word, rest;
        while (in >> time >> word) {
            words.push_back(word);
            std::getline(in, rest);
        }
        return words;
    }
    std::string path;
    CMidiOut out;
};

} // namespace

TEST_F(MidiOutTest, SelectDeviceChecksAndFallsBackToTheMapper)
{
    struct Case {
        int16_t id;
        int16_t result;
        int16_t chosen;
        bool opened;
    };
    const Case cases[] = {
        {0, 0, 0, true},    // the capture device opens and is closed again
        {-1, 0, -1, true},  // the mapper stands for device 0
        {1, 4, -1, false},  // one past the last device
        {5, 4, -1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        std::remove(path.c_str());
        EXPECT_EQ(out.SelectDevice(c.id), c.result);
        EXPECT_EQ(out.m_nDeviceId, c.chosen);
        const std::vector<std::string> want =
            c.opened ? std::vector<std::string>{"open", "close"} : std::vector<std::string>{};
        EXPECT_EQ(captured(), want);
    }
}

TEST_F(MidiOutTest, DeviceHeldElsewhereCannotBeSelectedOrReset)
{
    HMIDIOUT held = 0;
    ASSERT_EQ(midiOutOpen(&held, 0, 0, 0, 0), MMSYSERR_NOERROR);
    EXPECT_EQ(out.SelectDevice(0), 1);
    EXPECT_EQ(out.m_nDeviceId, 0); // stays chosen
    out.ResetDevice();              // refused a second open: nothing is sent
    midiOutClose(held);
    EXPECT_EQ(captured(), (std::vector<std::string>{"open", "close"}));
}

TEST_F(MidiOutTest, ResetDeviceTurnsEverythingOffAndCloses)
{
    out.m_nDeviceId = -1;
    out.ResetDevice();
    const std::vector<std::string> words = captured();
    ASSERT_GE(words.size(), 3u);
    EXPECT_EQ(words.front(), "open");
    EXPECT_EQ(words.back(), "close");
    EXPECT_NE(std::find(words.begin(), words.end(), "reset"), words.end());

    // Nothing is left open: the device opens again at once.
    HMIDIOUT h = 0;
    EXPECT_EQ(midiOutOpen(&h, 0, 0, 0, 0), MMSYSERR_NOERROR);
    midiOutClose(h);
}

TEST(MidiOutObject, CountsTheDevicesWhenConstructed)
{
    ::setenv("QORVINA_MIDI_CAPTURE", (::testing::TempDir() + "midiout-count.txt").c_str(), 1);
    CMidiOut fresh;
    EXPECT_EQ(fresh.m_nDevices, 1);
    EXPECT_EQ(fresh.m_nDeviceId, 0);
}
