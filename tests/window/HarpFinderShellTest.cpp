// The harp finder in the running program: Find Harp ranks the shown track and "Use" or a
// double click chooses a harp as the Harp Layout dialog would; the Player Profile dialog edits
// and saves [Player]; a damaged [Player] section reads as defaults and is repaired; the Harp
// Layout dialog's tuning list changes the notes.
#include "ShellTestSupport.h"

#include "FindHarpDlg.h"
#include "HarpLayoutDlg.h"
#include "HarpModel.h"
#include "HoleUsage.h"
#include "PlayerProfileDlg.h"
#include "PlayerSettings.h"
#include "Settings.h"
#include "TuningFiles.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>

using namespace qorvina;
using namespace qorvina::test;

namespace {

namespace fh = res::ctl::findharp;
namespace pp = res::ctl::playerprofile;

/// Reads [Player] from the settings file at path, as start-up reads the program's.
int loadProfileFrom(const std::filesystem::path &path)
{
    settings::Settings file(path);
    return shell::loadPlayerProfile(file);
}

class HarpFinderShellTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        resetHarp();
        shell::playerProfile() = harp::PlayerProfile{};
    }
    void TearDown() override
    {
        ShellTest::TearDown();
        resetHarp();
        shell::playerProfile() = harp::PlayerProfile{};
    }
    static void resetHarp()
    {
        harp::harpKey = 5;
        harp::harpOctave = 5;
        harp::harpTuning = harp::Richter;
        harp::buildTabTable();
    }
    // Runs a menu command that opens a modal dialog and hands the dialog to drive, which
    // must close it.
    template <class Dialog>
    static void withModal(int command, const std::function<void(Dialog &)> &drive)
    {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            auto *dlg = qobject_cast<Dialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            ran = true;
            drive(*dlg);
            if (dlg->isVisible())
                dlg->done(ui::IDCANCEL);
        });
        QAction *a = shell::mainWindow->commandAction(command);
        ASSERT_NE(a, nullptr);
        ASSERT_TRUE(a->isEnabled());
        a->trigger();
        EXPECT_TRUE(ran);
    }
    static std::string gMajorSong()
    {
        std::vector<TestNote> notes;
        uint32_t t = 0;
        for (int key : {67, 69, 71, 72, 74, 76, 78, 79, 78, 76, 74, 72, 71, 69, 67}) {
            notes.push_back({key, t, 96});
            t += 96;
        }
        return writeSong("gmajor.mid", 96, notes);
    }
};

} // namespace

TEST_F(HarpFinderShellTest, FindHarpRanksTheShownTrackAndUseChoosesTheHarp)
{
    ASSERT_TRUE(start());
    loadSongs({gMajorSong()});
    harp::showHarpLayout(shell::mainWindow);
    Cwm_HarpLayoutDlg *layout = harp::harpLayoutDialog();
    ASSERT_NE(layout, nullptr);

    withModal<Cwm_FindHarpDlg>(res::cmd::FindHarp, [&](Cwm_FindHarpDlg &dlg) {
        EXPECT_EQ(dlg.control(fh::SongKeyText).text(),
                  "Song key: G major (estimated from the notes); the shown track has 15 notes.");
        EXPECT_TRUE(dlg.control(fh::PlayerText).text().endsWith("12 harps owned"));
        EXPECT_TRUE(dlg.control(fh::Rule).text().contains("fewest first"));
        const auto list = dlg.control<ui::CSimListBox>(fh::List);
        ASSERT_EQ(list.count(), 20) << "the first 20 of 60";
        EXPECT_EQ(dlg.ranking().size(), 60u) << "12 harps, the song moved -2 to +2 octaves";
        EXPECT_EQ(list.curSel(), 0) << "the best one selected";
        EXPECT_TRUE(list.text(0).startsWith("G harp "));
        EXPECT_EQ(list.text(0), harp::findHarpRow(dlg.ranking()[0]));
        EXPECT_TRUE(list.text(0).contains("1st"));

        // "Use" on the third row: key, octave and tuning as a key change would set them.
        list.setCurSel(2);
        const harp::HarpRank third = dlg.ranking()[2];
        dlg.control<ui::CSimButton>(fh::Use).click();
        EXPECT_EQ(harp::harpKey, third.key);
        EXPECT_EQ(harp::harpOctave, third.octave);
        EXPECT_EQ(harp::harpTuning, third.tuning);
        EXPECT_EQ(shell::harpKeyButton.text().toStdString(),
                  harp::harpName(third.key, third.octave, harp::Richter) +
                      (third.tuning == harp::Richter ? "" : std::string("\n") + harp::tuningAt(third.tuning).name));
        EXPECT_EQ(harp::holeUsage.unavailable, third.unplayable) << "the counts follow";
        EXPECT_EQ(layout->control<ui::CSimComboBox>(res::ctl::harplayout::KeyList).curSel(), third.key);
        EXPECT_EQ(harp::tabLowKey, third.octave * 12 + harp::harpKeyTable[third.key].semitoneOffset);
        EXPECT_FALSE(dlg.isVisible()) << "the harp is chosen: the dialog closes";
        EXPECT_EQ(dlg.result(), ui::IDOK);
    });

    // A double click on the best row chooses it and closes the dialog too.
    withModal<Cwm_FindHarpDlg>(res::cmd::FindHarp, [&](Cwm_FindHarpDlg &dlg) {
        const auto list = dlg.control<ui::CSimListBox>(fh::List);
        list.setCurSel(0);
        QListWidget *w = list.list();
        emit w->itemDoubleClicked(w->item(0));
        EXPECT_EQ(harp::harpKey, 0);
        EXPECT_EQ(harp::harpOctave, 5);
        EXPECT_EQ(shell::harpKeyButton.text(), "G Harp (+0va)");
        EXPECT_EQ(layout->control(res::ctl::harplayout::OctaveLabel).text(), "Octave (+0va)");
        EXPECT_EQ(harp::holeUsage.normalBlow + harp::holeUsage.normalDraw, 15);
        EXPECT_FALSE(dlg.isVisible());
    });
}

