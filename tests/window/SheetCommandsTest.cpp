// File > Export Tab... and File > Print... in the running program: the suggestion and the
// remembered choice, the file written through the menu item, a failed write that keeps the
// old file, no song at all, and the printed pages (to a PDF printer) read back by pdftotext.
#include "ShellTestSupport.h"

#include "ProfileFile.h"
#include "SheetCommands.h"

#include <QAction>
#include <QPrinter>

#include <cstdio>
#include <filesystem>
#include <memory>

using namespace qorvina;
using namespace qorvina::test;
namespace fs = std::filesystem;

namespace {

// Runs the real program with the export and print dialogs replaced by two lambdas, so a menu
// command finishes without anyone at a dialog. A test sets the answer first, chooses the command,
// then looks at the suggestions, the print count, the recorded boxes and the files under the
// folder.
class SheetCommandsTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(start());
        folder = tempPath("sheets");
        // The folder has the same name for each test here, so leftovers go before it is made
        // again.
        fs::remove_all(folder);
        fs::create_directories(folder);
        // Three bars of 4/4 quarter notes: +4 4 +5 5 ...
        std::vector<TestNote> notes;
        const int keys[] = {72, 74, 76, 77};
        // Twelve notes of one 96-tick beat, end to end, make 1152 ticks, or three bars of 384.
        for (uint32_t i = 0; i < 12; ++i)
            notes.push_back({keys[i % 4], i * 96, 96});
        song = writeSong("Sheet Song.mid", 96, notes);
        // Both lambdas hold this fixture's address, so the handlers they replace are kept for
        // TearDown to put back.
        previous = shell::setSheetDialogs({
            [this](QWidget *, const shell::ExportChoice &s) -> std::optional<shell::ExportChoice> {
                // The suggestion is recorded even when the answer is empty, which stands for a
                // cancelled dialog.
                suggestions.push_back(s);
                return answer;
            },
            [this](QWidget *, QPrinter &printer, const std::function<void(QPrinter *)> &paint) {
                // The preview's Print, to a PDF file instead of a printer.
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(QString::fromStdString(folder + "/printed.pdf"));
                paint(&printer);
                // Counted after painting, so a count of 1 means that paint has returned.
                ++prints;
            },
        });
    }
    void TearDown() override
    {
        // Must happen before the fixture is destroyed, or the program would keep lambdas that
        // point to a dead object.
        shell::setSheetDialogs(previous);
        fs::remove_all(folder);
        ShellTest::TearDown();
    }
    // QAction ignores a trigger while it is disabled, so a command that was greyed out would show
    // up as a missing box, suggestion or file.
    void choose(int id) { shell::mainWindow->commandAction(id)->trigger(); }
    // Runs a shell command and returns its standard output by way of a file. Error output and exit
    // status are dropped, so a tool that is not installed gives an empty string.
    std::string command(const std::string &line)
    {
        const std::string out = folder + "/command.txt";
        std::system((line + " >'" + out + "' 2>/dev/null").c_str());
        return readFile(out);
    }

    std::string folder, song;
    shell::SheetDialogs previous;
    std::vector<shell::ExportChoice> suggestions;
    // Stays in force for later exports until a test changes or resets it.
    std::optional<shell::ExportChoice> answer;
    int prints = 0;
};

} // namespace

TEST_F(SheetCommandsTest, ExportWritesTheShownTabAndRemembersTheChoice)
{
    loadSongs({song});
    answer = shell::ExportChoice{folder + "/forum.txt", shell::SheetFormat::Text};
    choose(res::cmd::ExportTab);
    ASSERT_EQ(suggestions.size(), 1u);
    // The base SetUp deleted the settings file, so no earlier choice can steer this first
    // suggestion.
    EXPECT_EQ(suggestions[0].path, tempPath("Sheet Song.pdf")) << "beside the song, as PDF";
    EXPECT_EQ(suggestions[0].format, shell::SheetFormat::Pdf);
    EXPECT_TRUE(sinks.boxes.empty());
    const std::string text = readFile(folder + "/forum.txt");
    // Searching backwards from position 0 makes this a prefix test. The 120 BPM comes from
    // writeSong's default tempo: 60,000,000 / 500,000 microseconds per beat. Each bar takes 18
    // columns, which puts each later bar number right above its bar line.
    EXPECT_EQ(text.rfind("Sheet Song\nC Harp (+0va), 1st position    Tempo 120 BPM\n\n"
                         "1 4/4             2                 3\n"
                         "| +4  4   +5  5   | +4  4   +5  5   | +4  4   +5  5   |\n",
                         0),
              0u)
        << text;

    // The next export suggests the folder and kind chosen, as the settings file keeps them.
    settings::ProfileFile settings(settingsPath());
    EXPECT_EQ(settings.getString("Sheet", "ExportFormat"), "txt");
    EXPECT_EQ(settings.getString("Sheet", "ExportFolder"), folder);
    // Cancels the next export: only its suggestion matters.
    answer.reset();
    choose(res::cmd::ExportTab);
    ASSERT_EQ(suggestions.size(), 2u);
    EXPECT_EQ(suggestions[1].path, folder + "/Sheet Song.txt");
    EXPECT_EQ(suggestions[1].format, shell::SheetFormat::Text);

    // Note names as the view shows them with Show Notes, and a damaged setting read
    // tolerantly: an unknown kind suggests PDF, a missing folder the song's own.
    settings.writeString("Sheet", "ExportFormat", "doc");
    settings.writeString("Sheet", "ExportFolder", folder + "/gone");
    // The base TearDown sets this back to 0 for the next test.
    shell::showNotes = 1;
    answer = shell::ExportChoice{folder + "/names.txt", shell::SheetFormat::Text};
    choose(res::cmd::ExportTab);
    ASSERT_EQ(suggestions.size(), 3u);
    EXPECT_EQ(suggestions[2].path, tempPath("Sheet Song.pdf"));
    EXPECT_NE(readFile(folder + "/names.txt").find("| C   D   E   F   |"), std::string::npos);
}

