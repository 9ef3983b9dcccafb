#include "KitTemplates.h"
#include "Toolbar.h"
#include "UiTestSupport.h"

#include <QMainWindow>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>

using namespace qorvina::ui;

namespace {

// Handles the mode button itself and leaves the rest to the frame, as the transport
// toolbar does.
class Bar : public CSimToolbar
{
public:
    using CSimToolbar::CSimToolbar;
    int modeClicks = 0;

protected:
    void onCommand(int id) override
    {
        if (id == 10046)
            ++modeClicks;
        else
            CSimToolbar::onCommand(id);
    }
};

} // namespace

TEST(Toolbar, DocksAsAFixedBarAtTheTopOrBottom)
{
    for (Qt::ToolBarArea area : {Qt::TopToolBarArea, Qt::BottomToolBarArea}) {
        QMainWindow frame;
        auto *bar = new Bar(qorvina::test::bar);
        ASSERT_TRUE(bar->createBar(&frame, area));
        ASSERT_NE(bar->toolBar(), nullptr);
        EXPECT_EQ(frame.toolBarArea(bar->toolBar()), area);
        EXPECT_FALSE(bar->toolBar()->isMovable());
        EXPECT_FALSE(bar->toolBar()->isFloatable());
        EXPECT_EQ(bar->size(), bar->dialogUnits().toPixels(QSize(130, 20)));
    }
}

TEST(Toolbar, ImageButtonsSendTheirCommandToTheFrame)
{
    QMainWindow frame;
    auto *bar = new Bar(qorvina::test::bar);
    ASSERT_TRUE(bar->createBar(&frame, Qt::BottomToolBarArea));
    frame.resize(400, 200);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));

    auto *image = qobject_cast<ImageButton *>(bar->controlWidget(10023));
    ASSERT_NE(image, nullptr);
    QSignalSpy fromButton(image, &ImageButton::command);
    QSignalSpy toFrame(bar, &CSimToolbar::command);

    // A real click at the button's place in the window, so the button is what is hit.
    const QPoint at = image->mapTo(&frame, image->rect().center());
    QTest::mouseClick(frame.windowHandle(), Qt::LeftButton, {}, at);
    ASSERT_EQ(fromButton.count(), 1);
    EXPECT_EQ(fromButton.at(0).at(0).toInt(), 10023);
    ASSERT_EQ(toFrame.count(), 1);
    EXPECT_EQ(toFrame.at(0).at(0).toInt(), 10023);

    // The toolbar's own button stays with the toolbar.
    bar->control<CSimButton>(10046).click();
    EXPECT_EQ(bar->modeClicks, 1);
    EXPECT_EQ(toFrame.count(), 1);
}

TEST(Toolbar, AMissingTemplateShowsTheStopBoxAndDocksNothing)
{
    qorvina::test::RecordingSinks sinks;
    QMainWindow frame;
    auto *bar = new Bar("BOTTOMTOOLBAR2");
    EXPECT_FALSE(bar->createBar(&frame, Qt::BottomToolBarArea));
    EXPECT_TRUE(frame.findChildren<QToolBar *>().isEmpty());
    ASSERT_EQ(sinks.boxes.size(), 1u);
    EXPECT_NE(sinks.boxes[0].text.find(" BOTTOMTOOLBAR2"), std::string::npos);
    EXPECT_EQ(sinks.boxes[0].icon, MessageIcon::Stop);
    delete bar;
}

TEST(Toolbar, ItsBackgroundColourFillsTheSurfaceInsideTheBar)
{
    QMainWindow frame;
    auto *bar = new Bar(qorvina::test::bar);
    ASSERT_TRUE(bar->createBar(&frame, Qt::TopToolBarArea));
    bar->setBackground(QColor(192, 192, 192));
    frame.resize(400, 200);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    const QImage shot = frame.grab().toImage();
    // The bottom-right corner of the surface holds no control.
    const QPoint corner = bar->mapTo(&frame, QPoint(bar->width() - 3, bar->height() - 3));
    EXPECT_EQ(shot.pixelColor(corner), QColor(192, 192, 192));

    // The bar is as wide as the frame: beyond the template's right edge, down to the bar's
    // last row, it shows the same colour, with no shading or border line of its own.
    QToolBar *tb = bar->toolBar();
    ASSERT_GT(tb->width(), bar->width() + 20);
    const QPoint barOrigin = tb->mapTo(&frame, QPoint(0, 0));
    for (int y : {0, tb->height() / 2, tb->height() - 1})
        for (int x : {bar->width() + 10, tb->width() - 1})
            EXPECT_EQ(shot.pixelColor(barOrigin + QPoint(x, y)), QColor(192, 192, 192))
                << "at " << x << ", " << y;
}