TEST_F(HarpFinderShellTest, WithoutASongFindHarpSaysSoAndOffersNothing)
{
    ASSERT_TRUE(start());
    withModal<Cwm_FindHarpDlg>(res::cmd::FindHarp, [](Cwm_FindHarpDlg &dlg) {
        EXPECT_EQ(dlg.control(fh::SongKeyText).text(),
                  "No song is loaded: open a song to find the harp for it.");
        EXPECT_EQ(dlg.control<ui::CSimListBox>(fh::List).count(), 0);
        EXPECT_FALSE(dlg.control(fh::Use).isEnabled());
        dlg.control<ui::CSimButton>(fh::Use).click(); // disabled: nothing happens
    });
    EXPECT_EQ(harp::harpKey, 5);
}

TEST_F(HarpFinderShellTest, PlayerProfileEditsAndSavesThePlayerSection)
{
    ASSERT_TRUE(start());
    withModal<Cwm_PlayerProfileDlg>(res::cmd::PlayerProfile, [&](Cwm_PlayerProfileDlg &dlg) {
        EXPECT_EQ(dlg.control<ui::CSimButton>(pp::StepAndAHalfBends).check(), 1);
        EXPECT_EQ(dlg.control<ui::CSimButton>(pp::BlowBends).check(), 1);
        EXPECT_EQ(dlg.control<ui::CSimButton>(pp::Overblows).check(), 0);
        EXPECT_EQ(dlg.control(pp::OwnedCount).text(), "12 harps owned");
        dlg.control<ui::CSimButton>(pp::HalfBends).click();
        dlg.control<ui::CSimButton>(pp::Overblows).click();
        // No Richter harps at all: OK is refused with a word, and nothing is lost.
        dlg.control<ui::CSimButton>(pp::NoKeys).click();
        EXPECT_EQ(dlg.control(pp::OwnedCount).text(), "0 harps owned");
        dlg.control<ui::CSimButton>(pp::Ok).click();
        EXPECT_TRUE(dlg.isVisible());
        ASSERT_EQ(sinks.boxes.size(), 1u);
        EXPECT_EQ(sinks.boxes[0].caption, "Player Profile");
        // A D Country harp and the Richter C harp.
        const auto tunings = dlg.control<ui::CSimComboBox>(pp::TuningList);
        tunings.setCurSel(harp::Country);
        emit tunings.combo()->activated(harp::Country);
        EXPECT_EQ(dlg.shownTuning(), harp::Country);
        dlg.control<ui::CSimButton>(pp::FirstKey + 7).click();
        tunings.setCurSel(harp::Richter);
        emit tunings.combo()->activated(harp::Richter);
        EXPECT_EQ(dlg.control<ui::CSimButton>(pp::FirstKey + 7).check(), 0) << "D Richter not owned";
        dlg.control<ui::CSimButton>(pp::FirstKey + 5).click();
        // And a Low D: the Low keys and High G have their own boxes, which All keys leaves be.
        EXPECT_EQ(dlg.control<ui::CSimButton>(pp::keyButton(harp::harpKeyIndex("Low D"))).text(), "Low D");
        dlg.control<ui::CSimButton>(pp::keyButton(harp::harpKeyIndex("Low D"))).click();
        EXPECT_EQ(dlg.control(pp::OwnedCount).text(), "3 harps owned");
        dlg.control<ui::CSimButton>(pp::AllKeys).click();
        EXPECT_EQ(dlg.control(pp::OwnedCount).text(), "14 harps owned");
        dlg.control<ui::CSimButton>(pp::NoKeys).click();
        dlg.control<ui::CSimButton>(pp::FirstKey + 5).click();
        dlg.control<ui::CSimButton>(pp::keyButton(harp::kFirstLowKey + 7)).click();
        EXPECT_EQ(dlg.control(pp::OwnedCount).text(), "3 harps owned") << "None clears the shown tuning's";
        dlg.control<ui::CSimButton>(pp::Ok).click();
        EXPECT_FALSE(dlg.isVisible());
    });
    const harp::PlayerProfile want{{1, true, true, false},
                                   {{5, harp::Richter}, {harp::kFirstLowKey + 7, harp::Richter}, {7, harp::Country}}};
    EXPECT_EQ(shell::playerProfile(), want);
    const std::string ini = readFile(settingsPath());
    for (const char *line : {"[Player]", "DrawBends=1", "BlowBends=1", "Overblows=1", "Overdraws=0",
                             "Harps=C,Low D,D Country"})
        EXPECT_NE(ini.find(line), std::string::npos) << line << " in\n" << ini;

    // Read back as the next start does.
    shell::playerProfile() = harp::PlayerProfile{};
    EXPECT_EQ(loadProfileFrom(settingsPath()), 0);
    EXPECT_EQ(shell::playerProfile(), want);

    // Find Harp ranks only those two harps, and its Profile button edits the same profile.
    withModal<Cwm_FindHarpDlg>(res::cmd::FindHarp, [](Cwm_FindHarpDlg &dlg) {
        EXPECT_TRUE(dlg.control(fh::PlayerText).text().startsWith(
            "You play: draw bends up to a half step, blow bends, overblows; 3 harps owned"));
    });
}

