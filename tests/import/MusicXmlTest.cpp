// MusicXML scores: small scores written here, one row per thing a score says about time and
// pitch, and the compressed and broken files.
#include "CommaLocale.h"
#include "MusicXmlImport.h"
#include "SongImport.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <string>
#include <tuple>
#include <vector>

using namespace qorvina::import;

namespace {

// A partwise score of one part "Melody" with these measures (their inner XML).
std::string partwise(const std::vector<std::string> &measures, const std::string &head = "")
{
    std::string xml = "<?xml version=\"1.0\"?>\n<score-partwise version=\"4.0\">" + head +
                      "<part-list><score-part id=\"P1\"><part-name>Melody</part-name></score-part></part-list>"
                      "<part id=\"P1\">";
    for (std::size_t i = 0; i < measures.size(); ++i)
        xml += "<measure number=\"" + std::to_string(i + 1) + "\">" + measures[i] + "</measure>";
    return xml + "</part></score-partwise>\n";
}

std::string note(const char *step, int octave, int duration, const std::string &more = "")
{
    return "<note><pitch><step>" + std::string(step) + "</step><octave>" + std::to_string(octave) +
           "</octave></pitch><duration>" + std::to_string(duration) + "</duration>" + more + "</note>";
}

const std::string kDiv1 = "<attributes><divisions>1</divisions></attributes>";

using Note = std::tuple<int32_t, int32_t, int>; // tick, length, key

std::vector<Note> notesOf(const ImportPart &part)
{
    std::vector<Note> notes;
    for (const ImportNote &n : part.notes)
        notes.emplace_back(n.tick, n.length, n.key);
    return notes;
}

ImportSong read(const std::string &xml)
{
    ImportSong song;
    std::string error;
    EXPECT_TRUE(readMusicXmlScore(xml, song, error)) << error;
    return song;
}

} // namespace

