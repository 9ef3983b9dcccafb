// The window's side of the tunes that are not MIDI files: File > Save As MIDI..., the Choose
// Tune dialog of an ABC file with several tunes, and a file that cannot be read.
#include "ShellTestSupport.h"

#include "DialogDriving.h"
#include "ImportCommands.h"
#include "TabCommand.h"
#include "ViewOptions.h"

#include <QAbstractButton>
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <fstream>

using namespace qorvina;
using namespace qorvina::test;

namespace {

// Runs the started program on songs from tab, ABC and MusicXML files as well as MIDI ones, and
// checks what the window shows, saves or reports. Each test writes its input to a temporary path,
// loads it with loadSongs and then reads the window title, harp::displayNotes and the collected
// message boxes. A modal dialog blocks the call that opens it, so its answer is queued on a zero
// timer before that call. The function that names the file to save is set outside the fixture, so
// TearDown takes it back.
class ImportShellTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(start());
    }
    void TearDown() override
    {
        // The lambdas the tests install capture their local variables by reference, so none may
        // stay installed once the test body has ended.
        shell::setMidiFileAsker({});
        ShellTest::TearDown();
    }
    std::string writeText(const std::string &name, const std::string &text)
    {
        const std::string path = tempPath(name);
        // The unnamed stream closes at the end of this statement, so the text is on disk before
        // the path is returned. Binary mode keeps each "\n" a single byte.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::vector<uint8_t> bytesOf(const std::string &path)
    {
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(shell::readMidiFile(path, bytes)) << path;
        return bytes;
    }
    // Acts on the Choose Tune dialog once it is shown: the rows it lists, then picks one
    // (or cancels with -1).
    void chooseWhenOpen(QStringList &rows, int pick)
    {
        // Call this before the load: the timer fires in the first event loop that runs, which is
        // the dialog's own. rows is captured by reference and must live until then.
        QTimer::singleShot(0, [&rows, pick] {
            QWidget *dlg = QApplication::activeModalWidget();
            ASSERT_NE(dlg, nullptr) << "no dialog was opened";
            auto *list = dlg->findChild<QListWidget *>();
            ASSERT_NE(list, nullptr);
            for (int r = 0; r < list->count(); ++r)
                rows << list->item(r)->text();
            for (QPushButton *b : dlg->findChildren<QPushButton *>())
                if (b->text() == (pick >= 0 ? "Open" : "Cancel")) {
                    // A pick of -1 still selects row 0 before Cancel is clicked, so cancelling is
                    // tried with a tune selected.
                    list->setCurrentRow(std::max(pick, 0));
                    b->click();
                }
        });
    }
};

// The X: numbers are 3 and 7, so the list must show the tunes' own numbers and not their
// positions. The first notes differ too, C against F, which tells which tune was loaded.
const char kTwoTunes[] = "X:3\nT:Up\nL:1/4\nK:C\nCDEF|]\n\nX:7\nT:Down\nL:1/4\nK:C\nFEDC|]\n";

} // namespace

TEST_F(ImportShellTest, SaveAsMidiWritesTheSongAsItIsPlayed)
{
    const std::string tab = writeText("save-tab.txt", "+4 -4 +5\n");
    loadSongs({tab});
    ASSERT_GT(midifile::loadedTrackCount, 0);
    QString suggested;
    const std::string out = tempPath("save-out.mid");
    shell::setMidiFileAsker([&](QWidget *, const QString &suggestion) {
        suggested = suggestion;
        return QString::fromStdString(out);
    });
    trigger(res::cmd::SaveAsMidi);
    EXPECT_EQ(suggested.toStdString(), tempPath("save-tab.mid")) << "the song's name, as a MIDI file";
    EXPECT_EQ(bytesOf(out), midifile::loadedSongMidi);
    EXPECT_TRUE(sinks.boxes.empty());

    // A MIDI file is written as it is; a file that cannot be written says so.
    const std::string song = writeSong("save-song.mid", 96, {{60, 0, 96}});
    loadSongs({song});
    trigger(res::cmd::SaveAsMidi);
    // The asker from above is still installed, so this save replaces the contents of the same
    // output file.
    EXPECT_EQ(bytesOf(out), bytesOf(song));
    shell::setMidiFileAsker([](QWidget *, const QString &) { return QStringLiteral("/no/such/folder/x.mid"); });
    trigger(res::cmd::SaveAsMidi);
    ASSERT_EQ(sinks.boxes.size(), 1u);
    EXPECT_EQ(sinks.boxes[0].text, "The song could not be written to /no/such/folder/x.mid: No such file or "
                                   "directory.\nNothing was written.");
}