TEST_F(HarpFinderShellTest, ADamagedPlayerSectionReadsAsDefaultsAndIsRepaired)
{
    {
        std::filesystem::create_directories(std::filesystem::path(settingsPath()).parent_path());
        std::ofstream ini(settingsPath());
        ini << "[MidiSetup]\nMidiOutDevice=-1\n[Player]\nDrawBends=9\nBlowBends=maybe\n"
               "Overblows= 1 \nHarps=C,H Country\n";
    }
    ASSERT_TRUE(start());
    const harp::PlayerProfile defaults;
    EXPECT_EQ(shell::playerProfile().skills.drawBendDepth, defaults.skills.drawBendDepth);
    EXPECT_EQ(shell::playerProfile().skills.blowBends, defaults.skills.blowBends);
    EXPECT_TRUE(shell::playerProfile().skills.overblows) << "a good key is kept";
    EXPECT_EQ(shell::playerProfile().harps, (std::vector<harp::OwnedHarp>{{5, harp::Richter}})) << "C is kept";
    const std::string ini = readFile(settingsPath());
    for (const char *line : {"DrawBends=3", "BlowBends=1", "Overblows= 1 ", "Harps=C\n",
                             "MidiOutDevice=-1"})
        EXPECT_NE(ini.find(line), std::string::npos) << line << " in\n" << ini;
    EXPECT_EQ(ini.find("maybe"), std::string::npos);
    EXPECT_EQ(ini.find("Overdraws"), std::string::npos) << "a missing key stays missing";
    EXPECT_EQ(loadProfileFrom(settingsPath()), 0) << "repaired once";
}

