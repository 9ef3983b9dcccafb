// The MIDI file reader against small hand-built files: every hook it calls, in order,
// and how it copes with damaged input.
#include "MidiFileReader.h"
#include "SmfBuilder.h"
#include "SongGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>
#include <vector>

using qorvina::midifile::DirectMidiFileReader;
using qorvina::midifile::MidiFileReader;
using namespace qorvina::testing;

namespace {

std::string textOf(int16_t length, const uint8_t *data)
{
    return std::string(reinterpret_cast<const char *>(data), static_cast<std::size_t>(length));
}

// Reads from a byte vector and writes one line per hook call.
class RecordingReader final : public DirectMidiFileReader<RecordingReader> {
public:
    explicit RecordingReader(Bytes b = {}) : input(std::move(b)) {}

    /// Reads with the hooks called directly.
    int16_t run()
    {
        pos = 0;
        log.clear();
        return read();
    }
    /// Reads with the hooks called directly, the input lent to the reader in runs of at
    /// most `length` bytes, cut at multiples of it as a buffered source's refills cut it.
    int16_t runLending(std::size_t length)
    {
        runLength = length;
        const int16_t result = run();
        runLength = 0;
        return result;
    }
    /// Reads through the virtual hooks of the base class.
    int16_t runVirtual()
    {
        pos = 0;
        log.clear();
        return static_cast<MidiFileReader &>(*this).read();
    }

    int16_t readByte() override
    {
        ++readByteCalls;
        return pos < input.size() ? input[pos++] : -1;
    }
    qorvina::midifile::ByteRun bufferedBytes() const
    {
        if (runLength == 0 || pos >= input.size())
            return {};
        const std::size_t end = std::min(input.size(), (pos / runLength + 1) * runLength);
        return {input.data() + pos, input.data() + end};
    }
    void skipBufferedBytes(std::size_t n) { pos += n; }
    int16_t onHeader(int16_t f, int16_t n, int16_t d) override
    {
        add("hdr " + std::to_string(f) + " " + std::to_string(n) + " " + std::to_string(d));
        return 0;
    }
    int16_t onTrackStart() override
    {
        add("start " + std::to_string(trackIndex));
        return 0;
    }
    int16_t onTrackEnd() override
    {
        add("end " + std::to_string(trackIndex));
        return 0;
    }
    int16_t onMetaEvent(int16_t type, int16_t length, const uint8_t *) override
    {
        if (logGeneric)
            add("meta " + std::to_string(type) + " " + std::to_string(length));
        return 0;
    }
    int16_t onChannelMessage(int16_t type, int16_t ch, int16_t d1, int16_t d2) override
    {
        if (logGeneric)
            add("cm " + hex(type) + " " + std::to_string(ch) + " " + std::to_string(d1) + " " +
                std::to_string(d2));
        return 0;
    }
    int16_t onNoteOn(int16_t c, int16_t k, int16_t v) override { return add3("on", c, k, v); }
    int16_t onNoteOff(int16_t c, int16_t k, int16_t v) override { return add3("off", c, k, v); }
    int16_t onKeyPressure(int16_t c, int16_t k, int16_t v) override
    {
        return add3("keyp", c, k, v);
    }
    int16_t onController(int16_t c, int16_t n, int16_t v) override { return add3("ctl", c, n, v); }
    int16_t onPitchBend(int16_t c, int16_t a, int16_t b) override { return add3("bend", c, a, b); }
    int16_t onProgram(int16_t c, int16_t p) override
    {
        add("prog " + std::to_string(c) + " " + std::to_string(p) + at());
        return 0;
    }
    int16_t onChannelPressure(int16_t c, int16_t p) override
    {
        add("chp " + std::to_string(c) + " " + std::to_string(p) + at());
        return 0;
    }
    int16_t onSysex(int16_t length, const uint8_t *data) override
    {
        add("sysex " + std::to_string(length) + " " + hex(data[0]));
        return 0;
    }
    int16_t onOtherMeta(int16_t type, int16_t length, const uint8_t *) override
    {
        add("other " + hex(type) + " " + std::to_string(length));
        return 0;
    }
    int16_t onSequencerSpecific(int16_t length, const uint8_t *) override
    {
        add("seqspec " + std::to_string(length));
        return 0;
    }
    int16_t onSequenceNumber(uint16_t n) override
    {
        add("seqnum " + std::to_string(n));
        return 0;
    }
    int16_t onText(int16_t type, int16_t length, const uint8_t *data) override
    {
        add("text " + std::to_string(type) + " " + textOf(length, data));
        return 0;
    }
    int16_t onEndOfTrack() override
    {
        add("eot" + at());
        return 0;
    }
    int16_t onTimeSignature(int16_t a, int16_t b, int16_t c, int16_t d) override
    {
        add("timesig " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) +
            " " + std::to_string(d));
        return 0;
    }
    int16_t onSmpteOffset(int16_t a, int16_t b, int16_t c, int16_t d, int16_t e) override
    {
        add("smpte " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) +
            " " + std::to_string(d) + " " + std::to_string(e));
        return 0;
    }
    int16_t onTempo(int32_t t) override
    {
        MidiFileReader::onTempo(t);
        add("tempo " + std::to_string(t));
        return 0;
    }
    int16_t onKeySignature(int16_t a, int16_t b) override
    {
        add("keysig " + std::to_string(a) + " " + std::to_string(b));
        return 0;
    }
    int16_t onEscape(int16_t length, const uint8_t *data) override
    {
        add("escape " + std::to_string(length) + " " + textOf(length, data));
        return 0;
    }
    int16_t onError(const char *text) override
    {
        add(std::string("error ") + text);
        return 0;
    }
    int16_t onWarning(const char *text) override
    {
        add(std::string("warn ") + text);
        return 0;
    }

    Bytes input;
    std::size_t pos = 0;
    long readByteCalls = 0;
    bool logGeneric = false;
    bool logTimes = false;
    bool logLeft = false; ///< every line also says bytesLeft
    std::size_t runLength = 0; ///< 0: nothing lent, every byte through readByte
    std::vector<std::string> log;

