// Set lists and the per-song memory: the settings line, round trips of set lists through
// their text and their files, lists written by other players, bad input, the 256-entry
// limit, and the memory keyed by content with its 1,000-song limit.
#include "SetList.h"
#include "SetListFile.h"
#include "SongMemory.h"
#include "SongSettings.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qorvina::shell;
namespace fs = std::filesystem;

namespace {

// Gives a disk test its own folder. GoogleTest builds a new fixture object for each test, so dir
// is set anew in SetUp and removed with all it holds in TearDown, and no test sees another's
// files.
class OnDisk : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = qorvina::testing::freshTestFolder("setlist");
    }
    void TearDown() override { fs::remove_all(dir); }

    // Makes the parent folders first, so a name such as "songs/a.mid" works in an empty folder.
    // The stream is a temporary that closes at the end of its statement, so the bytes are in the
    // file before the path is returned.
    std::string write(const fs::path &name, const std::string &bytes)
    {
        const fs::path p = dir / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    // Binary, so that line ends and control bytes are compared exactly as they were written. A
    // file that can't be opened reads as an empty string.
    static std::string read(const fs::path &p)
    {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path dir;
};

// Starts from the defaults, so a case states just the fields that differ. The parameter is a plain
// function pointer, which means the lambdas passed in can't capture anything.
SongSettings settingsWith(void (*change)(SongSettings &))
{
    SongSettings s;
    change(s);
    return s;
}

} // namespace

// ---- The settings line