// An owned harp whose tuning file is gone is its key's Richter harp, with a word; the setting
// is left as it is, so the harp comes back with its file.
TEST_F(HarpFinderShellTest, AnOwnedHarpWhoseTuningIsGoneCountsAsRichterAndTheSettingIsKept)
{
    {
        std::filesystem::create_directories(std::filesystem::path(settingsPath()).parent_path());
        std::ofstream ini(settingsPath());
        ini << "[MidiSetup]\nMidiOutDevice=-1\n[Player]\nHarps=C,Low D My Low,A Country\n";
    }
    ASSERT_TRUE(start());
    const std::vector<harp::OwnedHarp> want = {{5, harp::Richter}, {harp::kFirstLowKey + 7, harp::Richter},
                                               {2, harp::Country}};
    EXPECT_EQ(shell::playerProfile().harps, want);
    ASSERT_EQ(sinks.boxes.size(), 1u);
    EXPECT_EQ(sinks.boxes[0].caption, "Tunings");
    EXPECT_NE(sinks.boxes[0].text.find("as Richter harps: My Low."), std::string::npos) << sinks.boxes[0].text;
    EXPECT_NE(readFile(settingsPath()).find("Harps=C,Low D My Low,A Country"), std::string::npos);
    // Without the note a harp with an unknown key is still a damaged list.
    std::vector<std::string> gone;
    EXPECT_EQ(harp::parseOwnedHarps("C,H Mine", &gone), std::nullopt);
    EXPECT_EQ(harp::parseOwnedHarps("C Mine"), std::nullopt);
}

// A damaged Harps= line keeps the valid harps it names, and is written back as read; a
// line naming none gives the twelve Richter harps.
TEST_F(HarpFinderShellTest, ADamagedHarpsLineKeepsItsValidHarps)
{
    const std::string all = "G,Ab,A,Bb,B,C,C#,D,Eb,E,F,F#";
    struct Case {
        const char *line;
        std::string kept; // as written back
        int repaired;
    };
    const Case cases[] = {
        {"XYZ,C,,G", "C,G", 1},
        {"C,H Country, d country,C", "C,D Country", 1},
        {"Lucky,,", all, 1},
        {"", all, 1},
        {"G, c", "G,C", 0}, // nothing damaged: left as it is
    };
    const std::string path = tempPath("harps.ini");
    for (const Case &k : cases) {
        SCOPED_TRACE(k.line);
        std::ofstream(path) << "[Player]\nHarps=" << k.line << "\n";
        EXPECT_EQ(loadProfileFrom(path), k.repaired);
        EXPECT_EQ(harp::ownedHarpsText(shell::playerProfile().harps), k.kept);
        if (k.repaired) {
            EXPECT_NE(readFile(path).find("Harps=" + k.kept + "\n"), std::string::npos) << readFile(path);
        }
        EXPECT_EQ(loadProfileFrom(path), 0) << "repaired once";
    }
}

TEST_F(HarpFinderShellTest, HarpLayoutTuningListChangesTheNotes)
{
    ASSERT_TRUE(start());
    loadSongs({writeSong("country.mid", 96, {{78, 0, 96}, {77, 96, 96}})});
    harp::showHarpLayout(shell::mainWindow);
    Cwm_HarpLayoutDlg *layout = harp::harpLayoutDialog();
    ASSERT_NE(layout, nullptr);
    namespace hl = res::ctl::harplayout;
    const auto tunings = layout->control<ui::CSimComboBox>(hl::TuningList);
    ASSERT_EQ(tunings.count(), harp::tuningCount());
    EXPECT_EQ(tunings.curSel(), harp::Richter);
    EXPECT_EQ(layout->control(hl::Draw[4]).text(), "F");
    EXPECT_EQ(harp::holeUsage.overblows, 1) << "F# is 5o on a Richter harp";

    tunings.setCurSel(harp::Country);
    emit tunings.combo()->activated(harp::Country);
    EXPECT_EQ(harp::harpTuning, harp::Country);
    EXPECT_EQ(layout->control(hl::Draw[4]).text(), "F#");
    EXPECT_EQ(shell::harpKeyButton.text(), "C Harp (+0va)\nCountry");
    EXPECT_EQ(harp::holeUsage.normalDraw, 1);
    EXPECT_EQ(harp::holeUsage.drawBends, 1) << "F is 5' on a country harp";

    // Paddy Richter's hole 3 blows A: its deeper bends are no bends, blank and greyed.
    tunings.setCurSel(harp::PaddyRichter);
    emit tunings.combo()->activated(harp::PaddyRichter);
    EXPECT_EQ(layout->control(hl::Blow[2]).text(), "A");
    EXPECT_EQ(layout->control(hl::Bend[0][2]).text(), "Bb");
    EXPECT_EQ(layout->control(hl::Bend[1][2]).text(), "");
    EXPECT_FALSE(layout->control(hl::Bend[2][2]).isEnabled());
    tunings.setCurSel(harp::Richter);
    emit tunings.combo()->activated(harp::Richter);
    EXPECT_EQ(layout->control(hl::Bend[2][2]).text(), "Ab");
    EXPECT_TRUE(layout->control(hl::Bend[2][2]).isEnabled());
    EXPECT_EQ(shell::harpKeyButton.text(), "C Harp (+0va)");
}