private:
    static std::string hex(int v)
    {
        char b[8];
        std::snprintf(b, sizeof b, "%02x", v & 0xFF);
        return b;
    }
    std::string at() const { return logTimes ? " @" + std::to_string(currentTime) : ""; }
    void add(std::string s)
    {
        if (logLeft)
            s += " left " + std::to_string(bytesLeft);
        log.push_back(std::move(s));
    }
    int16_t add3(const char *what, int16_t a, int16_t b, int16_t c)
    {
        add(std::string(what) + " " + std::to_string(a) + " " + std::to_string(b) + " " +
            std::to_string(c) + at());
        return 0;
    }
};

using Log = std::vector<std::string>;

// One format-1 file with a single track holding `t`.
Bytes oneTrack(const TrackBuilder &t)
{
    return SmfBuilder().header(1, 1, 96).track(t).bytes;
}

TrackBuilder notes()
{
    return TrackBuilder().noteOn(0, 0, 60, 64).noteOff(10, 0, 60).endOfTrack();
}

struct ReadCase {
    const char *name;
    Bytes input;
    int result;
    Log log;
};

void PrintTo(const ReadCase &c, std::ostream *os) { *os << c.name; }

class ReaderCases : public ::testing::TestWithParam<ReadCase> {};

// Runs of lent input: shorter than the longest channel message, just as long, a little
// longer, and the whole file.
constexpr std::size_t kRunLengths[] = {1, 6, 7, 8, 11, 64, std::size_t{1} << 30};

TEST_P(ReaderCases, DeliversHooksInInputOrder)
{
    const ReadCase &c = GetParam();
    RecordingReader r(c.input);
    EXPECT_EQ(r.run(), c.result);
    EXPECT_EQ(r.log, c.log);
    EXPECT_EQ(r.runVirtual(), c.result);
    EXPECT_EQ(r.log, c.log) << "the same through the base class";
    for (const std::size_t length : kRunLengths) {
        EXPECT_EQ(r.runLending(length), c.result);
        EXPECT_EQ(r.log, c.log) << "the same from runs of " << length << " lent bytes";
    }
}

