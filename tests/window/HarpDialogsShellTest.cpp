// The Harp Layout and Statistics dialogs in the running program: opened by their commands
// and the harp key button, pressed by the player's note notifications, released when the
// position displays are cleared, and refreshing the transport toolbar after a key change.
#include "ShellTestSupport.h"

#include "DisplayNotes.h"
#include "HarpLayoutDlg.h"
#include "HarpModel.h"
#include "StatisticsDlg.h"

#include <QAction>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

using namespace qorvina;
using namespace qorvina::test;

namespace {

class HarpDialogsShellTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        harp::harpKey = 5;
        harp::harpOctave = 5;
        ASSERT_TRUE(start());
    }
    void TearDown() override
    {
        ShellTest::TearDown(); // the dialogs go with the main window
        harp::harpKey = 5;
        harp::harpOctave = 5;
        harp::buildTabTable();
    }
    static void trigger(int command)
    {
        QAction *a = shell::mainWindow->commandAction(command);
        ASSERT_NE(a, nullptr);
        EXPECT_TRUE(a->isEnabled());
        a->trigger();
    }
    static QString text(const ui::CSimForm &dlg, int id) { return dlg.control(id).text(); }
};

} // namespace

TEST_F(HarpDialogsShellTest, CommandsAndTheHarpKeyButtonOpenTheDialogs)
{
    trigger(res::cmd::HarpLayout);
    Cwm_HarpLayoutDlg *layout = harp::harpLayoutDialog();
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->parentWidget(), shell::mainWindow);
    EXPECT_EQ(harp::harpLayoutOpen, 1);

    // The harp key button brings the same window back after it was hidden behind others.
    shell::harpKeyButton.click();
    EXPECT_EQ(harp::harpLayoutDialog(), layout);

    trigger(res::cmd::Statistics);
    Cwm_StatisticsDlg *stats = harp::statisticsDialog();
    ASSERT_NE(stats, nullptr);
    EXPECT_EQ(stats->parentWidget(), shell::mainWindow);
    EXPECT_EQ(text(*stats, res::ctl::statistics::FirstField), "0");

    // Closed, the harp key button opens a new one.
    layout->destroyWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    shell::harpKeyButton.click();
    ASSERT_NE(harp::harpLayoutDialog(), nullptr);
    EXPECT_EQ(harp::harpLayoutOpen, 1);
}

TEST_F(HarpDialogsShellTest, SoundingNotesPressTheirHolesUntilThePositionDisplaysClear)
{
    loadSongs({writeSong("layout.mid", 96, {{60, 0, 96}, {61, 96, 96}, {75, 192, 96}})});
    ASSERT_EQ(harp::displayNoteCount, 3);
    trigger(res::cmd::HarpLayout);
    Cwm_HarpLayoutDlg *layout = harp::harpLayoutDialog();
    ASSERT_NE(layout, nullptr);
    const auto pushed = [&](int id) { return (layout->holeButton(id).state() & ui::BST_PUSHED) != 0; };

    const int16_t c = static_cast<int16_t>(harp::displayNotes[0].eventIndex);
    const int16_t cSharp = static_cast<int16_t>(harp::displayNotes[1].eventIndex);
    const int16_t over = static_cast<int16_t>(harp::displayNotes[2].eventIndex); // 75: 6o
    postFromPlayer(MPN_NOTE, c);
    EXPECT_TRUE(pushed(res::ctl::harplayout::Blow[0]));
    EXPECT_EQ(layout->holeButton(res::ctl::harplayout::Blow[0]).text(), "+1");
    postFromPlayer(MPN_NOTE, c + 1); // its note-off
    EXPECT_FALSE(pushed(res::ctl::harplayout::Blow[0]));
    EXPECT_EQ(layout->holeButton(res::ctl::harplayout::Blow[0]).text(), "C");

    postFromPlayer(MPN_NOTE, cSharp);
    EXPECT_TRUE(pushed(res::ctl::harplayout::Bend[0][0]));
    EXPECT_EQ(layout->holeButton(res::ctl::harplayout::Bend[0][0]).text(), "1'");
    postFromPlayer(MPN_NOTE, over); // the note display changes, no button has an overblow
    EXPECT_EQ(shell::noteDisplay.text().toStdString(), harp::describeNote(75));
    int pressed = 0;
    for (int id = res::ctl::harplayout::FirstHole; id <= res::ctl::harplayout::LastHole; ++id)
        pressed += pushed(id) ? 1 : 0;
    EXPECT_EQ(pressed, 1);

    shell::clearPositionDisplays();
    EXPECT_FALSE(pushed(res::ctl::harplayout::Bend[0][0]));
    EXPECT_EQ(layout->holeButton(res::ctl::harplayout::Bend[0][0]).text(), "C#");
}

TEST_F(HarpDialogsShellTest, KeyAndOctaveChangesRefreshTheTransportToolbarAndTheCounts)
{
    loadSongs({writeSong("counts.mid", 96, {{60, 0, 96}, {62, 96, 96}, {48, 192, 96}})});
    trigger(res::cmd::Statistics);
    trigger(res::cmd::HarpLayout);
    Cwm_StatisticsDlg *stats = harp::statisticsDialog();
    Cwm_HarpLayoutDlg *layout = harp::harpLayoutDialog();
    ASSERT_NE(stats, nullptr);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(shell::harpKeyButton.text(), "C Harp (+0va)");
    EXPECT_EQ(text(*stats, res::ctl::statistics::FirstField + 6), "1");

    shell::noteDisplay.setText("+1 (C,Blow 1)");
    QTest::mouseClick(layout->control<ui::CSimButton>(harp::harplayout::Next5th).button(), Qt::LeftButton);
    EXPECT_EQ(shell::harpKeyButton.text(), "G Harp (+0va)");
    EXPECT_EQ(shell::noteDisplay.text(), "");

    // The upper arrow of the octave bar: one octave up, 60 and 62 drop off the G harp.
    QScrollBar *bar = layout->control<ui::CSimScrollBar>(harp::harplayout::OctaveBar).bar();
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.orientation = Qt::Vertical;
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = opt.sliderValue = bar->value();
    opt.singleStep = opt.pageStep = 1;
    const QPoint up =
        bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSubLine, bar).center();
    QTest::mouseClick(bar, Qt::LeftButton, {}, up);
    EXPECT_EQ(shell::harpKeyButton.text(), "G Harp (+1va)");
    EXPECT_EQ(text(*stats, res::ctl::statistics::FirstField + 6), "3");
}
