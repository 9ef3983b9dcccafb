// The main window's scroll bar: line and page steps, the thumb drag and its release.
#include "ShellTestSupport.h"

#include "Controls.h"
#include "DisplayNotes.h"
#include "TabLayout.h"

using namespace qorvina;
using namespace qorvina::test;

namespace {

class ScrollTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(start());
        shell::mainWindow->hide();
        // Division 120, 40 beats of song.
        loadSongs({writeSong("scroll.mid", 120, {{60, 0, 120 * 40}})});
        ASSERT_EQ(shell::songLength(), 120 * 40);
    }
    void scroll(int code, int pos = 0) { emit shell::mainWindow->scrollBar()->scrolled(code, pos); }
};

} // namespace

TEST_F(ScrollTest, LinesAndPagesMoveFromThePosition)
{
    const int32_t page = (harp::tabView.geometry.viewWidth / 64 + 1) * 120;
    ASSERT_GT(page, 120);
    struct Case {
        int32_t from;
        int code;
        int32_t to;
    };
    const int32_t last = 120 * 40 - 1;
    const Case cases[] = {
        {0, ui::SB_LINERIGHT, 120},         {600, ui::SB_LINELEFT, 480},
        {0, ui::SB_LINELEFT, 0},            {100, ui::SB_LINELEFT, 0},
        {600, ui::SB_PAGERIGHT, 600 + page}, {600 + page, ui::SB_PAGELEFT, 600},
        {last, ui::SB_LINERIGHT, last},     {120 * 40 - 60, ui::SB_PAGERIGHT, last},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " code " + std::to_string(c.code));
        shell::songPosition = c.from;
        shell::beatCounter.setText("9");
        harp::noteSearchIndex = 3;
        harp::tabView.viewStart = 5;
        scroll(c.code);
        EXPECT_EQ(shell::songPosition, c.to);
        EXPECT_EQ(shell::mainWindow->scrollBar()->value(), c.to / 120);
        EXPECT_EQ(harp::noteSearchIndex, 0);
        EXPECT_EQ(shell::beatCounter.text(), "");
        EXPECT_EQ(harp::tabView.viewStart, -1);
    }
}

TEST_F(ScrollTest, OtherCodesMoveNothing)
{
    for (int code : {ui::SB_TOP, ui::SB_BOTTOM, ui::SB_ENDSCROLL}) {
        shell::songPosition = 480;
        scroll(code, 30);
        EXPECT_EQ(shell::songPosition, 480);
    }
}

TEST_F(ScrollTest, ThumbDragMovesTheViewAndReleaseSeeks)
{
    shell::songPosition = 0;
    scroll(ui::SB_THUMBTRACK, 10);
    EXPECT_EQ(shell::scrollDragging, 1);
    EXPECT_EQ(shell::beatCounter.text(), "10");
    EXPECT_EQ(shell::songPosition, 1200);
    EXPECT_EQ(harp::tabView.viewStart, 1200);
    EXPECT_EQ(harp::tabView.viewEnd, 1200);

    // The player keeps its own position until the release.
    postFromPlayer(MPN_POSITION, 0);
    EXPECT_EQ(shell::songPosition, 1200);

    scroll(ui::SB_THUMBPOSITION, 10);
    EXPECT_EQ(shell::scrollDragging, 0);
    EXPECT_EQ(shell::songPosition, 1200);
    EXPECT_EQ(shell::mainWindow->scrollBar()->value(), 10);
    EXPECT_EQ(shell::beatCounter.text(), "");
    // The player now stands there: a Play starts at 1200 and a stop reports it.
    shell::Play();
    EXPECT_EQ(MIDIISPLAYING(), 1);
    shell::Stop();
    EXPECT_GE(shell::songPosition, 1200);
}

TEST_F(ScrollTest, ThumbBeyondTheSongStopsAtItsLastTick)
{
    scroll(ui::SB_THUMBTRACK, 41);
    EXPECT_EQ(shell::songPosition, 120 * 40 - 1);
    scroll(ui::SB_THUMBPOSITION, 41);
    EXPECT_EQ(shell::songPosition, 120 * 40 - 1);
    EXPECT_EQ(shell::scrollDragging, 0);
}

TEST_F(ScrollTest, ThumbLetGoAtTheEndStaysUnderThePointer)
{
    // The range ends one beat beyond the last whole beat: 40 is the last tick's beat, 41
    // lies past the song.
    for (int pos : {40, 41}) {
        SCOPED_TRACE(pos);
        shell::mainWindow->scrollBar()->setValue(pos);
        scroll(ui::SB_THUMBTRACK, pos);
        scroll(ui::SB_THUMBPOSITION, pos);
        EXPECT_EQ(shell::songPosition, 120 * 40 - 1);
        EXPECT_EQ(shell::mainWindow->scrollBar()->value(), pos);
    }
}

TEST_F(ScrollTest, StepsAtTheEndOfTheLongestSongStopAtItsLastTick)
{
    // A hostile file can claim the longest song a 32-bit tick count holds; a step from its
    // end must not wrap round to the start.
    midifile::songLength = INT32_MAX;
    const int32_t last = INT32_MAX - 1;
    struct Case {
        int32_t from;
        int code;
    };
    const Case cases[] = {
        {last, ui::SB_LINERIGHT}, {last - 1, ui::SB_LINERIGHT}, {last, ui::SB_PAGERIGHT},
        {last - 200, ui::SB_PAGERIGHT},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " code " + std::to_string(c.code));
        shell::songPosition = c.from;
        scroll(c.code);
        EXPECT_EQ(shell::songPosition, last);
    }
    shell::songPosition = 0;
    scroll(ui::SB_PAGELEFT);
    EXPECT_EQ(shell::songPosition, 0);
    midifile::songLength = 120 * 40;
}