Bytes cat(Bytes a, const Bytes &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const Log kNotesLog = {"hdr 1 1 96", "start 0", "on 0 60 64", "off 0 60 0", "eot", "end 0"};

// ---- Finding chunks

INSTANTIATE_TEST_SUITE_P(
    ChunkSearch, ReaderCases,
    ::testing::Values(
        ReadCase{"PlainFile", oneTrack(notes()), 0, kNotesLog},
        ReadCase{"LeadingJunkWithoutM", cat({0, 0, 0, 0x12, 0xFF}, oneTrack(notes())), 0,
                 kNotesLog},
        ReadCase{"JunkBetweenTracks",
                 SmfBuilder().header(1, 2, 96).track(notes()).raw({0, 1, 2}).track(notes()).bytes,
                 0,
                 {"hdr 1 2 96", "start 0", "on 0 60 64", "off 0 60 0", "eot", "end 0", "start 1",
                  "on 0 60 64", "off 0 60 0", "eot", "end 1"}},
        ReadCase{"FirstMNotFollowedByThd", cat({'M', 'x'}, oneTrack(notes())), -1,
                 {"error Bad Track HeaderMThd"}},
        ReadCase{"RiffWrapped",
                 cat({'R', 'I', 'F', 'F', 40, 0, 0, 0, 'R', 'M', 'I', 'D', 'd', 'a', 't', 'a'},
                     oneTrack(notes())),
                 -1,
                 {"error Bad Track HeaderMThd"}},
        ReadCase{"BadTrackType", SmfBuilder().header(0, 1, 96).raw({'M', 'T', 'r', 'x'}).bytes,
                 -1, {"hdr 0 1 96", "error Bad Track HeaderMTrk"}},
        ReadCase{"EmptyInput", {}, -1, {}},
        ReadCase{"EndsInsideMThd", {'M', 'T', 'h'}, -1, {}},
        ReadCase{"EndsInsideMTrkAfterCompleteTracks",
                 SmfBuilder().header(1, 3, 96).track(notes()).raw({'M', 'T', 'r'}).bytes, 0,
                 {"hdr 1 3 96", "start 0", "on 0 60 64", "off 0 60 0", "eot", "end 0"}},
        ReadCase{"HeaderTrackCountIgnored",
                 SmfBuilder().header(1, 9, 96).track(notes()).bytes, 0,
                 {"hdr 1 9 96", "start 0", "on 0 60 64", "off 0 60 0", "eot", "end 0"}},
        ReadCase{"LongHeaderSkipped",
                 SmfBuilder().header(1, 1, 96, 8).raw({'M', 'M'}).track(notes()).bytes, 0,
                 kNotesLog},
        // A 4-byte header still yields its three words; the track search starts after them.
        ReadCase{"ShortHeaderReadsSixBytes",
                 SmfBuilder().header(1, 1, 96, 4).track(notes()).bytes, 0, kNotesLog},
        ReadCase{"NegativeDivisionAsRead", SmfBuilder().header(0, 1, 0xE728).track(notes()).bytes,
                 0, {"hdr 0 1 -6360", "start 0", "on 0 60 64", "off 0 60 0", "eot", "end 0"}}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- Events

INSTANTIATE_TEST_SUITE_P(
    Events, ReaderCases,
    ::testing::Values(
        ReadCase{"EveryChannelMessageType",
                 oneTrack(TrackBuilder()
                              .msg(0, 0x83, 1, 2)
                              .msg(0, 0x94, 3, 0)
                              .msg(0, 0xA5, 5, 6)
                              .msg(0, 0xB6, 7, 8)
                              .msg(0, 0xC7, 9)
                              .msg(0, 0xD8, 10)
                              .msg(0, 0xEF, 11, 12)),
                 0,
                 {"hdr 1 1 96", "start 0", "off 3 1 2", "on 4 3 0", "keyp 5 5 6", "ctl 6 7 8",
                  "prog 7 9", "chp 8 10", "bend 15 11 12", "end 0"}},
        ReadCase{"RunningStatus",
                 oneTrack(TrackBuilder().noteOn(0, 0, 0x3C, 0x40).running(0, 0x3E, 0x40)), 0,
                 {"hdr 1 1 96", "start 0", "on 0 60 64", "on 0 62 64", "end 0"}},
        ReadCase{"RunningStatusOneDataByte",
                 oneTrack(TrackBuilder().program(0, 2, 5).delta(0).raw({6})), 0,
                 {"hdr 1 1 96", "start 0", "prog 2 5", "prog 2 6", "end 0"}},
        ReadCase{"MetaTypes",
                 oneTrack(TrackBuilder()
                              .meta(0, 0x00, {0x12, 0x34})
                              .text(0, 0x01, "hi")
                              .text(0, 0x0F, "cue")
                              .meta(0, 0x54, {1, 2, 3, 4, 5})
                              .meta(0, 0x58, {6, 3, 24, 8})
                              .meta(0, 0x59, {0xFE, 1})
                              .tempo(0, 0x07A120)
                              .meta(0, 0x7F, {1, 2, 3})
                              .meta(0, 0x21, {0})
                              .endOfTrack()),
                 0,
                 {"hdr 1 1 96", "start 0", "seqnum 4660", "text 1 hi", "text 15 cue",
                  "smpte 1 2 3 4 5", "timesig 6 3 24 8", "keysig 254 1", "tempo 500000",
                  "seqspec 3", "other 21 1", "eot", "end 0"}},
        ReadCase{"SysexCarriesItsF0",
                 oneTrack(TrackBuilder().sysex(0, {0x7E, 0x7F, 0x09, 0x01, 0xF7})), 0,
                 {"hdr 1 1 96", "start 0", "sysex 6 f0", "end 0"}},
        ReadCase{"EscapeNotJoinedToSysex",
                 oneTrack(TrackBuilder().sysex(0, {0x43, 0x12}).escape(0, {'a', 'b', 0xF7})), 0,
                 {"hdr 1 1 96", "start 0", "sysex 3 f0", "escape 3 ab\xF7", "end 0"}},
        ReadCase{"EventsAfterEndOfTrackStillRead",
                 oneTrack(TrackBuilder().endOfTrack().noteOn(0, 1, 70)), 0,
                 {"hdr 1 1 96", "start 0", "eot", "on 1 70 100", "end 0"}},
        ReadCase{"VelocityZeroStaysNoteOn", oneTrack(TrackBuilder().noteOn(0, 9, 36, 0)), 0,
                 {"hdr 1 1 96", "start 0", "on 9 36 0", "end 0"}},
        // Data bytes are passed on as read, top bit untested.
        ReadCase{"DataBytesNotMasked", oneTrack(TrackBuilder().delta(0).raw({0x90, 0x3C, 0x85})),
                 0, {"hdr 1 1 96", "start 0", "on 0 60 133", "end 0"}}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- Running status around meta, system-exclusive and escape events, and stray bytes

INSTANTIATE_TEST_SUITE_P(
    StrayBytes, ReaderCases,
    ::testing::Values(
        ReadCase{"RunningStatusContinuesAfterMeta",
                 oneTrack(TrackBuilder()
                              .noteOn(0, 3, 60, 64)
                              .text(0, 1, "x")
                              .running(5, 60, 0)
                              .running(5, 62, 70)),
                 0,
                 {"hdr 1 1 96", "start 0", "on 3 60 64", "text 1 x", "on 3 60 0", "on 3 62 70",
                  "end 0"}},
        ReadCase{"RunningStatusContinuesAfterSysex",
                 oneTrack(TrackBuilder().controller(0, 1, 7, 100).sysex(0, {1, 0xF7}).running(
                     0, 10, 64)),
                 0, {"hdr 1 1 96", "start 0", "ctl 1 7 100", "sysex 3 f0", "ctl 1 10 64", "end 0"}},
        ReadCase{"RunningStatusContinuesAfterEscape",
                 oneTrack(TrackBuilder().noteOn(0, 0, 60).escape(0, {0xF8}).running(0, 61, 1)), 0,
                 {"hdr 1 1 96", "start 0", "on 0 60 100", "escape 1 \xF8", "on 0 61 1", "end 0"}},
        // Without any channel message in the chunk there is nothing to continue.
        ReadCase{"DataAfterMetaWithoutChannelStatusWarns",
                 oneTrack(TrackBuilder().text(0, 1, "x").delta(0).raw({0x3C}).noteOn(0, 0, 61)), 0,
                 {"hdr 1 1 96", "start 0", "text 1 x", "warn unexpected byte: 0x3c", "on 0 61 100",
                  "end 0"}},
        // The running status of one chunk does not reach into the next.
        ReadCase{"ChannelStatusBelongsToItsChunk",
                 SmfBuilder()
                     .header(1, 2, 96)
                     .track(TrackBuilder().noteOn(0, 0, 60))
                     .track(TrackBuilder().text(0, 1, "x").delta(0).raw({0x3C}))
                     .bytes,
                 0,
                 {"hdr 1 2 96", "start 0", "on 0 60 100", "end 0", "start 1", "text 1 x",
                  "warn unexpected byte: 0x3c", "end 1"}},
        ReadCase{"SystemCommonByteWarns",
                 oneTrack(TrackBuilder().noteOn(0, 0, 60).delta(0).raw({0xF1}).noteOn(0, 0, 62)),
                 0,
                 {"hdr 1 1 96", "start 0", "on 0 60 100", "warn unexpected byte: 0xf1",
                  "on 0 62 100", "end 0"}},
        // A stray status byte still takes over the running status, so its data warns too.
        ReadCase{"DataAfterStrayStatusWarns",
                 oneTrack(TrackBuilder().noteOn(0, 0, 60).delta(0).raw({0xFE}).delta(0).raw({5})),
                 0,
                 {"hdr 1 1 96", "start 0", "on 0 60 100", "warn unexpected byte: 0xfe",
                  "warn unexpected byte: 0x05", "end 0"}},
        ReadCase{"DataByteBeforeAnyStatusIsError",
                 oneTrack(TrackBuilder().running(0, 60, 64).noteOn(0, 0, 60)), -1,
                 {"hdr 1 1 96", "start 0", "error Error"}}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- Short meta events take 0 for every byte they lack, never an earlier event's byte

INSTANTIATE_TEST_SUITE_P(
    ShortMeta, ReaderCases,
    ::testing::Values(
        ReadCase{"ShortTempo",
                 oneTrack(TrackBuilder().text(0, 1, "abcdef").meta(0, 0x51, {0x07})), 0,
                 {"hdr 1 1 96", "start 0", "text 1 abcdef", "tempo 458752", "end 0"}},
        ReadCase{"EmptyTempo", oneTrack(TrackBuilder().text(0, 1, "abcdef").meta(0, 0x51, {})), 0,
                 {"hdr 1 1 96", "start 0", "text 1 abcdef", "tempo 0", "end 0"}},
        ReadCase{"ShortSequenceNumber",
                 oneTrack(TrackBuilder().text(0, 1, "zz").meta(0, 0x00, {1})), 0,
                 {"hdr 1 1 96", "start 0", "text 1 zz", "seqnum 256", "end 0"}},
        ReadCase{"ShortTimeSignature",
                 oneTrack(TrackBuilder().text(0, 1, "wxyz").meta(0, 0x58, {3, 2})), 0,
                 {"hdr 1 1 96", "start 0", "text 1 wxyz", "timesig 3 2 0 0", "end 0"}},
        ReadCase{"ShortSmpteOffset",
                 oneTrack(TrackBuilder().text(0, 1, "vwxyz").meta(0, 0x54, {1, 2, 3})), 0,
                 {"hdr 1 1 96", "start 0", "text 1 vwxyz", "smpte 1 2 3 0 0", "end 0"}},
        ReadCase{"EmptyKeySignature",
                 oneTrack(TrackBuilder().text(0, 1, "ab").meta(0, 0x59, {})), 0,
                 {"hdr 1 1 96", "start 0", "text 1 ab", "keysig 0 0", "end 0"}}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- Cut-off input: truncation at each kind of byte ends in "Bad File" and no hook
// sees a value of the failed read.

TrackBuilder everyKind()
{
    // 0..3 delta 0x81 0x00 + note-on 90 3C 40 | 4.. meta FF 03 05 "Piano" | EOT
    return TrackBuilder()
        .delta(128)
        .raw({0x90, 0x3C, 0x40})
        .name(0, "Piano")
        .endOfTrack();
}

struct CutCase {
    const char *name;
    std::size_t keep; // bytes of the file kept
    Log log;
};

void PrintTo(const CutCase &c, std::ostream *os) { *os << c.name; }

class CutOff : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutOff, EndsInBadFile)
{
    const CutCase &c = GetParam();
    Bytes full = SmfBuilder().header(0, 1, 96).track(everyKind()).bytes;
    ASSERT_LT(c.keep, full.size());
    full.resize(c.keep);
    RecordingReader r(full);
    Log expected = c.log;
    expected.push_back("error Bad File");
    EXPECT_EQ(r.run(), -1);
    EXPECT_EQ(r.log, expected);
    EXPECT_EQ(r.runVirtual(), -1);
    EXPECT_EQ(r.log, expected);
    for (const std::size_t length : kRunLengths) {
        EXPECT_EQ(r.runLending(length), -1);
        EXPECT_EQ(r.log, expected) << "the same from runs of " << length << " lent bytes";
    }
}

// Header chunk is bytes 0..13, the track chunk header 14..21, its events from 22.
INSTANTIATE_TEST_SUITE_P(
    EveryKindOfByte, CutOff,
    ::testing::Values(CutCase{"HeaderLength", 6, {}},
                      CutCase{"HeaderFormatWord", 9, {}},
                      CutCase{"HeaderDivisionWord", 13, {}},
                      CutCase{"TrackLength", 20, {"hdr 0 1 96"}},
                      CutCase{"InsideDeltaTime", 23, {"hdr 0 1 96", "start 0"}},
                      CutCase{"BeforeStatus", 24, {"hdr 0 1 96", "start 0"}},
                      CutCase{"BeforeFirstDataByte", 25, {"hdr 0 1 96", "start 0"}},
                      CutCase{"BeforeVelocity", 26, {"hdr 0 1 96", "start 0"}},
                      CutCase{"BeforeMetaType", 29, {"hdr 0 1 96", "start 0", "on 0 60 64"}},
                      CutCase{"BeforeMetaLength", 30, {"hdr 0 1 96", "start 0", "on 0 60 64"}},
                      CutCase{"InsideMetaData", 33, {"hdr 0 1 96", "start 0", "on 0 60 64"}}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- Whole-reader properties

TEST(Reader, DeltaTimesAddUpPerTrack)
{
    RecordingReader r(SmfBuilder()
                          .header(1, 2, 96)
                          .track(TrackBuilder().noteOn(10, 0, 60).noteOff(200, 0, 60).endOfTrack(
                              0x0FFFFFFF))
                          .track(TrackBuilder().noteOn(7, 1, 62))
                          .bytes);
    r.logTimes = true;
    EXPECT_EQ(r.run(), 0);
    EXPECT_EQ(r.log, (Log{"hdr 1 2 96", "start 0", "on 0 60 100 @10", "off 0 60 0 @210",
                          "eot @268435665", "end 0", "start 1", "on 1 62 100 @7", "end 1"}));
}

TEST(Reader, HugeDeltaTimesSaturateInsteadOfWrapping)
{
    TrackBuilder t;
    for (int i = 0; i < 9; ++i)
        t.noteOn(0x0FFFFFFF, 0, 60);
    RecordingReader r(oneTrack(t));
    r.logTimes = true;
    EXPECT_EQ(r.run(), 0);
    EXPECT_EQ(r.log.back(), "end 0");
    EXPECT_EQ(r.log[r.log.size() - 2],
              "on 0 60 100 @" + std::to_string(std::numeric_limits<int32_t>::max()));
}

TEST(Reader, GenericHooksComeBeforeTheirTypeHook)
{
    RecordingReader r(oneTrack(TrackBuilder().noteOn(0, 2, 60, 1).tempo(0, 600000)));
    r.logGeneric = true;
    EXPECT_EQ(r.run(), 0);
    EXPECT_EQ(r.log, (Log{"hdr 1 1 96", "start 0", "cm 90 2 60 1", "on 2 60 1", "meta 81 3",
                          "tempo 600000", "end 0"}));
    EXPECT_EQ(r.tempo, 600000);
}

TEST(Reader, LongMetaKeeps1023BytesAndStaysInStep)
{
    std::string longText(1500, 'a');
    longText[1022] = 'Z';
    RecordingReader r(oneTrack(TrackBuilder().text(0, 1, longText).noteOn(0, 0, 64)));
    r.logGeneric = true;
    EXPECT_EQ(r.run(), 0);
    ASSERT_EQ(r.log.size(), 7u);
    EXPECT_EQ(r.log[2], "meta 1 1023");
    EXPECT_EQ(r.log[3], "text 1 " + longText.substr(0, 1023));
    EXPECT_EQ(r.log[5], "on 0 64 100");
    EXPECT_EQ(r.message[1023], 0) << "the kept bytes are zero-terminated";
}

TEST(Reader, TrackIndexCountsCompleteTracks)
{
    SmfBuilder three = SmfBuilder().header(1, 3, 96).track(notes()).track(notes()).track(notes());
    RecordingReader r(three.bytes);
    EXPECT_EQ(r.run(), 0);
    EXPECT_EQ(r.trackIndex, 3);

    SmfBuilder cutSecond = SmfBuilder().header(1, 3, 96).track(notes()).track(notes()).cut(2);
    r.input = cutSecond.bytes;
    EXPECT_EQ(r.run(), -1);
    EXPECT_EQ(r.trackIndex, 1);
    EXPECT_EQ(r.failed, 1);

    // The next read starts afresh.
    r.input = three.bytes;
    EXPECT_EQ(r.run(), 0);
    EXPECT_EQ(r.trackIndex, 3);
    EXPECT_EQ(r.failed, 0);
}

// The declared length bounds the loop, not the events: an event crossing the end is
// read whole and the next chunk search starts right after it.
TEST(Reader, EventCrossingDeclaredEndIsReadWhole)
{
    TrackBuilder first = TrackBuilder().noteOn(0, 0, 60).name(0, "Lead");
    RecordingReader r(SmfBuilder()
                          .header(1, 2, 96)
                          .trackWithLength(first, 5)
                          .track(TrackBuilder().noteOn(0, 1, 61))
                          .bytes);
    EXPECT_EQ(r.run(), 0);
    EXPECT_EQ(r.log, (Log{"hdr 1 2 96", "start 0", "on 0 60 100", "text 3 Lead", "end 0",
                          "start 1", "on 1 61 100", "end 1"}));
}

// Declared lengths are never trusted: however large, they only make the reader read
// until the input ends, which is "Bad File".
TEST(Reader, HugeDeclaredLengthsEndInBadFile)
{
    struct Case {
        const char *name;
        Bytes input;
        Log log;
    };
    const Case cases[] = {
        {"chunk length 2^32-1",
         SmfBuilder().header(0, 1, 96).trackWithLength(notes(), 0xFFFFFFFF).bytes,
         {"hdr 0 1 96", "start 0", "on 0 60 64", "off 0 60 0", "eot", "error Bad File"}},
        {"chunk length 2^31",
         SmfBuilder().header(0, 1, 96).trackWithLength(notes(), 0x80000000).bytes,
         {"hdr 0 1 96", "start 0", "on 0 60 64", "off 0 60 0", "eot", "error Bad File"}},
        {"header length 2^32-1", SmfBuilder().header(0, 1, 96, 0xFFFFFFFF).track(notes()).bytes,
         {"hdr 0 1 96", "error Bad File"}},
        {"meta length 2^32-1",
         oneTrack(TrackBuilder().noteOn(0, 0, 60).delta(0).raw({0xFF, 1}).raw(vlq(0xFFFFFFFF)).raw(
             {'a', 'b'})),
         {"hdr 1 1 96", "start 0", "on 0 60 100", "error Bad File"}},
        // A quantity of more than five bytes would overflow 32 bits; it saturates.
        {"sysex length of seven bytes",
         oneTrack(TrackBuilder().delta(0).raw({0xF0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 1})),
         {"hdr 1 1 96", "start 0", "error Bad File"}},
        {"escape length 2^28",
         oneTrack(TrackBuilder().delta(0).raw({0xF7}).raw(vlq(1u << 28)).raw({1, 2, 3})),
         {"hdr 1 1 96", "start 0", "error Bad File"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RecordingReader r(c.input);
        EXPECT_EQ(r.run(), -1);
        EXPECT_EQ(r.log, c.log);
        EXPECT_LE(r.readByteCalls, static_cast<long>(c.input.size()) + 1)
            << "reading stops at the end of the input";
    }
}

// Whatever the point where a file is cut, the reader delivers exactly the hooks of the
// whole file up to that point, then "Bad File" (or nothing more at a chunk boundary).
TEST(Reader, EveryCutDeliversAPrefixOfTheWholeFile)
{
    const Bytes full = SmfBuilder()
                           .header(1, 3, 96)
                           .track(TrackBuilder().name(0, "Song").tempo(0, 500000).meta(0, 0x58,
                                                                                   {4, 2, 24, 8}))
                           .track(TrackBuilder()
                                      .noteOn(0, 0, 60)
                                      .running(200, 62, 70)
                                      .sysex(0, {1, 2, 3, 0xF7})
                                      .running(1, 62, 0)
                                      .controller(0x3FFF, 0, 7, 1)
                                      .program(0, 0, 5)
                                      .escape(0, {0xF8})
                                      .endOfTrack())
                           .track(TrackBuilder().msg(0, 0xE1, 0, 64).noteOn(0, 1, 40))
                           .bytes;
    RecordingReader whole(full);
    whole.logTimes = true;
    ASSERT_EQ(whole.run(), 0);
    for (std::size_t n = 0; n < full.size(); ++n) {
        SCOPED_TRACE(n);
        RecordingReader r(Bytes(full.begin(), full.begin() + static_cast<long>(n)));
        r.logTimes = true;
        const int16_t result = r.run();
        Log log = r.log;
        if (!log.empty() && log.back() == "error Bad File") {
            EXPECT_EQ(result, -1);
            log.pop_back();
        }
        ASSERT_LE(log.size(), whole.log.size());
        EXPECT_TRUE(std::equal(log.begin(), log.end(), whole.log.begin()));
        EXPECT_LE(r.readByteCalls, static_cast<long>(n) + 1);
    }
}

// Input lent in runs is read exactly as input taken one readByte() call at a time: the same
// hooks with the same values, times and bytesLeft, the same result and the same state
// afterwards, for files that take every way through the reading of events and for every
// cut of them.
TEST(Reader, LentBytesReadAsOneByteAtATime)
{
    TrackBuilder deltas; // delta times of one to five bytes, the longest ones saturating
    for (const uint32_t d : {0u, 0x7Fu, 0x80u, 0x3FFFu, 0x4000u, 0x1FFFFFu, 0x200000u, 0x0FFFFFFFu})
        deltas.noteOn(d, 1, 60).running(d, 61, 0);
    deltas.delta(0).raw({0x90, 0x81, 0x80, 0x80, 0x80, 0x00, 0x40}); // a data byte that looks like a status
    deltas.raw({0x81, 0x80, 0x80, 0x80, 0x00, 0x90, 0x3C, 0x40}); // a delta of five bytes
    for (int i = 0; i < 9; ++i)
        deltas.noteOn(0x0FFFFFFF, 0, 60);
    const TrackBuilder rich = TrackBuilder()
                                  .name(0, "Lead")
                                  .noteOn(0, 0, 60)
                                  .running(200, 62, 70)
                                  .sysex(0, {1, 2, 3, 0xF7})
                                  .running(1, 62, 0)
                                  .text(130, 1, "x")
                                  .running(0, 64, 1)
                                  .controller(0x3FFF, 0, 7, 1)
                                  .program(0, 0, 5)
                                  .delta(0)
                                  .raw({6})
                                  .msg(0, 0xD3, 40)
                                  .escape(0, {0xF8})
                                  .running(0, 2, 3)
                                  .delta(0)
                                  .raw({0xF1})
                                  .delta(0)
                                  .raw({0xFE})
                                  .delta(0)
                                  .raw({0x05})
                                  .msg(0, 0xEF, 0x85, 0x7F)
                                  .endOfTrack()
                                  .noteOn(3, 1, 70);
    const std::vector<std::pair<const char *, Bytes>> files = {
        {"every kind of event",
         SmfBuilder()
             .header(1, 4, 96)
             .track(TrackBuilder().tempo(0, 500000).meta(0, 0x58, {4, 2, 24, 8}))
             .track(rich)
             .trackWithLength(TrackBuilder().noteOn(0, 2, 60).noteOn(0, 2, 62).noteOn(0, 2, 64), 5)
             .track(deltas)
             .bytes},
        {"data byte before any status", oneTrack(TrackBuilder().running(0, 60, 64).noteOn(0, 0, 60))},
        {"long texts, a long header and junk between chunks", // taken in runs
         SmfBuilder()
             .header(1, 2, 96, 40) // 34 bytes past the three words
             .raw(Bytes(34, 0x4D))
             .raw({'x', 0, 0xFF, 'T', 'r', 'k'}) // junk before the next chunk's 'M'
             .track(TrackBuilder()
                        .text(0, 3, std::string(1500, 'n') + "end") // longer than the message
                        .sysex(0, Bytes(700, 0x11))
                        .escape(0, Bytes(300, 0x22))
                        .noteOn(0, 0, 60)
                        .text(0, 1, "M"))
             .raw(Bytes(5000, 'm'))
             .track(TrackBuilder().text(5, 5, std::string(900, 'w')).noteOn(0, 1, 62))
             .bytes},
        {"generated song", makeGeneratedSong(6000, 5, true)},
        {"generated song without running status", makeGeneratedSong(6000, 5, false)},
    };
    for (const auto &[name, full] : files) {
        SCOPED_TRACE(name);
        for (std::size_t n = 0; n <= full.size(); n += n < 400 || n + 89 > full.size() ? 1 : 89) {
            SCOPED_TRACE(n);
            RecordingReader bytewise(Bytes(full.begin(), full.begin() + static_cast<long>(n)));
            RecordingReader lent(bytewise.input);
            for (RecordingReader *r : {&bytewise, &lent})
                r->logTimes = r->logGeneric = r->logLeft = true;
            const int16_t expected = bytewise.run();
            for (const std::size_t length : kRunLengths) {
                SCOPED_TRACE(length);
                const long callsBefore = lent.readByteCalls;
                ASSERT_EQ(lent.runLending(length), expected);
                if (n == full.size() && length > full.size() && full.size() > 1000) {
                    // (Only the heads of meta and system-exclusive events go byte by byte.)
                    EXPECT_LT((lent.readByteCalls - callsBefore) * 2, static_cast<long>(n))
                        << "most bytes of a song are taken from the run";
                }
                ASSERT_EQ(lent.log, bytewise.log);
                EXPECT_EQ(lent.pos, bytewise.pos) << "where the reading stopped";
                EXPECT_EQ(lent.currentTime, bytewise.currentTime);
                EXPECT_EQ(lent.bytesLeft, bytewise.bytesLeft);
                EXPECT_EQ(lent.trackIndex, bytewise.trackIndex);
                EXPECT_EQ(lent.failed, bytewise.failed);
            }
        }
    }
}

// A subclass that overrides nothing but the byte source reads to the end through the
// default hooks: they keep the header's division and the last tempo, a song without a
// tempo event reads as 120 beats a minute, a file that is no MIDI file leaves the
// reader's defaults, and a long text is kept cut to the message buffer.
TEST(Reader, DefaultHooksKeepDivisionTempoAndText)
{
    struct Plain : MidiFileReader {
        explicit Plain(Bytes b) : in(std::move(b)) {}
        Bytes in;
        std::size_t pos = 0;
        int16_t readByte() override { return pos < in.size() ? in[pos++] : -1; }
    };
    struct Case {
        const char *what;
        Bytes bytes;
        int16_t result, division, tracks;
        int32_t tempo;
    };
    const Case cases[] = {
        {"tempo 400000", oneTrack(TrackBuilder().tempo(0, 400000).noteOn(0, 0, 1)), 0, 96, 1, 400000},
        {"two tempos: the last", oneTrack(TrackBuilder().tempo(0, 400000).tempo(10, 250000).endOfTrack()), 0, 96, 1,
         250000},
        {"no tempo event", SmfBuilder().header(0, 1, 480).track(notes()).bytes, 0, 480, 1, 500000},
        {"not a MIDI file", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 4, 'W', 'A', 'V', 'E'}, -1, 192, 0, 500000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Plain p(c.bytes);
        EXPECT_EQ(p.read(), c.result);
        EXPECT_EQ(p.division, c.division);
        EXPECT_EQ(p.tempo, c.tempo);
        EXPECT_EQ(p.trackIndex, c.tracks);
    }

    const std::string longText(3000, 'w');
    Plain p(oneTrack(TrackBuilder().text(0, 1, longText).noteOn(0, 0, 1)));
    EXPECT_EQ(p.read(), 0);
    EXPECT_EQ(p.messageLength, 1023);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(p.message)), longText.substr(0, 1023));

    MidiFileReader none;
    EXPECT_EQ(none.read(), -1) << "the base reader has no bytes to read";
}

} // namespace
