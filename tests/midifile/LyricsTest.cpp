// The words of a song as the loader keeps them: lyric events, karaoke text events with their
// line and paragraph marks and information lines, which of the two wins, how texts are
// decoded, and that the track store never sees them.
#include "NullSongWindow.h"
#include "SmfBuilder.h"
#include "SongLoader.h"
#include "SongLyrics.h"
#include "TestFolder.h"
#include "zentrax.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using namespace qorvina::midifile;
using namespace qorvina::testing;
namespace fs = std::filesystem;

namespace qorvina::midifile {
void PrintTo(const LyricSyllable &s, std::ostream *os)
{
    *os << s.tick << " \"" << s.text << "\" " << static_cast<int>(s.breakAfter) << " verse "
        << int{s.verse};
}
} // namespace qorvina::midifile

namespace {

constexpr auto None = LyricBreak::None;
constexpr auto Line = LyricBreak::Line;
constexpr auto Para = LyricBreak::Paragraph;

// Lyric (5) and text (1) events.
TrackBuilder &lyric(TrackBuilder &t, uint32_t d, const std::string &s) { return t.text(d, 5, s); }
TrackBuilder &text(TrackBuilder &t, uint32_t d, const std::string &s) { return t.text(d, 1, s); }

TrackBuilder tempoTrack() { return TrackBuilder().name(0, "Song").tempo(0, 500000); }

TrackBuilder melody()
{
    TrackBuilder t;
    t.name(0, "Melody").noteOn(0, 0, 60).noteOff(96, 0, 60).noteOn(0, 0, 64).noteOff(96, 0, 64);
    return t;
}

// A karaoke file as editors write it: the mark and version in track 1, the words in track 2.
Bytes karaoke(TrackBuilder words, bool withMark = true, TrackBuilder tune = melody())
{
    TrackBuilder info;
    if (withMark)
        text(text(info, 0, "@KMIDI KARAOKE FILE"), 0, "@V0100");
    return SmfBuilder()
        .header(1, 4, 96)
        .track(tempoTrack().endOfTrack())
        .track(info.endOfTrack())
        .track(words.endOfTrack())
        .track(tune.endOfTrack())
        .bytes;
}

struct Case {
    const char *name;
    Bytes file;
    std::vector<LyricSyllable> syllables;
    std::vector<std::string> info;
};

std::vector<Case> cases()
{
    std::vector<Case> c;
    {
        TrackBuilder t = melody();
        lyric(lyric(lyric(lyric(t, 0, "Oh "), 10, "Su"), 10, "san\r"), 10, "na\n");
        lyric(lyric(t, 10, "\r"), 10, "Don't");
        c.push_back({"LyricEventsWithCarriageReturnAndLineFeed",
                     SmfBuilder().header(1, 2, 96).track(tempoTrack().endOfTrack())
                         .track(t.endOfTrack()).bytes,
                     {{192, "Oh ", None}, {202, "Su", None}, {212, "san", Line},
                      {222, "na", Para}, {242, "Don't", None}},
                     {}});
    }
    {
        TrackBuilder w;
        w.name(0, "Words");
        text(text(text(w, 0, "@LENGL"), 0, "@TOh! Susanna"), 0, "@TStephen Foster");
        text(text(text(text(w, 0, "\\I "), 48, "come"), 48, "/from "), 48, "Al");
        text(text(w, 24, "a"), 24, "\\bam");
        c.push_back({"KaraokeTextsWithMarksAndInformation", karaoke(w),
                     {{0, "I ", None}, {48, "come", Line}, {96, "from ", None},
                      {144, "Al", None}, {168, "a", Para}, {192, "bam", None}},
                     {"@KMIDI KARAOKE FILE", "@V0100", "@LENGL", "@TOh! Susanna",
                      "@TStephen Foster"}});
    }
    {
        // Lyric events in the melody, karaoke texts in a Words track: the lyric events win,
        // the information lines stay.
        TrackBuilder w;
        w.name(0, "Words");
        text(text(w, 0, "@TBoth"), 0, "text");
        TrackBuilder m = melody();
        lyric(lyric(m, 0, "ly"), 5, "ric");
        c.push_back({"LyricEventsWinOverKaraokeTexts", karaoke(w, true, m),
                     {{192, "ly", None}, {197, "ric", None}}, // after the melody's two notes
                     {"@KMIDI KARAOKE FILE", "@V0100", "@TBoth"}});
    }
    {
        TrackBuilder w;
        w.name(0, "Melody").name(0, "words  "); // the last name counts; case and blanks aside
        text(text(w, 0, "Hap"), 12, "py");
        c.push_back({"WordsTrackWithoutTheKaraokeMark", karaoke(w, false),
                     {{0, "Hap", None}, {12, "py", None}}, {}});
    }
    {
        // The mark without a Words track: every text event is a word.
        TrackBuilder w;
        w.name(0, "Lyrics");
        text(text(w, 0, "one "), 12, "two");
        c.push_back({"KaraokeMarkWithoutWordsTrack", karaoke(w),
                     {{0, "one ", None}, {12, "two", None}}, {"@KMIDI KARAOKE FILE", "@V0100"}});
    }
    {
        // Neither mark nor Words track: text events are notes of the arranger, not words.
        TrackBuilder w;
        w.name(0, "Comments");
        text(text(w, 0, "@Tnot a title"), 12, "arranged by us");
        c.push_back({"PlainTextEventsAreNoWords", karaoke(w, false), {}, {}});
    }
    {
        // Equal ticks keep their order (the second is a second verse's); empty and blank
        // texts vanish but their marks stay; a mark before the first syllable ends nothing.
        TrackBuilder w;
        w.name(0, "Words");
        text(text(text(text(w, 0, "/"), 0, "first"), 0, "second"), 0, "");
        text(text(text(w, 10, "  "), 0, "\\"), 5, "third\ttab");
        c.push_back({"EqualTicksEmptyAndBlankTexts", karaoke(w),
                     {{0, "first", None}, {0, "second", Para, 1}, {15, "third tab", None}},
                     {"@KMIDI KARAOKE FILE", "@V0100"}});
    }
    {
        // One 1,000-byte syllable is kept whole.
        TrackBuilder w;
        w.name(0, "Words");
        text(text(w, 0, std::string(1000, 'x')), 1, "end");
        c.push_back({"OversizedSyllable", karaoke(w),
                     {{0, std::string(1000, 'x'), None}, {1, "end", None}},
                     {"@KMIDI KARAOKE FILE", "@V0100"}});
    }
    {
        // Windows-1252 (an old editor's "Für" with curly quotes) and UTF-8 ("Grüß").
        TrackBuilder w;
        w.name(0, "Words");
        text(text(w, 0, "F\xfcr \x93" "Eli\x94"), 1, "Gr\xc3\xbc\xc3\x9f");
        text(w, 0, "@T\xc9t\xe9");
        c.push_back({"WindowsAndUtf8Texts", karaoke(w),
                     {{0, "F\xc3\xbcr \xe2\x80\x9c" "Eli\xe2\x80\x9d", None},
                      {1, "Gr\xc3\xbc\xc3\x9f", None}},
                     {"@KMIDI KARAOKE FILE", "@V0100", "@T\xc3\x89t\xc3\xa9"}});
    }
    {
        // Windows-1252 letters that are also the first byte of a UTF-8 character end a text:
        // an Italian "è", the one-letter syllables "ê" and "Ð" of Vietnamese karaoke, "Café".
        // Only a text that the reader's 1,023-byte buffer cut may lose a part character.
        TrackBuilder b;
        lyric(lyric(lyric(lyric(b, 0, "\xe8"), 1, "\xea"), 1, "\xd0"), 1, "Caf\xe9");
        lyric(b, 1, std::string(1022, 'x') + "\xc3\xa9 and more");
        c.push_back({"WindowsLettersEndingATextAreKept",
                     SmfBuilder().header(1, 3, 96).track(melody().endOfTrack())
                         .track(b.endOfTrack()).bytes,
                     {{0, "\xc3\xa8", None}, {1, "\xc3\xaa", None}, {2, "\xc3\x90", None},
                      {3, "Caf\xc3\xa9", None}, {4, std::string(1022, 'x'), None}},
                     {}});
    }
    {
        // Lyric events of two tracks come out in time order.
        TrackBuilder a = melody(), b;
        lyric(lyric(a, 0, "a0"), 100, "a100");
        lyric(lyric(b, 50, "b50"), 100, "b150");
        c.push_back({"LyricEventsOfTwoTracksInTimeOrder",
                     SmfBuilder().header(1, 3, 96).track(a.endOfTrack()).track(b.endOfTrack())
                         .bytes,
                     {{50, "b50", None}, {150, "b150", None}, {192, "a0", None},
                      {292, "a100", None}},
                     {}});
    }
    {
        // A second verse on the same ticks in the same track: the second syllable at a tick
        // is the second verse's, and each verse's marks end its own line.
        TrackBuilder t;
        lyric(lyric(lyric(lyric(t, 0, "ci"), 0, "the"), 48, "ty\r"), 0, "town\r");
        lyric(lyric(t, 48, "Go"), 0, "\rCome");
        c.push_back({"SecondVerseOnTheSameTicks",
                     SmfBuilder().header(1, 2, 96).track(melody().endOfTrack())
                         .track(t.endOfTrack()).bytes,
                     {{0, "ci", None, 0}, {0, "the", None, 1}, {48, "ty", Line, 0},
                      {48, "town", Line, 1}, {96, "Go", None, 0}, {96, "Come", None, 1}},
                     {}});
    }
    {
        // A second verse in a track of its own: a syllable alone at its tick stays on its
        // track's verse, and a bare mark ends the line of its own track.
        TrackBuilder a, b;
        lyric(lyric(lyric(a, 0, "ci"), 48, "ty"), 0, "\r");
        lyric(lyric(lyric(lyric(b, 0, "ci"), 48, "ty"), 24, "y"), 0, "\n");
        lyric(a, 48, "next");
        c.push_back({"SecondVerseInATrackOfItsOwn",
                     SmfBuilder().header(1, 3, 96).track(melody().endOfTrack())
                         .track(a.endOfTrack()).track(b.endOfTrack()).bytes,
                     {{0, "ci", None, 0}, {0, "ci", None, 1}, {48, "ty", Line, 0},
                      {48, "ty", None, 1}, {72, "y", Para, 1}, {96, "next", None, 0}},
                     {}});
    }
    return c;
}

class LyricsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = qorvina::testing::freshTestFolder("lyrics");
        previousSink = qorvina::ui::setMessageSink([](const qorvina::ui::MessageBoxRequest &) {});
    }
    void TearDown() override
    {
        qorvina::ui::setMessageSink(previousSink);
        MIDIFREEMEMORY();
        fs::remove_all(dir);
    }

    // Loads bytes as the program does; returns the track list.
    std::vector<std::string> load(const Bytes &bytes, const std::string &name = "song.kar")
    {
        SmfBuilder b;
        b.bytes = bytes;
        const std::string path = (dir / name).string();
        EXPECT_TRUE(b.writeFile(path));
        struct Window final : NullSongWindow {
            void setTrackList(const std::vector<std::string> &items) override { list = items; }
            void setLyrics(const SongLyrics &l) override { shown.push_back(l.syllables.size()); }
            std::vector<std::string> list;
            std::vector<std::size_t> shown;
        } window;
        std::vector<std::string> paths{path};
        int16_t cursor = 0;
        LoadListedSong(window, paths, cursor);
        shownCounts = window.shown;
        return window.list;
    }

    fs::path dir;
    qorvina::ui::MessageSink previousSink;
    std::vector<std::size_t> shownCounts;
};

