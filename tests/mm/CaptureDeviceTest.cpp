// The device list, the rules of opening, and what reaches a device, seen through the
// capture device's file.
#include "ManualClock.h"
#include "DeviceServices.h"
#include "mmsystem.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The test name and process id keep the files of different tests and of test programs running side
// by side apart.
std::string tempPath(const std::string &stem)
{
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    return ::testing::TempDir() + "qorvina_" + stem + "_" + info->name() + "_" +
           std::to_string(::getpid());
}

// A file that does not exist gives an empty list, not an error.
std::vector<std::string> readLines(const std::string &path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

/// The lines without their time stamps.
std::vector<std::string> words(const std::vector<std::string> &lines)
{
    std::vector<std::string> out;
    // Cuts after the first space: "123581012 msg f8" becomes "msg f8". In a line without a space,
    // find gives npos, and adding 1 wraps to 0, so the line is kept whole.
    for (const auto &l : lines)
        out.push_back(l.substr(l.find(' ') + 1));
    return out;
}

// Gives each test a capture file of its own and a clock that stands still until the test moves it,
// so both the lines and their time stamps can be predicted. Tests send messages through the
// midiOut calls and then read the file back.
class CaptureDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        file = tempPath("capture");
        std::remove(file.c_str());
        // The variable must be set before the devices are counted below, as that call builds the
        // list from it.
        setenv("QORVINA_MIDI_CAPTURE", file.c_str(), 1);
        mmUseManualClock(1, 123456789);
        ASSERT_EQ(midiOutGetNumDevs(), 1u);
    }
    void TearDown() override
    {
        std::remove(file.c_str());
        // Counting the devices after the variable is gone keeps the capture device from staying in
        // the list for later tests; the clock then goes back to normal.
        unsetenv("QORVINA_MIDI_CAPTURE");
        midiOutGetNumDevs();
        mmUseManualClock(0, 0);
    }
    std::string file;
};