TEST(MusicXml, TimeAndPitchAsTheScoreSaysThem)
{
    const struct {
        const char *what;
        std::string xml;
        std::vector<Note> notes;
    } cases[] = {
        {"divisions", partwise({"<attributes><divisions>4</divisions></attributes>" + note("C", 4, 4) +
                                note("D", 4, 2) + note("E", 4, 2)}),
         {{0, 480, 60}, {480, 240, 62}, {720, 240, 64}}},
        {"backup and forward", partwise({kDiv1 + note("C", 5, 4) + "<backup><duration>4</duration></backup>"
                                         "<forward><duration>2</duration></forward>" + note("E", 4, 2)}),
         {{0, 1920, 72}, {960, 960, 64}}},
        {"a tie across the bar", partwise({kDiv1 + note("C", 4, 4, "<tie type=\"start\"/>"),
                                           note("C", 4, 2, "<tie type=\"stop\"/>") + note("D", 4, 2)}),
         {{0, 2880, 60}, {2880, 960, 62}}},
        {"a chord", partwise({kDiv1 + note("C", 4, 1) + "<note><chord/><pitch><step>E</step><octave>4</octave>"
                              "</pitch><duration>1</duration></note>" + note("D", 4, 1)}),
         {{0, 480, 60}, {0, 480, 64}, {480, 480, 62}}},
        {"a rest and an alteration", partwise({kDiv1 + "<note><rest/><duration>1</duration></note>"
                                               "<note><pitch><step>B</step><alter>-1</alter><octave>3</octave>"
                                               "</pitch><duration>1</duration></note>"}),
         {{480, 480, 58}}},
        {"a transposing part (B flat, an octave down)",
         partwise({"<attributes><divisions>1</divisions><transpose><diatonic>-1</diatonic><chromatic>-2"
                   "</chromatic><octave-change>-1</octave-change></transpose></attributes>" + note("D", 4, 1),
                   note("E", 4, 1)}),
         {{0, 480, 48}, {480, 480, 50}}},
        {"a grace note takes its time from the next", partwise({kDiv1 + "<note><grace/><pitch><step>G</step>"
                                                                "<octave>4</octave></pitch></note>" + note("C", 5, 1)}),
         {{0, 60, 67}, {60, 420, 72}}},
        {"repeats with first and second endings",
         partwise({kDiv1 + "<barline location=\"left\"><repeat direction=\"forward\"/></barline>" + note("C", 4, 1),
                   "<barline location=\"left\"><ending number=\"1\" type=\"start\"/></barline>" + note("D", 4, 1) +
                       "<barline location=\"right\"><ending number=\"1\" type=\"stop\"/><repeat direction=\"backward\"/></barline>",
                   "<barline location=\"left\"><ending number=\"2\" type=\"start\"/></barline>" + note("E", 4, 1) +
                       "<barline location=\"right\"><ending number=\"2\" type=\"discontinue\"/></barline>",
                   note("F", 4, 1)}),
         {{0, 480, 60}, {480, 480, 62}, {960, 480, 60}, {1440, 480, 64}, {1920, 480, 65}}},
        {"da capo al fine", partwise({kDiv1 + note("C", 4, 1), note("D", 4, 1) + "<direction><sound fine=\"yes\"/></direction>",
                                      note("E", 4, 1) + "<direction><sound dacapo=\"yes\"/></direction>"}),
         {{0, 480, 60}, {480, 480, 62}, {960, 480, 64}, {1440, 480, 60}, {1920, 480, 62}}},
        {"dal segno", partwise({kDiv1 + note("C", 4, 1), "<direction><sound segno=\"s\"/></direction>" + note("D", 4, 1),
                                note("E", 4, 1) + "<sound dalsegno=\"s\"/>"}),
         {{0, 480, 60}, {480, 480, 62}, {960, 480, 64}, {1440, 480, 62}, {1920, 480, 64}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const ImportSong song = read(c.xml);
        ASSERT_EQ(song.parts.size(), 1u);
        EXPECT_EQ(song.parts[0].name, "Melody");
        EXPECT_EQ(notesOf(song.parts[0]), c.notes);
    }
}

// The window program runs under the user's locale: a score's decimals keep their point there.
TEST(MusicXml, DecimalsReadTheSameUnderACommaLocale)
{
    QORVINA_USE_COMMA_LOCALE(german);
    const ImportSong song = read(partwise(
        {"<attributes><divisions>2</divisions></attributes><direction><sound tempo=\"72.5\"/></direction>" +
         note("C", 4, 2) + "<note><pitch><step>D</step><octave>4</octave></pitch><duration>1.5</duration></note>"}));
    ASSERT_EQ(song.tempos.size(), 1u);
    EXPECT_EQ(song.tempos[0].microsPerQuarter, 827586) << "72.5 a minute, not 72";
    ASSERT_EQ(song.parts.size(), 1u);
    ASSERT_EQ(song.parts[0].notes.size(), 2u);
    EXPECT_EQ(song.parts[0].notes[1].length, 360) << "a duration of 1.5 divisions of 2";
}

TEST(MusicXml, TitleKeyTimeAndTempo)
{
    const ImportSong song = read(partwise(
        {"<attributes><divisions>1</divisions><key><fifths>-2</fifths><mode>minor</mode></key><time><beats>3</beats>"
         "<beat-type>4</beat-type></time></attributes><direction><sound tempo=\"60\"/></direction>" + note("C", 4, 3),
         "<direction><direction-type><metronome><beat-unit>half</beat-unit><per-minute>40</per-minute></metronome>"
         "</direction-type></direction>" + note("C", 4, 3)},
        "<movement-title>Slow Air</movement-title>"));
    EXPECT_EQ(song.title, "Slow Air");
    ASSERT_EQ(song.keys.size(), 1u);
    EXPECT_EQ(song.keys[0].sharpsFlats, -2);
    EXPECT_TRUE(song.keys[0].minor);
    ASSERT_EQ(song.metres.size(), 1u);
    EXPECT_EQ(song.metres[0].numerator, 3);
    ASSERT_EQ(song.tempos.size(), 2u);
    EXPECT_EQ(song.tempos[0].microsPerQuarter, 1000000);
    EXPECT_EQ(song.tempos[1].tick, 1440);
    EXPECT_EQ(song.tempos[1].microsPerQuarter, 750000);
    EXPECT_EQ(read(partwise({note("C", 4, 1)}, "<work><work-title>A Work</work-title></work>"
                                               "<movement-title>Its Movement</movement-title>")).title, "A Work");
}

TEST(MusicXml, LyricsOfTheFirstVerseWithHyphensForSyllablesThatGoOn)
{
    auto sung = [](const char *syllabic, const char *text) {
        return std::string("<lyric number=\"1\"><syllabic>") + syllabic + "</syllabic><text>" + text +
               "</text></lyric><lyric number=\"2\"><syllabic>single</syllabic><text>no</text></lyric>";
    };
    const ImportSong song = read(partwise({kDiv1 + note("C", 4, 1, sung("begin", "Hal")) +
                                           note("D", 4, 1, sung("middle", "le")) + note("E", 4, 1, sung("end", "lu")) +
                                           note("F", 4, 1, sung("single", "jah"))}));
    std::vector<std::pair<int32_t, std::string>> words;
    for (const ImportSyllable &s : song.parts[0].words)
        words.emplace_back(s.tick, s.text);
    EXPECT_EQ(words, (std::vector<std::pair<int32_t, std::string>>{{0, "Hal-"}, {480, "le-"}, {960, "lu"}, {1440, "jah"}}));
}

TEST(MusicXml, ATimewiseScoreGivesOneTrackAPartInScoreOrder)
{
    const std::string xml =
        "<score-timewise><part-list><score-part id=\"B\"><part-name>Harp</part-name></score-part>"
        "<score-part id=\"A\"><part-name>Bass</part-name><midi-instrument id=\"A1\"><midi-program>34</midi-program>"
        "</midi-instrument></score-part></part-list>"
        "<measure number=\"1\"><part id=\"A\">" + kDiv1 + note("C", 2, 2) + "</part><part id=\"B\">" + kDiv1 +
        note("E", 4, 1) + note("G", 4, 1) + "</part></measure>"
        "<measure number=\"2\"><part id=\"B\">" + note("C", 5, 2) + "</part><part id=\"A\">" + note("G", 2, 2) +
        "</part></measure></score-timewise>";
    const ImportSong song = read(xml);
    ASSERT_EQ(song.parts.size(), 2u);
    EXPECT_EQ(song.parts[0].name, "Harp");
    EXPECT_EQ(notesOf(song.parts[0]), (std::vector<Note>{{0, 480, 64}, {480, 480, 67}, {960, 960, 72}}));
    EXPECT_EQ(song.parts[1].name, "Bass");
    EXPECT_EQ(song.parts[1].program, 33);
    EXPECT_EQ(notesOf(song.parts[1]), (std::vector<Note>{{0, 960, 36}, {960, 960, 43}}));
}

TEST(MusicXml, ACompressedScoreIsReadFromItsArchive)
{
    const std::string score = partwise({kDiv1 + note("A", 4, 1)});
    const std::string container = "<?xml version=\"1.0\"?><container><rootfiles><rootfile full-path=\"music/tune.xml\" "
                                  "media-type=\"application/vnd.recordare.musicxml+xml\"/></rootfiles></container>";
    // The archive, written with libzip into memory.
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t *memory = zip_source_buffer_create(nullptr, 0, 0, &err);
    zip_source_keep(memory);
    zip_t *zip = zip_open_from_source(memory, ZIP_TRUNCATE, &err);
    ASSERT_NE(zip, nullptr);
    for (const auto &[name, text] : {std::pair{"META-INF/container.xml", &container}, std::pair{"music/tune.xml", &score}})
        zip_file_add(zip, name, zip_source_buffer(zip, text->data(), text->size(), 0), 0);
    ASSERT_EQ(zip_close(zip), 0);
    zip_source_open(memory);
    zip_source_seek(memory, 0, SEEK_END);
    std::string archive(static_cast<std::size_t>(zip_source_tell(memory)), '\0');
    zip_source_seek(memory, 0, SEEK_SET);
    zip_source_read(memory, archive.data(), archive.size());
    zip_source_close(memory);
    zip_source_free(memory);

    EXPECT_EQ(detectSongFormat(archive, "tune.zip"), SongFormat::MusicXml);
    EXPECT_EQ(notesOf(read(archive).parts.at(0)), (std::vector<Note>{{0, 480, 69}}));
    ImportSong song;
    std::string error;
    EXPECT_FALSE(readMusicXmlScore(archive.substr(0, archive.size() / 2), song, error));
    EXPECT_NE(error.find("the archive cannot be opened"), std::string::npos) << error;
}

TEST(MusicXml, WhatIsNoScoreSaysWhereItFails)
{
    const struct {
        std::string xml;
        std::string error;
    } cases[] = {
        {"<?xml version=\"1.0\"?>\n<score-partwise>\n  <part-list></part-lis>\n</score-partwise>",
         "line 3, column 16: Start-end tags mismatch"},
        {"<score-partwise><part id=\"P1\">", "line 1, column 30: Start-end tags mismatch"},
        {"<opus><title>x</title></opus>", "its root element <opus> is no score-partwise or score-timewise"},
        {"<score-partwise><part-list/></score-partwise>", "the score has no parts with measures"},
    };
    for (const auto &c : cases) {
        ImportSong song;
        std::string error;
        EXPECT_FALSE(readMusicXmlScore(c.xml, song, error));
        EXPECT_EQ(error, c.error) << c.xml;
    }
}
