// The MIDI file reader against small hand-built files: every hook it calls, in order, from
// tables of cases (chunks, events, stray bytes), and input cut off at each kind of byte.
#include "RecordingReader.h"

using namespace qorvina::testing::reader;

namespace {

struct ReadCase {
    const char *name;
    Bytes input;
    int result;
    Log log;
};

void PrintTo(const ReadCase &c, std::ostream *os) { *os << c.name; }

class ReaderCases : public ::testing::TestWithParam<ReadCase> {};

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

} // namespace
