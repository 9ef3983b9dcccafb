// The MIDI file reader's whole-reader properties: delta times per track, saturating values,
// long metas, declared lengths, every prefix of a file and lent bytes, the default hooks.
#include "RecordingReader.h"

using namespace qorvina::testing::reader;

namespace {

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