// Needs no running program. A name without an extension gets the chosen filter's. The suggested
// name left as it was follows the filter, so blues.pdf with Text becomes blues.txt. A different
// name with a known extension, in either case, overrules the filter: page.png stays PNG although
// Text was chosen.
TEST(SheetExportChoice, TheFileTypeAndTheNameAgree)
{
    using shell::SheetFormat;
    const shell::ExportChoice suggested{"/songs/blues.pdf", SheetFormat::Pdf};
    struct Case {
        const char *typed;
        SheetFormat filtered;
        const char *path;
        SheetFormat format;
    };
    const Case cases[] = {
        {"/songs/blues.pdf", SheetFormat::Pdf, "/songs/blues.pdf", SheetFormat::Pdf},
        {"/songs/blues", SheetFormat::Png, "/songs/blues.png", SheetFormat::Png},
        {"/songs/blues.pdf", SheetFormat::Text, "/songs/blues.txt", SheetFormat::Text},
        {"/songs/forum.TXT", SheetFormat::Pdf, "/songs/forum.TXT", SheetFormat::Text},
        {"/songs/page.png", SheetFormat::Text, "/songs/page.png", SheetFormat::Png},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        const shell::ExportChoice got = shell::exportChoiceFrom(c.typed, c.filtered, suggested);
        EXPECT_EQ(got.path, c.path);
        EXPECT_EQ(got.format, c.format);
    }
}

TEST_F(SheetCommandsTest, AFailedExportKeepsWhatWasThere)
{
    loadSongs({song});
    // A plain file used as a folder makes the write fail for every user, even root, which removing
    // permissions would not.
    const std::string blocker = folder + "/file";
    std::ofstream(blocker) << "x";
    answer = shell::ExportChoice{blocker + "/sheet.pdf", shell::SheetFormat::Pdf};
    choose(res::cmd::ExportTab);
    ASSERT_EQ(sinks.boxes.size(), 1u);
    EXPECT_EQ(sinks.boxes[0].caption, "Export Tab");
    EXPECT_EQ(sinks.boxes[0].text.rfind("The tab sheet was not written (cannot write ", 0), 0u)
        << sinks.boxes[0].text;
    EXPECT_EQ(sinks.boxes[0].icon, ui::MessageIcon::Exclamation);
    EXPECT_EQ(readFile(blocker), "x");
    EXPECT_EQ(settings::ProfileFile(settingsPath()).getString("Sheet", "ExportFormat"), std::nullopt)
        << "a choice that failed is not remembered";
}

TEST_F(SheetCommandsTest, WithoutASongThereIsNothingToExportOrPrint)
{
    // Never loaded, or unloaded by File > New or File > Close: no song's sheet is left.
    const std::string path = tempPath("Gone Waltz.mid");
    ASSERT_TRUE(qorvina::testing::SmfBuilder()
                    .header(0, 1, 96)
                    .track(qorvina::testing::TrackBuilder().noteOn(0, 0, 72).noteOff(96, 0, 72).endOfTrack())
                    .writeFile(path));
    // 0 loads nothing and has to come first, while the program has not yet had a song.
    for (const int before : {0, res::cmd::FileNew, res::cmd::FileClose}) {
        SCOPED_TRACE(before);
        if (before) {
            loadSongs({path});
            ASSERT_GT(shell::loadedTrackCount(), 0);
            choose(before);
        }
        sinks.boxes.clear();
        choose(res::cmd::ExportTab);
        choose(res::cmd::Print);
        // Never cleared between passes, so this also proves that no earlier pass opened the export
        // dialog.
        EXPECT_TRUE(suggestions.empty());
        EXPECT_EQ(prints, 0);
        // One box from each command.
        ASSERT_EQ(sinks.boxes.size(), 2u);
        EXPECT_EQ(sinks.boxes[0].text, "No song is loaded, so there is no tab to take away.");
    }
}

TEST_F(SheetCommandsTest, PrintPaintsEveryPageOfTheSheet)
{
    // 160 bars: several pages on any paper.
    std::vector<TestNote> notes;
    // 640 one-beat notes, four to a bar, make the 160 bars.
    for (uint32_t i = 0; i < 640; ++i)
        notes.push_back({i % 2 ? 74 : 72, i * 96, 96});
    loadSongs({writeSong("Long Song.mid", 96, notes)});
    choose(res::cmd::Print);
    ASSERT_EQ(prints, 1);
    const std::string pdf = folder + "/printed.pdf";
    const std::string info = command("pdfinfo '" + pdf + "'");
    const auto at = info.find("Pages:");
    // Stops here if pdfinfo gave no output, since the number parsing below would throw.
    ASSERT_NE(at, std::string::npos) << info;
    // Skips the six characters of the label; stoi passes over the blanks before the number.
    const int pages = std::stoi(info.substr(at + 6));
    EXPECT_GE(pages, 3);
    const std::string text = command("pdftotext -layout '" + pdf + "' -");
    EXPECT_NE(text.find("Long Song"), std::string::npos);
    EXPECT_NE(text.find("160"), std::string::npos) << "the last bar's number";
    // Ties the last page's printed footer to the page count that pdfinfo found on its own.
    EXPECT_NE(text.find("Page " + std::to_string(pages) + " of " + std::to_string(pages)),
              std::string::npos);
}