TEST(SongSettingsText, DefaultsWriteNothingAndEachChangedFieldWritesItself)
{
    struct Case {
        SongSettings s;
        const char *text;
    };
    // Each row is checked in both directions, so the text must be exactly what the writer
    // produces. Keys count up from G in semitones: 0 is G, 1 is Ab, 2 is A and 11 is F#.
    const Case cases[] = {
        {SongSettings{}, ""},
        {settingsWith([](SongSettings &s) { s.key = 0; }), "key=G"},
        {settingsWith([](SongSettings &s) { s.key = 11; s.octave = 4; }), "key=F#;octave=4"},
        {settingsWith([](SongSettings &s) { s.tuning = 1; }), "tuning=Paddy Richter"},
        {settingsWith([](SongSettings &s) { s.track = 0; }), "track=0"},
        {settingsWith([](SongSettings &s) { s.speed = 80; s.transpose = -3; }), "speed=80;transpose=-3"},
        {settingsWith([](SongSettings &s) { s.loopStart = 1920; s.loopEnd = 7680; }), "loop=1920-7680"},
        {settingsWith([](SongSettings &s) { s.notes = true; }), "notes=1"},
        {settingsWith([](SongSettings &s) {
             // With all these fields changed at once, the row fixes the order they are written in.
             // It also shows that a loop starting at 0 is a real loop and must be written.
             s.key = 1; s.octave = 6; s.tuning = 2; s.track = 3; s.speed = 150;
             s.transpose = 12; s.loopStart = 0; s.loopEnd = 96; s.notes = true;
         }),
         "key=Ab;octave=6;tuning=Country;track=3;speed=150;transpose=12;loop=0-96;notes=1"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(formatSongSettings(c.s), c.text);
        EXPECT_EQ(parseSongSettings(c.text), c.s) << c.text;
    }
}

TEST(SongSettingsText, ReadsTolerantlyAndTakesValuesOutOfRangeAsDefaults)
{
    struct Case {
        const char *text;
        SongSettings expected;
    };
    // A bad value costs its own field and nothing else: in "speed=80x;octave=4.5;transpose=+2" the
    // first two are not whole numbers and stay at their defaults, while transpose becomes 2.
    // Speeds 24 and 201 are refused, and 25 and 200 are taken elsewhere in these tests. A loop
    // must end after it starts, so 5-5 and 9-3 are no loops, and a number too long for an integer
    // must not wrap into the valid range.
    const Case cases[] = {
        {" KEY = eb ; Octave=3 ;", settingsWith([](SongSettings &s) { s.key = 8; s.octave = 3; })},
        {"key=Db", settingsWith([](SongSettings &s) { s.key = 6; })}, // sold as Db, shown as C#
        {"key=g#", settingsWith([](SongSettings &s) { s.key = 1; })},
        {"octave=11;speed=24;speed=201;transpose=49;track=16;notes=2", SongSettings{}},
        {"octave=-1;track=-1;speed=abc;key=H;key=;loop=5-5;loop=9-3;loop=x-9", SongSettings{}},
        {"speed=80x;octave=4.5;transpose=+2", settingsWith([](SongSettings &s) { s.transpose = 2; })},
        {"colour=red;=3;nonsense;;speed=200", settingsWith([](SongSettings &s) { s.speed = 200; })},
        {"tuning=melody-maker;Name", settingsWith([](SongSettings &s) { s.tuning = 5; })},
        {"tuning=Solo", settingsWith([](SongSettings &s) { s.tuning = 7; })}, // a shipped file
        // A tuning no file has now is Richter, and the name is kept to say so.
        {"tuning=melody-maker;tuning=Lucky 13", settingsWith([](SongSettings &s) { s.goneTuning = "Lucky 13"; })},
        {"key=low d;key=LowZ", settingsWith([](SongSettings &s) { s.key = 19; })},
        {"loop= 10 - 20 ", settingsWith([](SongSettings &s) { s.loopStart = 10; s.loopEnd = 20; })},
        {"speed=99999999999999999999", SongSettings{}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(parseSongSettings(c.text), c.expected) << c.text;
}

// The memory's entries name only the fields the player chose: reading says which fields a
// text named (with a valid value), writing names the fields asked for, defaults too.
TEST(SongSettingsText, NamesTheFieldsItReadsAndWritesTheFieldsAsked)
{
    struct Case {
        const char *text;
        unsigned named;
        const char *written; // the settings read, written with the fields named
    };
    // A field counts as named when its value is valid, even if that value is the default: notes=0
    // is named, octave=x and track=16 are not. Writing uses the fixed field order and not the
    // order read, so "loop=96-192;track=2" comes back with track first.
    const Case cases[] = {
        {"", 0, ""},
        {"key=C;tuning=Richter", FieldKey | FieldTuning, "key=C;tuning=Richter"},
        {"speed=80;octave=x;track=16;notes=0", FieldSpeed | FieldNotes, "speed=80;notes=0"},
        {"octave=5;speed=100;loop=9-3;transpose=0", FieldOctave | FieldSpeed | FieldTranspose,
         "octave=5;speed=100;transpose=0"},
        {"loop=96-192;track=2", FieldLoop | FieldTrack, "track=2;loop=96-192"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // Starts at a value no case expects, so the test fails if the parser leaves the mask alone
        // or merely adds bits to it. The empty text must set it to 0.
        unsigned named = 99;
        const SongSettings s = parseSongSettings(c.text, &named);
        EXPECT_EQ(named, c.named);
        EXPECT_EQ(formatSongSettings(s, named), c.written);
    }
    // withFields takes only the fields asked for; differingFields names those that differ.
    SongSettings mine;
    mine.key = 0;
    mine.speed = 80;
    SongSettings inForce;
    inForce.tuning = 2;
    // The fields in the mask come from inForce and the rest stay as in mine. Key is masked out, so
    // it keeps 0; tuning becomes 2; speed goes from 80 to 100 because inForce's value is carried
    // over even though it is a default.
    const SongSettings merged = withFields(mine, inForce, kCarriedFields & ~FieldKey);
    EXPECT_EQ(merged.key, 0);
    EXPECT_EQ(merged.tuning, 2);
    EXPECT_EQ(merged.speed, 100);
    EXPECT_EQ(differingFields(mine, inForce), FieldKey | FieldTuning | FieldSpeed);
    // Without a mask, the writer must behave as if given the fields that differ from the defaults.
    EXPECT_EQ(formatSongSettings(mine), formatSongSettings(mine, differingFields(mine, SongSettings{})));
}

// ---- Set-list text

TEST(SetListText, RoundTripsRelativeAbsoluteAndNonAsciiPathsWithSettingsOnSomeEntries)
{
    const fs::path folder = "/home/player/gigs";
    // The second and third entries differ in a way the text must keep: no settings at all writes
    // no settings line, while settings that are all defaults write a bare "#QORVINA:". A name in
    // the folder that starts with # gets "./" in front, or it would be read as a comment;
    // "/srv/songs/#1 hit.mid" already starts with a slash and needs nothing.
    const std::vector<SetListEntry> entries = {
        {"/home/player/gigs/blues/shuffle in g.mid",
         settingsWith([](SongSettings &s) { s.key = 0; s.speed = 80; }), false},
        {"/home/player/gigs/Ünïcödé – ハーモニカ.mid", std::nullopt, false},
        {"/home/player/other/waltz.mid", SongSettings{}, false},
        {"/srv/songs/#1 hit.mid", settingsWith([](SongSettings &s) { s.loopStart = 0; s.loopEnd = 480; }), false},
        {"/home/player/gigs/#hash first.mid", std::nullopt, false},
    };
    const std::string text = formatSetList(entries, folder);
    EXPECT_EQ(text,
              "#EXTM3U\n"
              "#QORVINA:key=G;speed=80\n"
              "blues/shuffle in g.mid\n"
              "Ünïcödé – ハーモニカ.mid\n"
              "#QORVINA:\n"
              "/home/player/other/waltz.mid\n"
              "#QORVINA:loop=0-480\n"
              "/srv/songs/#1 hit.mid\n"
              "./#hash first.mid\n");
    const ParsedSetList back = parseSetList(text, folder, 256);
    EXPECT_EQ(back.error, SetListError::None);
    EXPECT_TRUE(back.hasHeader);
    EXPECT_EQ(back.entries, entries);
}

TEST(SetListText, AwkwardNamesSurviveASaveAndARead)
{
    using namespace std::string_literals;
    const fs::path folder = "/m";
    struct Case {
        std::string path;    // as the entry holds it
        std::string written; // its line in the list
    };
    const std::vector<Case> cases = {
        {"/m/a song with spaces.mid", "a song with spaces.mid"},
        {"/m/#1 hit.mid", "./#1 hit.mid"},
        {"/m/#QORVINA:key=G", "./#QORVINA:key=G"},
        {"/m/#EXTM3U", "./#EXTM3U"},
        {"/m/Ünïcödé – ハーモニカ.mid", "Ünïcödé – ハーモニカ.mid"},
        {"/m/100% blues %41.mid", "100% blues %41.mid"},
        {"/m/file:x.mid", "file:x.mid"},
        {"/m/caf\xE9 au lait.mid", "file:///m/caf%E9%20au%20lait.mid"}, // Windows-1252
        {"/m/cut \xE3\x83.mid", "file:///m/cut%20%E3%83.mid"},
        {"/m/ leading.mid", "file:///m/%20leading.mid"},
        {"/m/trailing.mid ", "file:///m/trailing.mid%20"},
        {"/m/\ttab first.mid", "file:///m/%09tab%20first.mid"},
        {"/other/trailing\t", "file:///other/trailing%09"},
        {"/m/line\nbreak.mid", "file:///m/line%0Abreak.mid"},
        {"/m/two\n#QORVINA:key=A\nlines.mid", "file:///m/two%0A%23QORVINA%3Akey%3DA%0Alines.mid"},
        {"/m/return\r.mid", "file:///m/return%0D.mid"},
        {"/m/nul\0byte.mid"s, "file:///m/nul%00byte.mid"},
        {"/m/bell\x07 and del\x7F.mid", "file:///m/bell%07%20and%20del%7F.mid"},
        {"/m/100%\x01.mid", "file:///m/100%25%01.mid"},
    };
    std::vector<SetListEntry> entries;
    std::string expected = "#EXTM3U\n";
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SetListEntry e{cases[i].path, std::nullopt, false};
        // Every second entry has settings, so a settings line that slipped to the wrong neighbour
        // would show. The name with "#QORVINA:key=A" inside sits at index 14 and has none, so it
        // would come back with settings if its line breaks reached the list unescaped.
        if (i % 2) {
            e.settings = settingsWith([](SongSettings &s) { s.key = 2; });
            expected += "#QORVINA:key=A\n";
        }
        expected += cases[i].written + "\n";
        entries.push_back(e);
    }
    const std::string text = formatSetList(entries, folder);
    EXPECT_EQ(text, expected);
    const ParsedSetList back = parseSetList(text, folder, 256);
    EXPECT_EQ(back.error, SetListError::None);
    // Stops here on a mismatch, because the loop below indexes back.entries by the size of
    // entries.
    ASSERT_EQ(back.entries.size(), entries.size()) << "no name adds or loses an entry";
    for (std::size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(back.entries[i], entries[i]) << cases[i].written;
    EXPECT_EQ(formatSetList(back.entries, folder), text) << "and a second save writes the same";
}

TEST(SetListText, PathsBelowTheFolderAreRelativeAndOthersStayWhole)
{
    const fs::path folder = "/a/b";
    struct Case {
        const char *path, *written;
    };
    // The folder is matched by whole path parts: "/a/bc" begins with the text "/a/b" but is not
    // inside it. Dots are resolved before the comparison, so "/a/b/../x.mid" counts as outside. A
    // web address must pass through untouched, with its double slash intact.
    const Case cases[] = {
        {"/a/b/x.mid", "x.mid"},     {"/a/b/c/d/x.mid", "c/d/x.mid"}, {"/a/x.mid", "/a/x.mid"},
        {"/a/bc/x.mid", "/a/bc/x.mid"}, {"/z/x.mid", "/z/x.mid"},  {"/a/b/../x.mid", "/a/x.mid"},
        {"http://radio.example/stream", "http://radio.example/stream"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pathInList(c.path, folder), c.written) << c.path;
}

TEST(SetListText, ReadsListsOtherPlayersWrite)
{
    const fs::path folder = "/music";
    struct Case {
        const char *name;
        std::string text;
        std::vector<std::string> paths;
    };
    const std::vector<Case> cases = {
        {"plain names", "a.mid\nsub/b.mid\n/abs/c.mid", {"/music/a.mid", "/music/sub/b.mid", "/abs/c.mid"}},
        {"extended", "#EXTM3U\n#EXTINF:123,Artist - Title\na.mid\n\n#EXTINF:-1,Other\n../b.mid\n",
         {"/music/a.mid", "/b.mid"}},
        {"CRLF line ends", "#EXTM3U\r\n#EXTINF:1,x\r\na.mid\r\nb.mid\r\n", {"/music/a.mid", "/music/b.mid"}},
        {"byte order mark", "\xEF\xBB\xBF#EXTM3U\na.mid\n", {"/music/a.mid"}},
        {"file addresses", "file:///srv/my%20songs/a.mid\nfile://localhost/b.mid\n",
         {"/srv/my songs/a.mid", "/b.mid"}},
        {"blanks around names and tabs", "  a.mid  \n\tb.mid\n", {"/music/a.mid", "/music/b.mid"}},
    };
    for (const Case &c : cases) {
        const ParsedSetList list = parseSetList(c.text, folder, 256);
        EXPECT_EQ(list.error, SetListError::None) << c.name;
        std::vector<std::string> paths;
        for (const SetListEntry &e : list.entries) {
            paths.push_back(e.path);
            EXPECT_FALSE(e.settings) << c.name << ": foreign entries carry no settings";
        }
        EXPECT_EQ(paths, c.paths) << c.name;
    }
}

TEST(SetListText, SettingsLineBelongsToTheNextEntryOnly)
{
    // The #EXTINF line between the settings and a.mid must not break the link between them. The
    // last settings line has no entry after it and must neither make one nor attach to b.mid.
    const ParsedSetList list =
        parseSetList("#EXTM3U\n#QORVINA:key=A\n#EXTINF:5,t\na.mid\nb.mid\n#QORVINA:octave=3\n", "/m", 256);
    ASSERT_EQ(list.entries.size(), 2u);
    ASSERT_TRUE(list.entries[0].settings);
    EXPECT_EQ(list.entries[0].settings->key, 2);
    EXPECT_FALSE(list.entries[1].settings);
}

TEST(SetListText, GarbageAndEmptyListsAreRefused)
{
    struct Case {
        const char *name;
        std::string text;
        SetListError error;
        int line;
    };
    // Lines count from 1, and 0 means that no single line is at fault. The MIDI bytes are given
    // with their length, 10, because they contain zero bytes that would otherwise end the string
    // early.
    const std::vector<Case> cases = {
        {"nothing", "", SetListError::Empty, 0},
        {"header only", "#EXTM3U\n#EXTINF:1,x\n\n", SetListError::Empty, 0},
        {"a MIDI file", std::string("MThd\0\0\0\x06\0\x01", 10), SetListError::NotAPlaylist, 1},
        {"control bytes on line 3", "#EXTM3U\na.mid\nb\x01.mid\n", SetListError::NotAPlaylist, 3},
        {"a line of 10000 bytes", "a.mid\n" + std::string(10000, 'x'), SetListError::NotAPlaylist, 2},
    };
    for (const Case &c : cases) {
        const ParsedSetList list = parseSetList(c.text, "/m", 256);
        EXPECT_EQ(list.error, c.error) << c.name;
        EXPECT_EQ(list.badLine, c.line) << c.name;
        // A refused list gives no entries at all, not even the good ones before the bad line, such
        // as a.mid in the last two cases.
        EXPECT_TRUE(list.entries.empty()) << c.name;
    }
}

TEST(SetListText, KeepsTheFirst256EntriesAndCountsTheRest)
{
    std::string text = "#EXTM3U\n";
    for (int i = 0; i < 300; ++i)
        text += "#QORVINA:speed=" + std::to_string(25 + i % 100) + "\nsong" + std::to_string(i) + ".mid\n";
    // Passing the limit is not an error: 300 songs give 256 entries and 44 counted as dropped. The
    // last one kept is song255, whose speed is 25 + 55 = 80, so settings still match their songs
    // at the cut.
    const ParsedSetList list = parseSetList(text, "/m", 256);
    EXPECT_EQ(list.error, SetListError::None);
    ASSERT_EQ(list.entries.size(), 256u);
    EXPECT_EQ(list.droppedEntries, 44);
    EXPECT_EQ(list.entries.back().path, "/m/song255.mid");
    EXPECT_EQ(list.entries.back().settings->speed, 25 + 255 % 100);
}

TEST(SetListText, NamesM3uAndM3u8InAnyCase)
{
    for (const char *yes : {"a.m3u", "/x/a.M3U8", "b.M3u"})
        EXPECT_TRUE(isSetListName(yes)) << yes;
    // Only the extension of the last path part counts, so a bare "m3u" is no list and neither is a
    // file inside a folder named "dir.m3u".
    for (const char *no : {"a.mid", "m3u", "/x/a.m3u.mid", "a.m3", "/dir.m3u/a"})
        EXPECT_FALSE(isSetListName(no)) << no;
}

// ---- Set-list files

TEST_F(OnDisk, FileRoundTripMarksMissingSongsAndKeepsThem)
{
    const std::string a = write("songs/a.mid", "MThd a");
    const std::string list = (dir / "gig.m3u8").string();
    std::vector<SetListEntry> entries = {
        {a, settingsWith([](SongSettings &s) { s.octave = 4; }), false},
        {(dir / "gone.mid").string(), settingsWith([](SongSettings &s) { s.key = 3; }), false},
    };
    ASSERT_TRUE(writeSetListFile(list, entries));
    EXPECT_EQ(read(list), "#EXTM3U\n#QORVINA:octave=4\nsongs/a.mid\n#QORVINA:key=Bb\ngone.mid\n");

    const auto back = readSetListFile(list, 256);
    ASSERT_TRUE(back);
    // The entries were written without the mark. Reading the file is what looks for the songs on
    // disk and finds that gone.mid isn't there.
    entries[1].missing = true;
    EXPECT_EQ(back->entries, entries);

    // Saved again, the missing song and its settings are still there.
    ASSERT_TRUE(writeSetListFile(list, back->entries));
    EXPECT_EQ(read(list), "#EXTM3U\n#QORVINA:octave=4\nsongs/a.mid\n#QORVINA:key=Bb\ngone.mid\n");
}

TEST_F(OnDisk, UnreadableListIsNothingAndAFailedWriteKeepsTheOldFile)
{
    // A file that can't be opened gives no list at all, unlike a refused list, which comes back
    // with its error set. The writer does not create missing folders.
    EXPECT_FALSE(readSetListFile((dir / "none.m3u").string(), 256));
    EXPECT_FALSE(writeSetListFile((dir / "no/such/folder/gig.m3u").string(), {}));

    // A write that fails half way (a file size limit, which holds for root too) leaves
    // the old list whole and no temporary file behind.
    const std::string list = write("gig.m3u", "#EXTM3U\nold.mid\n");
    // Fifty paths of some 26 bytes make well over a thousand bytes, far past the 64-byte limit set
    // below, so the write is sure to fail.
    std::vector<SetListEntry> many;
    for (int i = 0; i < 50; ++i)
        many.push_back({"/somewhere/else/song" + std::to_string(i) + ".mid", std::nullopt, false});
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // Going past the file size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored, the write call fails instead and writeSetListFile can report it.
    auto *previous = std::signal(SIGXFSZ, SIG_IGN);
    // Lowers the soft limit alone. Lowering the hard limit too would keep an ordinary user from
    // raising it again afterwards.
    rlimit small = saved;
    small.rlim_cur = 64;
    ::setrlimit(RLIMIT_FSIZE, &small);
    // The result is kept and checked after the limit is restored, since the limit holds for all
    // files this process writes, a redirected test log included.
    const bool wrote = writeSetListFile(list, many);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(wrote);
    EXPECT_EQ(read(list), "#EXTM3U\nold.mid\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(OnDisk, OnlyRegularFilesOfAListsSizeAreReadAndOnlyUpToTheirFirstBadLine)
{
    // Opening a FIFO for reading normally blocks until something opens it for writing, so a reader
    // that didn't guard against this would hang the test here.
    const std::string fifo = (dir / "fifo.m3u").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = (dir / "folder.m3u").string();
    fs::create_directories(folder);
    // Sparse files: as large as they say, without taking the room.
    auto sparse = [this](const char *name, long long size, const std::string &start) {
        const std::string p = write(name, start);
        fs::resize_file(p, static_cast<std::uintmax_t>(size));
        return p;
    };
    struct Case {
        const char *what;
        std::string path;
        SetListError error;
        int badLine;
    };
    const std::vector<Case> cases = {
        {"a FIFO, which nothing writes to", fifo, SetListError::NotAFile, 0},
        {"a folder", folder, SetListError::NotAFile, 0},
        {"a device", "/dev/zero", SetListError::NotAFile, 0},
        {"3 GB", sparse("huge.m3u", 3LL << 30, "#EXTM3U\na.mid\n"), SetListError::TooLarge, 0},
        {"one byte past the limit", sparse("over.m3u", kLargestSetList + 1, "a.mid\n"), SetListError::TooLarge, 0},
        {"64 MB of zero bytes", sparse("zeros.m3u", kLargestSetList, ""), SetListError::NotAPlaylist, 1},
        {"a line too long, then zero bytes", sparse("long.m3u", kLargestSetList, "a.mid\n" + std::string(9000, 'x')),
         SetListError::NotAPlaylist, 2},
        {"list, then binary", write("then-binary.m3u", "a.mid\nb.mid\n\x01\x02"), SetListError::NotAPlaylist, 3},
    };
    for (const Case &c : cases) {
        const auto list = readSetListFile(c.path, 256);
        // These refusals come back as a list with an error, not as an empty optional.
        ASSERT_TRUE(list) << c.what;
        EXPECT_EQ(list->error, c.error) << c.what;
        EXPECT_EQ(list->badLine, c.badLine) << c.what;
        EXPECT_TRUE(list->entries.empty()) << c.what;
    }

    // The last line needs no line break.
    const auto last = readSetListFile(write("no-end.m3u", "#EXTM3U\r\na.mid\r\nb.mid"), 256);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->entries.size(), 2u);
    EXPECT_EQ(last->entries[1].path, (dir / "b.mid").string());
}

// ---- The per-song memory

TEST_F(OnDisk, ContentHashFollowsTheBytesNotTheName)
{
    const std::string a = write("a.mid", "MThd same bytes");
    const std::string moved = write("elsewhere/renamed.mid", "MThd same bytes");
    const std::string other = write("b.mid", "MThd other bytes");
    // 64 hex digits, the same form as the keys SongMemory takes in the tests below.
    EXPECT_EQ(contentHash(a).size(), 64u);
    EXPECT_EQ(contentHash(a), contentHash(moved));
    EXPECT_NE(contentHash(a), contentHash(other));
    EXPECT_EQ(contentHash((dir / "none.mid").string()), "");
    // SHA-256 of the empty file, a known value.
    EXPECT_EQ(contentHash(write("empty.mid", "")),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST_F(OnDisk, MemoryRecallsWhatWasRememberedAcrossInstances)
{
    const fs::path file = dir / "data/qorvina/songs.ini";
    // The letters a and b are hex digits, so 64 of either pass for a content hash.
    const std::string h1(64, 'a'), h2(64, 'b');
    const SongSettings g = settingsWith([](SongSettings &s) { s.key = 0; s.octave = 4; s.speed = 75; });
    {
        // This instance is gone before the next one is made, so what the second recalls can only
        // have come from the file.
        SongMemory memory(file);
        EXPECT_FALSE(memory.recall(h1));
        ASSERT_TRUE(memory.remember(h1, g));
        ASSERT_TRUE(memory.remember(h2, SongSettings{}));
    }
    SongMemory again(file);
    EXPECT_EQ(again.recall(h1), g);
    EXPECT_EQ(again.recall(h2), SongSettings{}) << "a song at its defaults is still known";
    EXPECT_EQ(again.hashes(), (std::vector<std::string>{h2, h1})) << "newest first";
    ASSERT_TRUE(again.remember(h1, SongSettings{}));
    EXPECT_EQ(again.hashes(), (std::vector<std::string>{h1, h2})) << "used again, first again";
    EXPECT_EQ(again.recall(h1), SongSettings{});
    // A key that doesn't have the form of a hash is refused and reported as not remembered.
    EXPECT_FALSE(again.remember("not-a-hash", g));
}

TEST_F(OnDisk, MemoryKeepsThe1000SongsUsedMostRecently)
{
    const fs::path file = dir / "songs.ini";
    SongMemory memory(file);
    // The number is padded to 64 hex digits; the buffer has one byte more for the closing zero.
    auto hashOf = [](int i) {
        char buf[65];
        std::snprintf(buf, sizeof buf, "%064x", i);
        return std::string(buf);
    };
    // Written as a user of long standing would have it, then one more song.
    std::string text = "[Songs]\n";
    // The file lists the newest song first, so song 0 is the most recent and song 999 the oldest.
    // The speeds run from 25 to 200 and stay in the valid range.
    for (int i = 0; i < SongMemory::kCapacity; ++i)
        text += hashOf(i) + "=speed=" + std::to_string(25 + i % 176) + "\n";
    // The file is put in place after the memory was constructed, and the recall below must still
    // find its songs.
    write("songs.ini", text);
    // 999 % 176 is 119, so the speed is 144. Recalling a song does not count as using it: 999
    // stays last and is the one that goes when song 5000 makes 1,001, which leaves 998 at the end.
    EXPECT_EQ(memory.recall(hashOf(999))->speed, 25 + 999 % 176);
    ASSERT_TRUE(memory.remember(hashOf(5000), SongSettings{}));
    const std::vector<std::string> kept = memory.hashes();
    ASSERT_EQ(kept.size(), 1000u);
    EXPECT_EQ(kept.front(), hashOf(5000));
    EXPECT_EQ(kept.back(), hashOf(998));
    EXPECT_FALSE(memory.recall(hashOf(999))) << "the least recently used went";
    EXPECT_TRUE(memory.recall(hashOf(0)));
}

TEST_F(OnDisk, MemoryReadsAMangledFileTolerantly)
{
    const std::string h(64, 'c');
    write("songs.ini", std::string("garbage\0bytes\n[Other]\n") + h + "=key=G\n[Songs]\nshort=key=A\n" +
                           std::string(64, 'C') + "=key=A\n" + h + "=key=Bb;octave=99\n" + h + "=key=E\n");
    SongMemory memory(dir / "songs.ini");
    EXPECT_EQ(memory.recall(h), settingsWith([](SongSettings &s) { s.key = 3; }))
        << "the first entry of [Songs] counts; a bad octave reads as the default";
    // The short key and the hash in capitals are not taken as songs, and the repeated hash counts
    // once.
    EXPECT_EQ(memory.hashes().size(), 1u);
}

TEST_F(OnDisk, MemoryOfTwoProcessesRememberingAtOnceKeepsEverySong)
{
    constexpr int kProcesses = 2, kSongs = 100;
    const fs::path file = dir / "data/songs.ini";
    // The process number fills the first 32 digits and the song number the last 32, so the two
    // processes never write the same key.
    auto hashOf = [](int process, int song) {
        char buf[65];
        std::snprintf(buf, sizeof buf, "%032x%032x", process, song);
        return std::string(buf);
    };
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child has to leave through _exit. If it ran on, it would carry on with the loop,
        // fork again and go through TearDown, deleting the folder the other process is still
        // using.
        if (pid == 0) {
            SongMemory memory(file);
            bool ok = true;
            // remember stands to the left of &&, so it is still called for the remaining songs
            // after one has failed.
            for (int k = 0; k < kSongs; ++k)
                ok = memory.remember(hashOf(p, k), settingsWith([](SongSettings &s) { s.speed = 50; })) && ok;
            ::_exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "every song was written";
    }
    // Opened once both children have ended. Their 200 songs are well below the 1,000 limit, so a
    // smaller count means that one process overwrote what the other had just added.
    SongMemory memory(file);
    EXPECT_EQ(memory.hashes().size(), static_cast<std::size_t>(kProcesses * kSongs));
    // Checks the last song of each process. One that is missing falls back to the default speed,
    // which is not 50, and so fails the comparison instead of reading an empty optional.
    for (int p = 0; p < kProcesses; ++p)
        EXPECT_EQ(memory.recall(hashOf(p, kSongs - 1)).value_or(SongSettings{}).speed, 50) << p;
}

TEST(SongMemoryPath, FollowsXdgDataHome)
{
    const char *old = std::getenv("XDG_DATA_HOME");
    // Copied at once, because the setenv calls below may invalidate the pointer getenv returned.
    // After that, old is used just to tell whether the variable was set.
    const std::string saved = old ? old : "";
    ::setenv("XDG_DATA_HOME", "/data/home", 1);
    EXPECT_EQ(defaultSongMemoryPath(), fs::path("/data/home/qorvina/songs.ini"));
    ::setenv("XDG_DATA_HOME", "relative", 1);
    ::setenv("HOME", ::getenv("HOME") ? ::getenv("HOME") : "/root", 1);
    // The XDG rules call for absolute paths, so a relative value is ignored and the path falls
    // back to .local/share under HOME.
    EXPECT_EQ(defaultSongMemoryPath(), fs::path(::getenv("HOME")) / ".local/share/qorvina/songs.ini");
    // A variable that was not set before is removed again, not left empty, so later tests in this
    // process find the environment as it was.
    if (old)
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
}