TEST_F(ImportShellTest, AFileOfSeveralTunesOffersTheirTitlesToChooseFrom)
{
    const std::string song = writeSong("tunes-before.mid", 96, {{50, 0, 96}});
    const std::string abc = writeText("tunes.abc", kTwoTunes);
    loadSongs({song});
    QStringList rows;
    chooseWhenOpen(rows, 1);
    loadSongs({abc});
    EXPECT_EQ(rows, (QStringList{"3  Up", "7  Down"}));
    ASSERT_GT(midifile::loadedTrackCount, 0);
    EXPECT_EQ(shell::mainWindow->windowTitle().toStdString(), std::string(midifile::kApplicationTitle) + " - tunes");
    ASSERT_GT(harp::displayNoteCount, 0);
    EXPECT_EQ(harp::displayNotes[0].key, 65) << "the second tune, which starts on F";

    // Cancelled: the song shown stays.
    loadSongs({song});
    // chooseWhenOpen appends to rows. Without clearing, the two titles of the first round would
    // add up to four.
    rows.clear();
    chooseWhenOpen(rows, -1);
    loadSongs({abc});
    // Two rows prove that the dialog did open again, so the unchanged song below comes from
    // cancelling.
    EXPECT_EQ(rows.size(), 2);
    EXPECT_EQ(shell::mainWindow->windowTitle().toStdString(), std::string(midifile::kApplicationTitle) + " - tunes-before");
    EXPECT_EQ(harp::displayNotes[0].key, 50);
    EXPECT_TRUE(sinks.boxes.empty()) << "choosing none is no error";
}

TEST_F(ImportShellTest, AScoreThatCannotBeReadSaysWhereAndKeepsTheSong)
{
    const std::string song = writeSong("kept.mid", 96, {{62, 0, 96}});
    loadSongs({song});
    // Taken before the broken score is loaded, to compare with afterwards.
    const QString title = shell::mainWindow->windowTitle();
    loadSongs({writeText("broken.musicxml", "<score-partwise>\n<part-list>\n</score-partwise>\n")});
    ASSERT_EQ(sinks.boxes.size(), 1u);
    EXPECT_EQ(sinks.boxes[0].text, "broken.musicxml is a MusicXML score that cannot be read:\nline 3, column 3: "
                                   "Start-end tags mismatch\nNothing was changed.");
    EXPECT_EQ(shell::mainWindow->windowTitle(), title);
    EXPECT_EQ(harp::displayNotes[0].key, 62);
}

TEST_F(ImportShellTest, TabNotationReadsTheShownTabAgainAndIsRemembered)
{
    // Plain numbers only: found from the text, they are blown.
    loadSongs({writeText("notation.txt", "4 5 6\n")});
    ASSERT_GT(harp::displayNoteCount, 0);
    // Hole 4 blown is key 72. Read as drawn it is 74, so the first displayed note tells which
    // notation was used.
    EXPECT_EQ(harp::displayNotes[0].key, 72);
    QTimer::singleShot(0, [] {
        QWidget *dlg = QApplication::activeModalWidget();
        ASSERT_NE(dlg, nullptr) << "no dialog was opened";
        for (QAbstractButton *b : dlg->findChildren<QAbstractButton *>())
            if (b->text().contains("drawn"))
                b->click();
        for (QPushButton *b : dlg->findChildren<QPushButton *>())
            if (b->text() == "OK")
                b->click();
    });
    trigger(res::cmd::TabReading);
    EXPECT_EQ(midifile::songImportOptions.notation, import::TabNotation::Classic);
    EXPECT_EQ(harp::displayNotes[0].key, 74) << "the tab shown is read again, its 4 drawn";
    std::ifstream ini(settingsPath());
    const std::string settings((std::istreambuf_iterator<char>(ini)), std::istreambuf_iterator<char>());
    EXPECT_NE(settings.find("TabReading=classic"), std::string::npos) << settings;
    // The notation is a setting of the whole program. It goes back to Auto so that a later test in
    // the same run does not read its tabs as Classic.
    shell::setTabReading(import::TabNotation::Auto);
}
