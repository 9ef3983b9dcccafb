#include "Dialog.h"
#include "KitTemplates.h"
#include "ScrollBarPoints.h"
#include "UiTestSupport.h"

#include <QStyle>
#include <QTest>

using namespace qorvina::ui;

namespace {

struct Event {
    const char *what;
    int id, code, pos;
    bool operator==(const Event &) const = default;
};
std::ostream &operator<<(std::ostream &os, const Event &e)
{
    return os << e.what << "(" << e.id << "," << e.code << "," << e.pos << ")";
}

// Records every notification; the horizontal bar's handler moves the thumb as a tempo
// bar does (line and page steps, the dragged position), the vertical one never does.
class Recorder : public CSimModalDlg
{
public:
    using CSimModalDlg::CSimModalDlg;
    std::vector<Event> events;
    bool followThumb = true;

protected:
    void onCommand(int id) override { events.push_back({"command", id, 0, 0}); }
    void onSelChange(int id) override { events.push_back({"selchange", id, 0, 0}); }
    void onDblClk(int id) override { events.push_back({"dblclk", id, 0, 0}); }
    void onHScroll(int id, int code, int pos) override
    {
        events.push_back({"hscroll", id, code, pos});
        const CSimScrollBar bar = control<CSimScrollBar>(id);
        switch (code) {
        case SB_LINELEFT: bar.setPos(bar.pos() - 1); break;
        case SB_LINERIGHT: bar.setPos(bar.pos() + 1); break;
        case SB_PAGELEFT: bar.setPos(bar.pos() - 10); break;
        case SB_PAGERIGHT: bar.setPos(bar.pos() + 10); break;
        case SB_THUMBTRACK:
            if (followThumb)
                bar.setPos(pos);
            break;
        default: break;
        }
    }
    void onVScroll(int id, int code, int pos) override { events.push_back({"vscroll", id, code, pos}); }
};

QPoint arrowPoint(QScrollBar *bar, bool first)
{
    return qorvina::testing::barPoint(bar, first ? QStyle::SC_ScrollBarSubLine : QStyle::SC_ScrollBarAddLine);
}

} // namespace

TEST(ControlEvents, ScrollBarsReportCodesAndMoveOnlyWhereTheOwnerPutsThem)
{
    Recorder dlg(qorvina::test::everyKind);
    ASSERT_TRUE(dlg.create());
    const CSimScrollBar h = dlg.control<CSimScrollBar>(110);
    h.setRange(10, 500);
    h.setPos(120);
    QScrollBar *bar = h.bar();

    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    const std::vector<Event> steps = {
        {"hscroll", 110, SB_LINERIGHT, 120},
        {"hscroll", 110, SB_PAGELEFT, 121},
        {"hscroll", 110, SB_LEFT, 111},
    };
    EXPECT_EQ(dlg.events, steps);
    EXPECT_EQ(h.pos(), 111) << "SB_LEFT moved nothing because the owner did not";

    // A thumb drag: tracking positions while dragged, the release position, the end.
    dlg.events.clear();
    bar->setSliderDown(true);
    bar->setSliderPosition(300);
    bar->setSliderPosition(333);
    bar->setSliderDown(false);
    const std::vector<Event> drag = {
        {"hscroll", 110, SB_THUMBTRACK, 300},
        {"hscroll", 110, SB_THUMBTRACK, 333},
        {"hscroll", 110, SB_THUMBPOSITION, 333},
    };
    EXPECT_EQ(dlg.events, drag);
    EXPECT_EQ(h.pos(), 333);

    // An owner that does not follow the thumb reads the old position all along and
    // gets the thumb back where it was.
    dlg.events.clear();
    dlg.followThumb = false;
    bar->setSliderDown(true);
    bar->setSliderPosition(50);
    EXPECT_EQ(h.pos(), 333);
    bar->setSliderDown(false);
    EXPECT_EQ(h.pos(), 333);
    EXPECT_EQ(bar->sliderPosition(), 333);
    ASSERT_EQ(dlg.events.size(), 2u);
    EXPECT_EQ(dlg.events[1], (Event{"hscroll", 110, SB_THUMBPOSITION, 50}));
}

