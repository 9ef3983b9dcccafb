// The Statistics dialog: the hole usage counts in their fields, following an octave change,
// and a closed dialog left alone.
#include "HarpDialogsFixture.h"

namespace qorvina::harp {
namespace {
using namespace harpdialogstest;

TEST_F(HarpDialogs, StatisticsWithoutASongShowSevenZeros)
{
    Cwm_StatisticsDlg *dlg = showStatistics(nullptr);
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->windowTitle(), "Statistics");
    EXPECT_EQ(fields(*dlg), Counts(7, "0"));
    EXPECT_TRUE(dlg->control<ui::CSimEdit>(10074).edit()->isReadOnly());
}

TEST_F(HarpDialogs, StatisticsShowTheCountsInTheirFieldsAndFollowAnOctaveChange)
{
    loadTrack({60, 62, 63, 67, 61, 85, 48});
    Cwm_StatisticsDlg *stats = showStatistics(nullptr);
    ASSERT_NE(stats, nullptr);
    // blow, draw, draw bends, blow bends, overblows, overdraws, unavailable
    EXPECT_EQ(fields(*stats), (Counts{"1", "2", "1", "0", "1", "1", "1"}));

    // One octave up: the lowest octave drops off the harp and 85 becomes hole 4's bend.
    Cwm_HarpLayoutDlg *layout = openLayout();
    clickBar(layout, QStyle::SC_ScrollBarSubLine);
    ASSERT_EQ(harpOctave, 6);
    EXPECT_EQ(fields(*stats), (Counts{"0", "0", "1", "0", "0", "0", "6"}));

    // The same without a caption refresh installed: the dialog still has the counts redone.
    setHarpLayoutCallbacks({});
    clickBar(layout, QStyle::SC_ScrollBarAddLine);
    EXPECT_EQ(fields(*stats), (Counts{"1", "2", "1", "0", "1", "1", "1"}));

    // A key change counts again as well: on a G harp (keys 55-91) 60, 63 and 61 are draw
    // bends of holes 2 and 3 and 85 is hole 9's blow bend.
    clickButton(layout, harplayout::Next5th);
    EXPECT_EQ(fields(*stats), (Counts{"1", "1", "3", "1", "0", "0", "1"}));
}

TEST_F(HarpDialogs, StatisticsShowTheKeptCountsAndAClosedDialogIsLeftAlone)
{
    holeUsage = HoleUsage{3, 1, 4, 1, 5, 9, 2};
    Cwm_StatisticsDlg *dlg = showStatistics(nullptr);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(fields(*dlg), (Counts{"3", "1", "4", "1", "5", "9", "2"})); // shown, not recounted
    EXPECT_EQ(showStatistics(nullptr), dlg);

    QTest::mouseClick(dlg->control<ui::CSimButton>(ui::IDOK).button(), Qt::LeftButton);
    EXPECT_EQ(statisticsDialog(), nullptr);
    recountStatistics(); // no song: all zeros, but the closed window keeps its numbers
    EXPECT_EQ(fields(*dlg)[0], "3");
    processDeletions();
    loadTrack({60, 60});

    Cwm_StatisticsDlg *again = showStatistics(nullptr);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(fields(*again), (Counts{"2", "0", "0", "0", "0", "0", "0"}));
}

} // namespace
} // namespace qorvina::harp