TEST_F(LyricsTest, FilesOfEveryKindGiveTheirWords)
{
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        load(c.file);
        EXPECT_EQ(songLyrics.syllables, c.syllables);
        EXPECT_EQ(songLyrics.infoLines, c.info);
        EXPECT_EQ(shownCounts, (std::vector<std::size_t>{0, c.syllables.size()}))
            << "the window is told to forget the old words, then given the new ones";
    }
}

TEST_F(LyricsTest, TheTrackStoreAndTrackListDoNotSeeTheWords)
{
    TrackBuilder w;
    w.name(0, "Words");
    for (int i = 0; i < 50; ++i)
        text(w, 10, "la ");
    const std::vector<std::string> withWords = load(karaoke(w));
    std::vector<int16_t> lengths;
    for (int16_t s = 0; s < 16; ++s)
        lengths.push_back(MIDIGETTRACKLENGTH(s));
    ASSERT_EQ(songLyrics.syllables.size(), 50u);

    TrackBuilder silent;
    silent.name(0, "Words");
    const std::vector<std::string> without = load(karaoke(silent));
    EXPECT_EQ(withWords, without);
    for (int16_t s = 0; s < 16; ++s)
        EXPECT_EQ(MIDIGETTRACKLENGTH(s), lengths[static_cast<std::size_t>(s)]) << "slot " << s;
    EXPECT_TRUE(songLyrics.empty());
}

