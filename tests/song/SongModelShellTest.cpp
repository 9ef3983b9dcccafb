// The shown song's model in the running program: each operation, taken the way the user
// takes it, is heard once by every listener in the model's order, and afterwards the
// note list, the track list, the sheet and the per-song settings all agree with the model.
#include "ShellTestSupport.h"

#include "AppResources.h"
#include "Bottomtoolbar2Dlg.h"
#include "DisplayNotes.h"
#include "HarpLayoutDlg.h"
#include "HarpModel.h"
#include "MainWnd.h"
#include "PerSongSettings.h"
#include "PlayList.h"
#include "SheetCommands.h"
#include "CommandRegistry.h"
#include "Displays.h"
#include "HarpLayoutHooks.h"
#include "ShellState.h"
#include "Transport.h"
#include "SongListeners.h"
#include "SongModel.h"
#include "TDialogDlg.h"

#include <QComboBox>

#include <gtest/gtest.h>

namespace qorvina::test {
namespace {

using song::Change;
using song::Listener;

class SongModelShellTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(start());
        one = writeSong("model-one.mid", 96, {{60, 0, 96}, {62, 96, 96}});
        two = twoTracks();
        loadSongs({two, one});
    }

    static std::string twoTracks()
    {
        const std::string path = tempPath("model-two.mid");
        testing::TrackBuilder tempo, t1, t2;
        tempo.tempo(0, 500000).endOfTrack();
        t1.msg(0, 0x90, 60, 100).msg(96, 0x80, 60, 0).msg(0, 0x90, 64, 100).msg(96, 0x80, 64, 0).endOfTrack();
        t2.msg(0, 0x91, 72, 100).msg(96, 0x81, 72, 0).endOfTrack();
        testing::SmfBuilder song;
        song.header(1, 3, 96).track(tempo).track(t1).track(t2);
        song.writeFile(path);
        return path;
    }

    /// Wraps every listener the window set so that each writes its name into heard first.
    void recordListeners()
    {
        for (int i = 0; i < song::kListenerCount; ++i) {
            const auto place = static_cast<Listener>(i);
            song::SongModel::Hear hear = song::shownSong().listener(place);
            song::shownSong().setListener(place, [this, place, hear](Change c) {
                heard.push_back(std::string(song::listenerName(place)) + ":" + song::changeName(c));
                if (hear)
                    hear(c);
            });
        }
    }

    /// What every part of the program shows of the song agrees with the model.
    void expectAllAgree(const char *firstTrackName)
    {
        const song::SongModel &model = song::shownSong();
        if (!model.isLoaded()) {
            EXPECT_TRUE(model.displayNotes().empty());
            EXPECT_TRUE(model.loadedSongPath().empty()) << model.loadedSongPath();
            EXPECT_EQ(model.songTempo(), 500000);
            EXPECT_EQ(shell::trackList.text(0), "Midi File not loaded");
            EXPECT_FALSE(shell::shownSheet().has_value());
            return;
        }
        // The notes are those of the shown track as it stands: building them again changes nothing.
        const std::vector<harp::DisplayNote> shown(model.displayNotes().begin(), model.displayNotes().end());
        harp::buildDisplayNotes(model.selectedTrack());
        ASSERT_EQ(shown.size(), model.displayNotes().size());
        for (std::size_t i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(shown[i].key, model.displayNotes()[i].key);
            EXPECT_EQ(shown[i].startTick, model.displayNotes()[i].startTick);
        }
        EXPECT_EQ(shell::trackList.curSel(), model.selectedTrack());
        EXPECT_TRUE(shell::trackList.text(model.selectedTrack()).startsWith(QString::fromLatin1(firstTrackName)))
            << shell::trackList.text(model.selectedTrack()).toStdString();
        const std::optional<sheet::SheetInput> sheet = shell::shownSheet();
        ASSERT_TRUE(sheet.has_value());
        ASSERT_EQ(sheet->notes.size(), shown.size());
        if (!shown.empty())
            EXPECT_EQ(sheet->notes.front().key, shown.front().key);
        EXPECT_EQ(sheet->harpName.rfind(harp::harpName(model.harpKey(), model.harpOctave(), harp::Richter), 0), 0u)
            << sheet->harpName;
        const shell::SongSettings now = shell::currentSongSettings();
        EXPECT_EQ(now.key, model.harpKey());
        EXPECT_EQ(now.octave, model.harpOctave());
        EXPECT_EQ(now.tuning, model.harpTuning());
        EXPECT_EQ(now.transpose, model.transposition());
    }

    std::string one, two;
    std::vector<std::string> heard;
};

void chooseTrackInTheList(int index)
{
    QComboBox *combo = shell::trackList.combo();
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

TEST_F(SongModelShellTest, EachOperationIsHeardOnceInOrderAndEverythingAgreesAfterwards)
{
    struct Case {
        const char *what;
        Change told;
        std::function<void()> run;
        const char *shownTrackName; // how the track list names the track shown afterwards
        int firstKey;               // the first shown note's key afterwards (0: no song)
    };
    const Case cases[] = {
        {"show track 2 from the track list", Change::ShowTrack, [] { chooseTrackInTheList(2); }, "Channel  2", 72},
        {"transpose it up 3", Change::Transpose, [] { midiout::transposeShownTrack(3); }, "Channel  2", 75},
        {"choose another harp", Change::ChooseHarp, [] { song::shownSong().chooseHarp(9, 4); }, "Channel  2", 75},
        {"change the tuning", Change::ChangeTuning, [] { song::shownSong().changeTuning(harp::tuningCount() - 1); },
         "Channel  2", 75},
        {"Find Harp's choice of key", Change::ChooseHarp,
         [] { harp::chooseHarp(2, 4, song::shownSong().harpTuning()); }, "Channel  2", 75},
        {"Find Harp's choice of a Richter harp", Change::ChangeTuning, [] { harp::chooseHarp(5, 5, harp::Richter); },
         "Channel  2", 75},
        {"show track 1 again", Change::ShowTrack, [] { chooseTrackInTheList(1); }, "Channel  1", 60},
        {"the list's next song", Change::Load, [] { shell::NextSong(); }, "Channel  0", 60},
        // As it was left: track 1 (the shown track's transposition is what is kept).
        {"the first song again", Change::Load, [] { shell::PreviousSong(); }, "Channel  1", 60},
        {"close", Change::Close, [] { shell::mainWindow->commandAction(res::cmd::FileClose)->trigger(); }, "", 0},
        {"load after the close", Change::Load, [this] { loadSongs({one}); }, "Channel  0", 60},
        {"new", Change::New, [] { shell::mainWindow->commandAction(res::cmd::FileNew)->trigger(); }, "", 0},
    };
    std::vector<std::string> inOrder;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        inOrder.clear();
        for (int i = 0; i < song::kListenerCount; ++i)
            inOrder.push_back(std::string(song::listenerName(static_cast<Listener>(i))) + ":" + song::changeName(k.told));
        recordListeners();
        heard.clear();
        k.run();
        EXPECT_EQ(heard, inOrder);
        shell::installSongListeners(*shell::mainWindow); // the window's own, unwrapped
        expectAllAgree(k.shownTrackName);
        if (k.firstKey != 0) {
            ASSERT_FALSE(song::shownSong().displayNotes().empty());
            EXPECT_EQ(song::shownSong().displayNotes().front().key, k.firstKey);
        }
    }
}

} // namespace
} // namespace qorvina::test
