// The tablature view's repaints outside a paint (just the pixels a change concerns), its zoom
// and its scrolled rows, checked on what Qt is asked to paint and on the painted pixels.
#include "TabViewFixture.h"

namespace qorvina::harp {
namespace {
using namespace tabviewtest;

TEST_F(TabViewTest, DrawingOutsideAPaintRepaintsJustThePixelsConcerned)
{
    view.reset();
    auto *recorder = new RecordingView;
    view.reset(recorder);
    recorder->setSongSource([this] { return song; });
    recorder->resize(640, 400);
    recorder->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(recorder));
    resetTimeWindow();
    recorder->update();
    QApplication::processEvents();
    ASSERT_EQ(tabView.viewStart, 0);
    ASSERT_GT(tabView.noteBoxHeight, 0);

    // The bend note sounds: its box, its text and the '#' above it are repainted, not more.
    song.songPosition = 150;
    recorder->painted = QRegion();
    recorder->drawNote(3);
    QApplication::processEvents();
    const NoteLook look = noteLook(tabView, song, 3, displayNotes[3]);
    ASSERT_EQ(look.accidental, '#');
    EXPECT_TRUE(covers(recorder->painted, qrect(look.box)));
    EXPECT_TRUE(covers(recorder->painted,
                       QRect(look.box.left + 1, look.box.top - tabView.noteBoxHeight + 2, 4, 4)));
    EXPECT_FALSE(recorder->painted.contains(QPoint(600, 100)));

    // Progress: the two lines from the left edge to the position.
    recorder->painted = QRegion();
    recorder->drawProgressLines();
    QApplication::processEvents();
    const int x = progressX(tabView, song);
    EXPECT_TRUE(covers(recorder->painted, QRect(0, tabView.geometry.rulerY + 1, x, 1)));
    EXPECT_TRUE(covers(recorder->painted, QRect(0, 30, x, 1)));
    EXPECT_FALSE(recorder->painted.contains(QPoint(x + 2, 30)));

    // A note drawn when the next paint will page repaints the whole strip.
    song.songPosition = 1000;
    recorder->painted = QRegion();
    recorder->drawNote(3);
    QApplication::processEvents();
    EXPECT_EQ(tabView.viewStart, 960);
    EXPECT_TRUE(covers(recorder->painted, qrect(noteStripRect(tabView.geometry))));

    // So does any other small repaint that pages the view (an uncovered corner, say).
    song.songPosition = 2000;
    recorder->painted = QRegion();
    recorder->repaint(QRect(600, 100, 5, 5));
    EXPECT_EQ(tabView.viewStart, 1968);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return covers(recorder->painted, qrect(noteStripRect(tabView.geometry))); }, 2000));

    // The free function reaches the registered view.
    recorder->painted = QRegion();
    invalidateNoteStrip();
    QApplication::processEvents();
    EXPECT_TRUE(covers(recorder->painted, qrect(noteStripRect(tabView.geometry))));
    // With it the accidental of the highest box drawn with one, just below the top line,
    // which reaches above the strip.
    const int highestTop = kTopLineY + 1;
    EXPECT_TRUE(covers(recorder->painted, QRect(1, highestTop - tabView.noteBoxHeight + 2, 20,
                                                recorder->fontMetrics().height())));
}

// The zoom scales the boxes across and, through the font, in height; 100 % again paints
// exactly what was painted before any zoom.
TEST_F(TabViewTest, ZoomScalesTheBoxesAndComesBackToTheSamePixels)
{
    const QImage before = paint();
    const int height100 = tabView.noteBoxHeight;
    const NoteRect box100 = drawnBox(0);
    ASSERT_GT(height100, 5);

    EXPECT_EQ(view->setZoom(200), 200);
    EXPECT_NEAR(tabView.noteBoxHeight, 2 * height100 - 1, 4) << "measured from the zoomed font at once";
    // The staff is now taller than the 400-pixel view: bring note 0's row to the area's middle.
    ASSERT_TRUE(rowsScroll(tabView.geometry));
    view->setRowScroll(scrollRowToMiddle(tabView, staffRow(60, 5)));
    const QImage zoomed = paint();
    const NoteRect box200 = drawnBox(0);
    EXPECT_EQ(box200.left, 2 * box100.left);
    EXPECT_EQ(box200.right - box200.left, 2 * (box100.right - box100.left));
    EXPECT_EQ(zoomed.pixelColor(fillPoint(box200)), rgb(BrushSounded)) << "it has sounded";
    EXPECT_NE(zoomed, before);

    EXPECT_EQ(view->setZoom(100), 100);
    EXPECT_EQ(paint(), before);
    EXPECT_EQ(tabView.noteBoxHeight, height100);
    EXPECT_EQ(view->setZoom(1000), 400);
    view->setZoom(100);
}

// Rows taller than the view scroll: the bar at the right edge shows while they do, the wheel
// without Ctrl moves them three rows a notch, and nothing of a note scrolled under the frame
// is drawn above the top line. Back at 100 % the bar goes and the staff fits again.
TEST_F(TabViewTest, ScrolledRowsHaveABarTheWheelAndStayInsideTheFrame)
{
    paint();
    ui::ScrollBar *bar = view->rowScrollBar();
    EXPECT_FALSE(bar->isVisibleTo(view.get())) << "the staff fits at 100 %";
    view->setZoom(200);
    const ViewGeometry &g = tabView.geometry;
    ASSERT_TRUE(rowsScroll(g));
    EXPECT_TRUE(bar->isVisibleTo(view.get()));
    EXPECT_EQ(bar->maximum(), g.rowScrollMax);
    EXPECT_EQ(bar->value(), g.rowScroll);
    EXPECT_EQ(bar->geometry().right(), view->width() - 1);
    EXPECT_EQ(bar->geometry().top(), kTopLineY + 1);
    EXPECT_EQ(bar->geometry().bottom(), g.rulerY - 1);

    view->setRowScroll(0);
    auto wheel = [this](int delta) {
        QWheelEvent e(QPointF(100, 100), view->mapToGlobal(QPointF(100, 100)), QPoint(),
                      QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view.get(), &e);
    };
    wheel(-120);
    EXPECT_EQ(g.rowScroll, std::min(3 * g.rowStep, int{g.rowScrollMax})) << "down a notch";
    EXPECT_EQ(bar->value(), g.rowScroll);
    wheel(120);
    EXPECT_EQ(g.rowScroll, 0);
    EXPECT_EQ(view->zoom(), 200) << "the wheel alone does not zoom";

    // Scrolled to the bottom, the high notes lie above the area: clipped, not drawn over the
    // band above the top line (where only the progress line runs, at y 30).
    view->setRowScroll(g.rowScrollMax);
    const QImage image = paint();
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 640; x += 2)
            ASSERT_EQ(image.pixelColor(x, y), QColor(Qt::white)) << x << ", " << y;

    view->setZoom(100);
    EXPECT_FALSE(bar->isVisibleTo(view.get()));
    EXPECT_FALSE(rowsScroll(tabView.geometry));
}

} // namespace
} // namespace qorvina::harp