TEST_F(LyricsTest, TheNextSongAndARefusedOneLeaveNoOldWords)
{
    TrackBuilder w;
    w.name(0, "Words");
    text(w, 0, "word");
    load(karaoke(w));
    ASSERT_EQ(songLyrics.syllables.size(), 1u);

    // Format 2 is refused after both passes read it.
    Bytes refused = karaoke(w);
    refused[9] = 2;
    load(refused);
    EXPECT_TRUE(songLyrics.empty());

    load(karaoke(w));
    load(SmfBuilder().header(1, 2, 96).track(tempoTrack().endOfTrack())
             .track(melody().endOfTrack()).bytes);
    EXPECT_TRUE(songLyrics.empty());

    load(Bytes{'n', 'o', 'p', 'e'});
    EXPECT_TRUE(songLyrics.empty());
}

TEST_F(LyricsTest, TenThousandTextEventsAreAllKept)
{
    TrackBuilder w;
    w.name(0, "Words");
    for (int i = 0; i < 10000; ++i)
        text(w, 3, i % 8 == 7 ? "/la" : "la");
    load(karaoke(w));
    ASSERT_EQ(songLyrics.syllables.size(), 10000u);
    EXPECT_EQ(songLyrics.syllables.back().tick, 30000);
    EXPECT_EQ(songLyrics.syllables[6].breakAfter, Line);
}

TEST(SongLyricsTest, SungSyllableAndTitles)
{
    SongLyrics l;
    l.syllables = {{10, "a", None}, {20, "b", None}, {20, "c", None}, {40, "d", None}};
    l.infoLines = {"@LENGL", "@TAmazing Grace", "@IWords", "@TJohn Newton"};
    const std::pair<int32_t, int> sung[] = {{0, -1}, {9, -1}, {10, 0}, {19, 0},
                                           {20, 2}, {39, 2}, {40, 3}, {100000, 3}};
    for (const auto &[tick, index] : sung)
        EXPECT_EQ(l.sungAt(tick), index) << "tick " << tick;
    EXPECT_EQ(l.titles(), (std::vector<std::string>{"Amazing Grace", "John Newton"}));
    EXPECT_EQ(SongLyrics{}.sungAt(5), -1);
}

} // namespace
