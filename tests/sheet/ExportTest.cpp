// `qorvina --export` end to end: the real program writes text, PDF and page images of a
// small song; the PDF is read back with poppler's pdftotext and pdfinfo; bad options, songs
// that cannot be loaded and unwritable places leave nothing behind.
#include "SmfBuilder.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace qorvina::testing;
namespace fs = std::filesystem;

namespace {

class ExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = qorvina::testing::freshTestFolder("export");
    }
    void TearDown() override { fs::remove_all(dir); }

    // Track 0 names the song and sets 3/4; track 1 plays bars of +4 4 +5 and, in bar 2,
    // a C the C harp cannot play. bars bars of it.
    std::string song(int bars = 2)
    {
        TrackBuilder melody;
        melody.name(0, "Melody");
        const int keys[] = {72, 74, 76};
        for (int b = 0; b < bars; ++b)
            for (int k : keys) {
                const int key = b == 1 && k == 76 ? 48 : k;
                melody.noteOn(0, 0, key).noteOff(96, 0, key);
            }
        melody.endOfTrack();
        const std::string path = (dir / "waltz.mid").string();
        EXPECT_TRUE(SmfBuilder()
                        .header(1, 2, 96)
                        .track(TrackBuilder()
                                   .name(0, "Little Waltz")
                                   .meta(0, 0x58, {3, 2, 24, 8})
                                   .tempo(0, 500000)
                                   .endOfTrack())
                        .track(melody)
                        .writeFile(path));
        return path;
    }

    // Runs a shell command line; its exit status, its standard output in out.
    int run(const std::string &command, const std::string &env = "LC_ALL=C")
    {
        const std::string outFile = (dir / "stdout").string();
        const int status =
            std::system((env + " " + command + " >'" + outFile + "' 2>'" + outFile + ".err'")
                            .c_str());
        out = read(outFile);
        errText = read(outFile + ".err");
        fs::remove(outFile);
        fs::remove(outFile + ".err");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    int exportSheet(const std::string &args, const std::string &env = "LC_ALL=C")
    {
        return run("'" QORVINA_BINARY "' --export " + args, env);
    }
    static std::string read(const std::string &path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Everything in the test folder but the song.
    std::vector<std::string> leftovers()
    {
        std::vector<std::string> names;
        for (const auto &e : fs::directory_iterator(dir))
            if (e.path().filename() != "waltz.mid")
                names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir;
    std::string out, errText;
};

// Positions of the texts in order in haystack; npos where one is missing or out of order.
bool inOrder(const std::string &haystack, const std::vector<std::string> &texts)
{
    std::size_t at = 0;
    for (const std::string &t : texts) {
        at = haystack.find(t, at);
        if (at == std::string::npos)
            return false;
        at += t.size();
    }
    return true;
}

TEST_F(ExportTest, TextSheetOfASong)
{
    const std::string txt = (dir / "waltz.txt").string();
    EXPECT_EQ(exportSheet("'" + txt + "' '" + song() + "'"), 0) << errText;
    EXPECT_EQ(out, txt + "\n");
    EXPECT_EQ(read(txt).substr(0, read(txt).find("\nSymbols")),
              "Little Waltz\n"
              "C Harp (+0va), 1st position    Tempo 120 BPM\n"
              "\n"
              "1 3/4         2\n"
              "| +4  4   +5  | +4  4   [C-1] |\n");

    // The harp, its tuning and note names as --tab takes them.
    EXPECT_EQ(exportSheet("'" + txt + "' --key G --octave 5 --notes '" + song() + "'"), 0);
    EXPECT_NE(read(txt).find("G Harp (+0va)"), std::string::npos);
    EXPECT_NE(read(txt).find("| C   D   E   | C   D   [C-1] |"), std::string::npos);
    EXPECT_EQ(exportSheet("'" + txt + "' --tuning Country '" + song() + "'"), 0);
    EXPECT_NE(read(txt).find("C Harp (+0va) Country, 1st position    Tempo 120 BPM\n"),
              std::string::npos)
        << read(txt);
    // Without a title or a sequence name the sheet is named after the file; without a time
    // signature its bars are 4/4.
    const std::string plain = (dir / "Plain Tune.mid").string();
    ASSERT_TRUE(SmfBuilder()
                    .header(0, 1, 96)
                    .track(TrackBuilder().noteOn(0, 0, 72).noteOff(96, 0, 72).endOfTrack())
                    .writeFile(plain));
    EXPECT_EQ(exportSheet("'" + txt + "' '" + plain + "'"), 0);
    EXPECT_EQ(read(txt).rfind("Plain Tune\nC Harp (+0va), 1st position    Tempo 120 BPM\n\n1 4/4\n", 0),
              0u)
        << read(txt);
    fs::remove(plain);
    // The song is in C: on an F harp that is 2nd position, cross harp.
    EXPECT_EQ(exportSheet("'" + txt + "' --key F '" + song() + "'"), 0);
    EXPECT_NE(read(txt).find("F Harp (+0va), 2nd position    Tempo 120 BPM\n"),
              std::string::npos)
        << read(txt);
}

TEST_F(ExportTest, WordsAndTheKaraokeTitle)
{
    // A karaoke file: its words under the notes, its @T title before the sequence name. (Its
    // two notes, G and E, read as E minor: 5th position on the C harp.)
    const std::string path = (dir / "waltz.mid").string();
    ASSERT_TRUE(SmfBuilder()
                    .header(1, 3, 96)
                    .track(TrackBuilder()
                               .name(0, "Track Zero")
                               .text(0, 1, "@KMIDI KARAOKE FILE")
                               .text(0, 1, "@TDaisy Bell")
                               .endOfTrack())
                    .track(TrackBuilder().name(0, "Words").text(0, 1, "Dai").text(96, 1, "sy").endOfTrack())
                    .track(TrackBuilder()
                               .noteOn(0, 0, 79)
                               .noteOff(96, 0, 79)
                               .noteOn(0, 0, 76)
                               .noteOff(96, 0, 76)
                               .endOfTrack())
                    .writeFile(path));
    const std::string txt = (dir / "daisy.txt").string();
    ASSERT_EQ(exportSheet("'" + txt + "' '" + path + "'"), 0) << errText;
    EXPECT_EQ(read(txt).substr(0, read(txt).find("\nSymbols")),
              "Daisy Bell\n"
              "C Harp (+0va), 5th position    Tempo 120 BPM\n"
              "\n"
              "1 4/4\n"
              "| +6  +5          |\n"
              "  Dai sy\n");
}

// The title at the head of the sheet, for the ways songs name themselves. Each case gives
// the text events (type, text) of track 0 and, in a format 1 file, of the melody's track 1;
// the file is "Song File.mid".
TEST_F(ExportTest, TheTitleIsTheSongsNotItsConductorTracks)
{
    using Texts = std::vector<std::pair<int, std::string>>;
    struct Case {
        const char *name;
        int format;
        Texts first, second;
        const char *title;
    };
    const Case cases[] = {
        {"a format 0 song's name", 0, {{3, "Frère Jacques"}}, {}, "Frère Jacques"},
        {"a conductor track's name", 1, {{3, "Tempo"}}, {{3, "Melody"}}, "Song File"},
        {"other conductor names, in any case", 1, {{3, " tempo TRACK "}}, {}, "Song File"},
        {"a format 0 track called Conductor", 0, {{3, "Conductor"}}, {}, "Song File"},
        {"a blank name", 1, {{3, "   "}}, {{3, "Melody"}}, "Song File"},
        {"no name in track 0, the melody's is no title", 1, {}, {{3, "Melody"}}, "Song File"},
        {"a first track named as a song", 1, {{3, "Tempo Rubato Waltz"}}, {}, "Tempo Rubato Waltz"},
        {"a karaoke title as the track name", 1, {{3, "@TTwinkle, Twinkle, Little Star"}}, {},
         "Twinkle, Twinkle, Little Star"},
        {"a karaoke title line in an unmarked file", 1, {{3, "Tempo"}},
         {{3, "Melody"}, {1, "@LENGL"}, {1, "@T Twinkle "}, {1, "@TJane Taylor"}}, "Twinkle"},
        {"a karaoke file's title before the track name", 1,
         {{3, "@TWrong"}, {1, "@KMIDI KARAOKE FILE"}}, {{3, "Words"}, {1, "@TRight"}, {1, "Twin"}},
         "Right"},
    };
    const std::string path = (dir / "Song File.mid").string();
    const std::string txt = (dir / "title.txt").string();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto track = [](const Texts &texts, bool notes) {
            TrackBuilder t;
            for (const auto &[type, text] : texts)
                t.text(0, type, text);
            if (notes)
                t.noteOn(0, 0, 72).noteOff(96, 0, 72);
            return t.endOfTrack();
        };
        SmfBuilder file;
        file.header(c.format, c.format == 0 ? 1 : 2, 96).track(track(c.first, c.format == 0));
        if (c.format == 1)
            file.track(track(c.second, true));
        ASSERT_TRUE(file.writeFile(path));
        ASSERT_EQ(exportSheet("'" + txt + "' '" + path + "'"), 0) << errText;
        EXPECT_EQ(read(txt).substr(0, read(txt).find('\n')), c.title);
    }
}

TEST_F(ExportTest, PdfHoldsTheTabInOrderWithItsPages)
{
    const std::string pdf = (dir / "waltz.pdf").string();
    ASSERT_EQ(exportSheet("'" + pdf + "' '" + song() + "'"), 0) << errText;
    ASSERT_EQ(run("pdftotext -layout '" + pdf + "' -", ""), 0);
    EXPECT_TRUE(inOrder(out, {"Little Waltz", "C Harp (+0va)", "Tempo 120 BPM", "+4", "4", "+5",
                              "+4", "4", "[C-1]", "Symbols", "Page 1 of 1"}))
        << out;
    ASSERT_EQ(run("pdfinfo '" + pdf + "'", ""), 0);
    EXPECT_NE(out.find("Pages:           1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("(A4)"), std::string::npos) << out;
    ASSERT_EQ(run("pdffonts '" + pdf + "'", ""), 0);
    EXPECT_NE(out.find("DejaVuSansMono"), std::string::npos) << out;
    {
        // Every font is embedded: its line says yes in the column headed "emb".
        std::istringstream lines(out);
        std::string header, rule, line;
        std::getline(lines, header);
        std::getline(lines, rule);
        const std::size_t emb = header.find("emb");
        ASSERT_NE(emb, std::string::npos);
        int fonts = 0;
        while (std::getline(lines, line)) {
            ++fonts;
            EXPECT_EQ(line.substr(emb, 3), "yes") << line;
        }
        EXPECT_GE(fonts, 2);
    }

    // 200 bars take several pages, each numbered; an American locale prints on Letter.
    ASSERT_EQ(exportSheet("'" + pdf + "' '" + song(200) + "'", "LC_ALL=en_US.UTF-8"), 0);
    ASSERT_EQ(run("pdfinfo '" + pdf + "'", ""), 0);
    EXPECT_NE(out.find("(letter)"), std::string::npos) << out;
    const auto pages = out.find("Pages:");
    ASSERT_NE(pages, std::string::npos);
    const int pageCount = std::stoi(out.substr(pages + 6));
    EXPECT_GE(pageCount, 3);
    ASSERT_EQ(run("pdftotext -layout '" + pdf + "' -", ""), 0);
    const std::string last = "Page " + std::to_string(pageCount) + " of " + std::to_string(pageCount);
    EXPECT_TRUE(inOrder(out, {"Page 1 of", "200", last})) << out;
}

TEST_F(ExportTest, PngPagesAt150Dpi)
{
    // PNG's header: width and height are the big-endian words at bytes 16 and 20.
    auto size = [](const std::string &png) {
        auto word = [&png](std::size_t at) {
            return (static_cast<unsigned char>(png[at]) << 24) |
                   (static_cast<unsigned char>(png[at + 1]) << 16) |
                   (static_cast<unsigned char>(png[at + 2]) << 8) |
                   static_cast<unsigned char>(png[at + 3]);
        };
        return png.size() > 24 ? std::make_pair(word(16), word(20)) : std::make_pair(0, 0);
    };
    const std::string png = (dir / "waltz.png").string();
    ASSERT_EQ(exportSheet("'" + png + "' '" + song() + "'"), 0) << errText;
    EXPECT_EQ(out, png + "\n");
    EXPECT_EQ(size(read(png)), std::make_pair(1240, 1754)) << "A4 at 150 dpi";

    fs::remove(png);
    ASSERT_EQ(exportSheet("'" + png + "' '" + song(200) + "'"), 0) << errText;
    const std::vector<std::string> names = leftovers();
    ASSERT_GE(names.size(), 3u);
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(names[i], "waltz-" + std::to_string(i + 1) + ".png");
    EXPECT_EQ(out.substr(0, out.find('\n')), (dir / "waltz-1.png").string());
}

TEST_F(ExportTest, FailuresLeaveNothingBehind)
{
    const std::string file = song();
    const std::string blocker = (dir / "plain-file").string();
    std::ofstream(blocker) << "x";
    struct Case {
        const char *name;
        std::string args;
        int status;
        const char *message;
    };
    const std::vector<Case> cases = {
        {"an unwritable place", "'" + blocker + "/waltz.pdf' '" + file + "'", 2,
         "cannot write"},
        {"a folder that does not exist", "'" + (dir / "none/waltz.txt").string() + "' '" + file + "'",
         2, "cannot write"},
        {"images in an unwritable place", "'" + blocker + "/waltz.png' '" + file + "'", 2,
         "cannot write"},
        {"an unknown kind of file", "'" + (dir / "waltz.doc").string() + "' '" + file + "'", 2,
         "name it .pdf, .png or .txt"},
        {"no file name", "", 2, "needs a file name"},
        {"an unknown tuning", "'" + (dir / "w.txt").string() + "' --tuning Klezmer '" + file + "'",
         2, "unknown tuning"},
        {"--export twice", "'" + (dir / "w.txt").string() + "' --export x.pdf '" + file + "'", 2,
         "given twice"},
        {"a bad key", "'" + (dir / "w.txt").string() + "' --key H '" + file + "'", 2,
         "unknown harp key"},
        {"no song", "'" + (dir / "w.txt").string() + "'", 2, "no file given"},
        {"a song that cannot be loaded",
         "'" + (dir / "w.pdf").string() + "' '" + (dir / "missing.mid").string() + "'", 1,
         "could not be loaded"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(exportSheet(c.args), c.status);
        EXPECT_NE(errText.find(c.message), std::string::npos) << errText;
        EXPECT_EQ(out, "");
        EXPECT_EQ(leftovers(), std::vector<std::string>{"plain-file"});
    }

    // A sheet that replaces an old one leaves no temporary file.
    const std::string txt = (dir / "w.txt").string();
    std::ofstream(txt) << "old";
    EXPECT_EQ(exportSheet("'" + txt + "' --tuning richter '" + file + "'"), 0) << errText;
    EXPECT_EQ(read(txt).rfind("Little Waltz\n", 0), 0u);
    EXPECT_EQ(leftovers(), (std::vector<std::string>{"plain-file", "w.txt"}));
}

// What stands at the sheet's name is looked at before anything is written: a read-only file,
// a folder among the pages, links and permissions. Each case prepares the test folder, exports
// a song of bars bars as name, and says what the folder then holds.
TEST_F(ExportTest, TargetsAreKeptOrReplacedWhole)
{
    const fs::path sub = dir / "sub";
    auto write = [](const fs::path &p, const char *text, fs::perms mode = fs::perms(0644)) {
        std::ofstream(p) << text;
        fs::permissions(p, mode);
    };
    auto isOld = [this](const char *name) { return read((dir / name).string()) == "old"; };
    auto modeOf = [this](const char *name) { return fs::status(dir / name).permissions(); };
    auto isSheet = [this](const fs::path &p) {
        const std::string text = read(p.string());
        return text.rfind("Little Waltz\n", 0) == 0 || text.rfind("\x89PNG", 0) == 0;
    };
    struct Case {
        const char *name;
        std::function<void()> prepare;
        const char *target;
        int bars;
        int status;
        const char *message;
        std::vector<std::string> left; ///< what the folder holds afterwards
        std::function<bool()> check;
    };
    const std::vector<Case> cases = {
        {"a read-only file", [&] { write(dir / "w.txt", "old", fs::perms(0444)); }, "w.txt", 2,
         2, "cannot write", {"w.txt"},
         [&] { return isOld("w.txt") && modeOf("w.txt") == fs::perms(0444); }},
        {"a folder of the name", [&] { fs::create_directory(dir / "w.txt"); }, "w.txt", 2, 2,
         "Is a directory", {"w.txt"}, [&] { return fs::is_empty(dir / "w.txt"); }},
        {"a private file keeps its permissions",
         [&] { write(dir / "w.txt", "old", fs::perms(0600)); }, "w.txt", 2, 0, "", {"w.txt"},
         [&] { return isSheet(dir / "w.txt") && modeOf("w.txt") == fs::perms(0600); }},
        {"a link to a file in another folder",
         [&] {
             fs::create_directory(sub);
             write(sub / "real.txt", "old");
             fs::create_symlink("sub/real.txt", dir / "w.txt");
         },
         "w.txt", 2, 0, "", {"sub", "w.txt"},
         [&] {
             return fs::is_symlink(dir / "w.txt") && isSheet(sub / "real.txt") &&
                    std::distance(fs::directory_iterator(sub), fs::directory_iterator()) == 1;
         }},
        {"a link to a file yet to be made",
         [&] { fs::create_directory(sub); fs::create_symlink(sub / "new.txt", dir / "w.txt"); },
         "w.txt", 2, 0, "", {"sub", "w.txt"},
         [&] { return fs::is_symlink(dir / "w.txt") && isSheet(sub / "new.txt"); }},
        {"a folder among the pages keeps the pages before it",
         [&] {
             write(dir / "w-1.png", "old");
             fs::create_directory(dir / "w-2.png");
         },
         "w.png", 200, 2, "nothing was written", {"w-1.png", "w-2.png"},
         [&] { return isOld("w-1.png"); }},
        {"a shorter sheet over a longer one: its old last pages go",
         [&] {
             for (const char *p : {"w.png", "w-1.png", "w-2.png", "w-3.png", "w-4.png", "w-5.png",
                                   "w-6.png", "w-7.png", "w-8.png", "w-9.png", "w-11.png"})
                 write(dir / p, "old");
         },
         "w.png", 200, 0, "", {"w-11.png"}, [&] { return isOld("w-11.png"); }},
        {"a read-only page of the earlier sheet is kept and told of",
         [&] {
             write(dir / "w.png", "old", fs::perms(0444));
             for (int page = 1; page <= 20; ++page)
                 write(dir / ("w-" + std::to_string(page) + ".png"), "old", fs::perms(page == 20 ? 0444 : 0644));
         },
         "w.png", 200, 0, "was left", {"w-20.png", "w.png"},
         [&] {
             return isOld("w.png") && modeOf("w.png") == fs::perms(0444) && isOld("w-20.png") &&
                    errText.find("w-20.png: it is read-only") != std::string::npos;
         }},
        {"one page over a sheet of pages",
         [&] {
             for (const char *p : {"w-1.png", "w-2.png", "w-3.png", "w-5.png"})
                 write(dir / p, "old");
         },
         "w.png", 2, 0, "", {"w-5.png", "w.png"}, [&] { return isSheet(dir / "w.png"); }},
    };
    const std::string song200 = song(200);
    fs::rename(song200, dir / "long.mid");
    const std::string shortSong = song(2);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        const std::string songFile = c.bars > 2 ? (dir / "long.mid").string() : shortSong;
        EXPECT_EQ(exportSheet("'" + (dir / c.target).string() + "' '" + songFile + "'"), c.status)
            << errText;
        EXPECT_NE(errText.find(c.message), std::string::npos) << errText;
        std::vector<std::string> left = leftovers();
        left.erase(std::remove(left.begin(), left.end(), "long.mid"), left.end());
        if (c.status == 0 && c.bars > 2) {
            // The new pages, as the program names them, are not counted among the rest.
            std::istringstream lines(out);
            for (std::string line; std::getline(lines, line);) {
                const std::string page = fs::path(line).filename().string();
                left.erase(std::remove(left.begin(), left.end(), page), left.end());
            }
            EXPECT_GE(std::count(out.begin(), out.end(), '\n'), 3);
        }
        EXPECT_EQ(left, c.left) << out;
        EXPECT_TRUE(c.check());
        for (const auto &e : fs::directory_iterator(dir))
            if (e.path().filename() != "waltz.mid" && e.path().filename() != "long.mid") {
                if (!e.is_symlink())
                    fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add);
                fs::remove_all(e.path());
            }
    }
}

} // namespace