TEST_F(CaptureDevice, ReplacesTheListAndTheMapperIsDeviceZero)
{
    MIDIOUTCAPS caps;
    ASSERT_EQ(midiOutGetDevCaps(0, &caps, sizeof caps), MMSYSERR_NOERROR);
    EXPECT_STREQ(caps.szPname, "MIDI Capture");
    ASSERT_EQ(midiOutGetDevCaps(MIDI_MAPPER, &caps, sizeof caps), MMSYSERR_NOERROR);
    // 31 characters plus the terminator fill the 32 that a device name may take.
    EXPECT_LE(std::string(caps.szPname).size(), 31u);
    EXPECT_EQ(midiOutGetDevCaps(1, &caps, sizeof caps), MMSYSERR_BADDEVICEID);

    // b starts at 7 so that the 0 seen after a refused open shows it was overwritten, not merely
    // left alone.
    HMIDIOUT a = 0, b = 7;
    ASSERT_EQ(midiOutOpen(&a, MIDI_MAPPER, 0, 0, 0), MMSYSERR_NOERROR);
    EXPECT_NE(a, 0u);
    // The mapper and device 0 are one device: a second open is refused either way.
    EXPECT_EQ(midiOutOpen(&b, 0, 0, 0, 0), MMSYSERR_ALLOCATED);
    EXPECT_EQ(b, 0u);
    EXPECT_EQ(midiOutOpen(&b, MIDI_MAPPER, 0, 0, 0), MMSYSERR_ALLOCATED);
    EXPECT_EQ(midiOutOpen(&b, 1, 0, 0, 0), MMSYSERR_BADDEVICEID);
    EXPECT_EQ(mmOpenDeviceCount(), 1);
    ASSERT_EQ(midiOutClose(a), MMSYSERR_NOERROR);
    // A closed handle is dead, and handles are not handed out again.
    EXPECT_EQ(midiOutShortMsg(a, 0x643C90), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(midiOutClose(a), MMSYSERR_INVALHANDLE);
    ASSERT_EQ(midiOutOpen(&b, 0, 0, 0, 0), MMSYSERR_NOERROR);
    // Were the number used again, a stale copy of the first handle would reach the newly opened
    // device.
    EXPECT_NE(b, a);
    midiOutClose(b);
}

TEST_F(CaptureDevice, WritesOneLinePerEventWithTheClocksMicroseconds)
{
    HMIDIOUT h;
    ASSERT_EQ(midiOutOpen(&h, 0, 0, 0, 0), MMSYSERR_NOERROR);
    mmSetClock(123581012);
    // A message is packed with the status in the lowest byte and the data bytes above it: 0x643C90
    // is status 90, key 3c, velocity 64, written in that order.
    midiOutShortMsg(h, 0x643C90);    // note on: two data bytes
    midiOutShortMsg(h, 0x0005C3);    // program change: one
    midiOutShortMsg(h, 0x0000D1);    // channel pressure: one
    midiOutShortMsg(h, 0x4000E2);    // pitch bend: two
    // The bits above the status are set on purpose: a clock message has no data bytes, so they
    // must not appear in the file.
    midiOutShortMsg(h, 0xFFFFFFF8);  // clock: the status alone
    midiOutShortMsg(h, 0x003C90);    // the note ends (velocity 0)
    mmSetClock(124000000);
    midiOutReset(h);
    mmSetClock(124000100);
    midiOutClose(h);
    // The stamps are the values given to the clock: 123456789 from SetUp for the opening, then the
    // three set above.
    const std::vector<std::string> expected = {
        "123456789 open",          "123581012 msg 90 3c 64", "123581012 msg c3 05",
        "123581012 msg d1 00",     "123581012 msg e2 00 40", "123581012 msg f8",
        "123581012 msg 90 3c 00",  "124000000 reset",        "124000100 close"};
    EXPECT_EQ(readLines(file), expected);
}

// The device keeps count of the notes it has been sent, and closing sends a note-off for each one
// still held. Key 60 was struck twice and is released twice; key 67 already had its note-off and
// is left out.
TEST_F(CaptureDevice, ClosingTurnsOffEveryNoteStillSounding)
{
    HMIDIOUT h;
    ASSERT_EQ(midiOutOpen(&h, 0, 0, 0, 0), MMSYSERR_NOERROR);
    midiOutShortMsg(h, 0x643C90); // 60 twice, 64 once, 67 ended
    midiOutShortMsg(h, 0x643C90);
    midiOutShortMsg(h, 0x504095);
    midiOutShortMsg(h, 0x504390);
    midiOutShortMsg(h, 0x404380);
    midiOutShortMsg(h, 0x7F40B5); // sustain down on channel 5
    midiOutClose(h);
    const auto w = words(readLines(file));
    // The last five lines: three note-offs, the sustain pedal lifted, and the close. On channel 5
    // the note-off comes before the pedal.
    const std::vector<std::string> tail(w.end() - 5, w.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"msg 80 3c 00", "msg 80 3c 00", "msg 85 40 00",
                                              "msg b5 40 00", "close"}));

    // After a reset nothing is left to release.
    std::remove(file.c_str());
    ASSERT_EQ(midiOutOpen(&h, 0, 0, 0, 0), MMSYSERR_NOERROR);
    midiOutShortMsg(h, 0x643C90);
    midiOutReset(h);
    midiOutClose(h);
    EXPECT_EQ(words(readLines(file)),
              (std::vector<std::string>{"open", "msg 90 3c 64", "reset", "close"}));
}