// The Harp Layout's Position box follows the harp and the song; its button lists the harps
// of the first four positions.
TEST_F(HarpFinderShellTest, HarpLayoutShowsTheSongsPositionAndListsTheHarpsOfFourPositions)
{
    ASSERT_TRUE(start());
    harp::showHarpLayout(shell::mainWindow);
    Cwm_HarpLayoutDlg *layout = harp::harpLayoutDialog();
    ASSERT_NE(layout, nullptr);
    namespace hl = res::ctl::harplayout;
    EXPECT_EQ(layout->control(hl::PositionText).text(), "Position: no song is loaded");
    EXPECT_FALSE(layout->control(hl::Positions).isEnabled());

    loadSongs({gMajorSong()});
    EXPECT_EQ(layout->control(hl::PositionText).text(), "Position: 2nd on this harp (the song is in G major)");
    harp::chooseHarp(0, 5, harp::Richter); // G
    EXPECT_EQ(layout->control(hl::PositionText).text(), "Position: 1st on this harp (the song is in G major)");
    harp::chooseHarp(harp::harpKeyIndex("Low F"), 5, harp::Richter);
    EXPECT_EQ(layout->control(hl::PositionText).text(), "Position: 3rd on this harp (the song is in G major)");

    sinks.boxes.clear();
    ASSERT_TRUE(layout->control(hl::Positions).isEnabled());
    layout->control<ui::CSimButton>(hl::Positions).click();
    ASSERT_EQ(sinks.boxes.size(), 1u);
    EXPECT_EQ(sinks.boxes[0].caption, "Positions");
    EXPECT_NE(sinks.boxes[0].text.find("1st position: G harp\n2nd position: C harp\n"
                                       "3rd position: F harp\n4th position: Bb harp"),
              std::string::npos)
        << sinks.boxes[0].text;
}

// The player's tuning files are read at start: a damaged one is named with its line in one
// box and left out, a good one joins the Harp Layout's tunings.
TEST_F(HarpFinderShellTest, TuningFilesAreReadAtStartAndADamagedOneIsNamed)
{
    const std::filesystem::path folder =
        std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "qorvina" / "tunings";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "broken.tuning") << "name = Broken\nblow = 0 4 7\n";
    std::ofstream(folder / "mine.tuning") << "name = Mine\nblow = 0 4 7 12 16 19 24 28 31 36\n"
                                             "draw = 2 7 11 14 17 21 23 26 29 34\n";
    const bool started = start();
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(started);
    ASSERT_EQ(sinks.boxes.size(), 1u);
    EXPECT_EQ(sinks.boxes[0].caption, "Tunings");
    EXPECT_NE(sinks.boxes[0].text.find((folder / "broken.tuning").string() + ", line 2: blow needs 10"),
              std::string::npos) << sinks.boxes[0].text;
    EXPECT_EQ(harp::tuningAt(harp::tuningCount() - 1).name, "Mine");
    harp::showHarpLayout(shell::mainWindow);
    const auto list = harp::harpLayoutDialog()->control<ui::CSimComboBox>(res::ctl::harplayout::TuningList);
    EXPECT_EQ(list.count(), harp::tuningCount());
    EXPECT_EQ(list.text(harp::tuningCount() - 1), "Mine");
    harp::setTunings(harp::shippedTunings());
}