TEST(ControlEvents, AClickOnAnArrowEndsWithEndScroll)
{
    Recorder dlg(qorvina::test::everyKind);
    ASSERT_TRUE(dlg.create());
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    const CSimScrollBar h = dlg.control<CSimScrollBar>(110);
    h.setRange(0, 10);
    h.setPos(5);
    QTest::mouseClick(h.bar(), Qt::LeftButton, {}, arrowPoint(h.bar(), false));
    const std::vector<Event> want = {
        {"hscroll", 110, SB_LINERIGHT, 5},
        {"hscroll", 110, SB_ENDSCROLL, 6},
    };
    EXPECT_EQ(dlg.events, want);

    // The disabled vertical bar reports nothing.
    dlg.events.clear();
    const CSimScrollBar v = dlg.control<CSimScrollBar>(111);
    v.setRange(0, 10);
    QTest::mouseClick(v.bar(), Qt::LeftButton, {}, arrowPoint(v.bar(), true));
    EXPECT_TRUE(dlg.events.empty());
}

TEST(ControlEvents, VerticalBarsReportUpForTheUpperArrow)
{
    Recorder dlg(qorvina::test::everyKind);
    ASSERT_TRUE(dlg.create());
    const CSimScrollBar v = dlg.control<CSimScrollBar>(111);
    v.setRange(0, 10);
    v.bar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    v.bar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    const std::vector<Event> want = {{"vscroll", 111, SB_LINEUP, 0}, {"vscroll", 111, SB_LINEDOWN, 0}};
    EXPECT_EQ(dlg.events, want);
}

TEST(ControlEvents, UserSelectionsNotifyButTheProgramsOwnChangesDoNot)
{
    Recorder dlg(qorvina::test::everyKind);
    ASSERT_TRUE(dlg.create());
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));

    const CSimListBox list = dlg.control<CSimListBox>(107);
    for (const char *s : {"a.mid", "b.mid", "c.mid"})
        list.addString(s);
    list.setCurSel(0);
    const CSimComboBox combo = dlg.control<CSimComboBox>(108);
    combo.addString("Midi File not loaded");
    combo.addString("Track 2");
    combo.setCurSel(0);
    EXPECT_TRUE(dlg.events.empty());

    QListWidget *lw = list.list();
    const QPoint second = lw->visualItemRect(lw->item(1)).center();
    QTest::mouseClick(lw->viewport(), Qt::LeftButton, {}, second);
    EXPECT_EQ(list.curSel(), 1);
    QTest::mouseDClick(lw->viewport(), Qt::LeftButton, {}, second);
    // The user picks an entry of the drop-down list.
    QTest::keyClick(combo.combo(), Qt::Key_Down);
    EXPECT_EQ(combo.curSel(), 1);

    const std::vector<Event> want = {
        {"selchange", 107, 0, 0},
        {"dblclk", 107, 0, 0},
        {"selchange", 108, 0, 0},
    };
    EXPECT_EQ(dlg.events, want);
}

TEST(ControlEvents, ButtonsOfEveryKindSendTheirNumber)
{
    Recorder dlg(qorvina::test::everyKind);
    ASSERT_TRUE(dlg.create());
    for (int id : {2, 104, 106, 112})
        dlg.control<CSimButton>(id).click();
    const std::vector<Event> want = {
        {"command", 2, 0, 0}, {"command", 104, 0, 0}, {"command", 106, 0, 0}, {"command", 112, 0, 0}};
    EXPECT_EQ(dlg.events, want);
    EXPECT_EQ(dlg.control<CSimButton>(106).check(), 1) << "an automatic radio button checks itself";
    EXPECT_EQ(dlg.control<CSimButton>(104).check(), 1);
}