TEST_F(CaptureDevice, ClosingLiftsEveryPedalLeftDown)
{
    // The messages sent after opening, and the lines closing is expected to add for them. By MIDI
    // convention a pedal value of 64 or more is down: 0x4040B3 carries 64 and needs lifting, while
    // 0x3F42B0 carries 63 and already lifts it.
    struct Case {
        const char *what;
        std::vector<uint32_t> sent;
        std::vector<std::string> atClose; // what closing adds before "close"
    };
    const Case cases[] = {
        {"sostenuto holds a note past its note-off", {0x643C90, 0x7F42B0, 0x003C80}, {"msg b0 42 00"}},
        {"soft and sustain on two channels, in pedal order",
         {0x7F43B3, 0x4040B3, 0x7F40B9}, {"msg b3 40 00", "msg b3 43 00", "msg b9 40 00"}},
        {"a pedal lifted again is left alone", {0x7F42B0, 0x3F42B0, 0x7F43B1, 0x0043B1}, {}},
        {"notes first, then the pedals of their channel", {0x7F42B2, 0x644092},
         {"msg 82 40 00", "msg b2 42 00"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::remove(file.c_str());
        HMIDIOUT h;
        ASSERT_EQ(midiOutOpen(&h, 0, 0, 0, 0), MMSYSERR_NOERROR);
        for (uint32_t m : c.sent)
            midiOutShortMsg(h, m);
        midiOutClose(h);
        const auto w = words(readLines(file));
        // Opening, the messages sent, the additions and the close: the first case gives 1 + 3 + 1
        // + 1 = 6 lines. This must hold before the tail is cut out below, or the iterators could
        // leave the vector.
        ASSERT_EQ(w.size(), 1 + c.sent.size() + c.atClose.size() + 1);
        std::vector<std::string> tail(w.end() - static_cast<std::ptrdiff_t>(c.atClose.size()) - 1, w.end() - 1);
        EXPECT_EQ(tail, c.atClose);
    }
}

TEST_F(CaptureDevice, MalformedMessagesAreRefusedWhole)
{
    HMIDIOUT h;
    ASSERT_EQ(midiOutOpen(&h, 0, 0, 0, 0), MMSYSERR_NOERROR);
    // A status byte has bit 7 set and data bytes do not. In 0x648290 the key is 0x82, or 130, and
    // in 0x00FFF690 it is 0xF6, the low byte of -10; either would break the byte stream.
    struct Case {
        uint32_t message;
        const char *why;
    } cases[] = {
        {0x643C10, "no status byte"},
        {0x648290, "a key past 127 (a transposed note) would read as a status byte"},
        {0x00FFF690, "a negative key"},
        {0x803C90, "velocity with bit 7"},
        {0x0080C0, "program with bit 7"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(midiOutShortMsg(h, c.message), MMSYSERR_INVALPARAM) << c.why;
    // Bytes beyond the message's length do not matter.
    EXPECT_EQ(midiOutShortMsg(h, 0xFF0005C0), MMSYSERR_NOERROR);
    midiOutClose(h);
    // Nothing of the refused messages reaches the file, not even their valid bytes.
    EXPECT_EQ(words(readLines(file)), (std::vector<std::string>{"open", "msg c0 05", "close"}));
}

// The loop of practice playback ends the sounding notes at its end without closing.
TEST_F(CaptureDevice, NotesOffEndsTheSoundingNotesAndKeepsTheDeviceOpen)
{
    HMIDIOUT h;
    ASSERT_EQ(midiOutOpen(&h, 0, 0, 0, 0), MMSYSERR_NOERROR);
    midiOutShortMsg(h, 0x643C90);
    midiOutShortMsg(h, 0x504095);
    midiOutShortMsg(h, 0x7F40B5); // sustain down on channel 5
    midiOutShortMsg(h, 0x0007C5); // a program: not undone
    // Releases the notes and lifts the pedal but also forgets them, so the close below does not
    // release them again. The program change is a lasting setting and stays.
    ASSERT_EQ(midiOutNotesOff(h), MMSYSERR_NOERROR);
    // A new note after the release shows that the handle still works and that counting goes on
    // from there.
    midiOutShortMsg(h, 0x643E90);
    midiOutClose(h);
    EXPECT_EQ(words(readLines(file)),
              (std::vector<std::string>{"open", "msg 90 3c 64", "msg 95 40 50", "msg b5 40 7f", "msg c5 07",
                                        "msg 80 3c 00", "msg 85 40 00", "msg b5 40 00", "msg 90 3e 64",
                                        "msg 80 3e 00", "close"}))
        << "released once: closing releases only the note played after";
    EXPECT_EQ(midiOutNotesOff(h), MMSYSERR_INVALHANDLE);
}

TEST_F(CaptureDevice, AFileThatCannotBeWrittenLeavesTheDeviceClosed)
{
    const std::string bad = "/nonexistent-dir/capture.txt";
    // Replaces the path from SetUp, so the devices are counted again. The device is still listed:
    // a file that cannot be written shows up at opening, not in the count.
    setenv("QORVINA_MIDI_CAPTURE", bad.c_str(), 1);
    ASSERT_EQ(midiOutGetNumDevs(), 1u);
    HMIDIOUT h = 9;
    EXPECT_EQ(midiOutOpen(&h, 0, 0, 0, 0), MMSYSERR_ERROR);
    // The handle is cleared from 9 to 0 and no device counts as open, so a failed open leaves
    // nothing to close.
    EXPECT_EQ(h, 0u);
    EXPECT_EQ(mmOpenDeviceCount(), 0);
    EXPECT_EQ(midiOutOpen(nullptr, 0, 0, 0, 0), MMSYSERR_INVALPARAM);
    EXPECT_EQ(midiOutOpen(&h, 0, 1, 0, 0), MMSYSERR_INVALPARAM) << "callbacks are not offered";
}

} // namespace
