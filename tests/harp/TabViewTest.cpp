// The tablature view widget painting a few notes of a track store filled through the
// library's exports, checked pixel by pixel at the boxes' places.
#include "DisplayNotes.h"
#include "HarpModel.h"
#include "NoteBrushes.h"
#include "Notify.h"
#include "TabLayout.h"
#include "TabView.h"
#include "zentrax.h"

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QTest>
#include <QWheelEvent>

#include "Controls.h"

#include <gtest/gtest.h>

#include <array>
#include <span>
#include <memory>

namespace qorvina::harp {
namespace {

QApplication &app()
{
    static int argc = 1;
    static char name[] = "harp_tabview_test";
    static char *argv[] = {name, nullptr};
    // Never destroyed: at exit Qt's own statics are gone before a static application would be.
    static QApplication *a = new QApplication(argc, argv);
    return *a;
}

QColor rgb(NoteBrush kind)
{
    const Rgb &c = noteBrushColours[kind];
    return QColor(c.r, c.g, c.b);
}

struct Ev {
    int32_t time;
    int16_t status, key, velocity;
};

// Stores the events as slot 0 of a format-1 song and builds its note list.
::testing::AssertionResult storeAndBuild(std::span<const Ev> events)
{
    std::array<int32_t, ZX_TRACK_SLOTS> caps{};
    caps[0] = static_cast<int32_t>(events.size());
    if (MIDIALLOCMEMORY(caps.data()) != 0)
        return ::testing::AssertionFailure() << "no store";
    MIDISETFILEFORMAT(1);
    for (const Ev &e : events)
        if (MIDIADDTRACKEVENT(0, 0, e.time, e.status, e.key, e.velocity) != 0)
            return ::testing::AssertionFailure() << "event at " << e.time << " not stored";
    if (buildDisplayNotes(0) != 0)
        return ::testing::AssertionFailure() << "no note list";
    return ::testing::AssertionSuccess();
}

class TabViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app();
        harpKey = 5;
        harpOctave = 5;
        buildTabTable();
        tabView = TabViewState{};
        previousBeep = ui::setBeepSink([this] { ++beeps; });

        // Division 48: a quarter note is 64 pixels.
        const Ev events[] = {
            {0, 0x90, 60, 90},   {0, 0x90, 48, 90},   {48, 0x80, 60, 0},   {48, 0x80, 48, 0},
            {96, 0x90, 67, 90},  {144, 0x80, 67, 0},  {144, 0x90, 61, 90}, {192, 0x80, 61, 0},
            {192, 0x90, 63, 90}, {240, 0x80, 63, 0},  {240, 0x90, 55, 90}, {288, 0x80, 55, 0},
            {288, 0x90, 100, 90}, {336, 0x80, 100, 0}, {400, 0xB0, 7, 100},
        };
        ASSERT_TRUE(storeAndBuild(events));
        ASSERT_EQ(displayNoteCount, 7);

        view = std::make_unique<TabView>();
        view->setSongSource([this] { return song; });
        song.division = 48;
        song.songPosition = 10;
        view->resize(640, 400);
        view->setViewGeometry(0, 0, 640, 400);
        resetTimeWindow(); // as a song load does: the next paint pages afresh
    }
    void TearDown() override
    {
        ui::setBeepSink(previousBeep);
        view.reset();
        freeDisplayNotes();
        MIDIFREEMEMORY();
        deleteNoteBrushes();
    }

    QImage paint()
    {
        QImage image(640, 400, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        view->paintView(p);
        return image;
    }

    // The box of display note i as drawn, and a point inside it clear of its text.
    NoteRect drawnBox(int i) { return noteLook(tabView, song, i, displayNotes[i]).box; }
    static QPoint fillPoint(const NoteRect &b) { return {b.right - 3, (b.top + b.bottom) / 2}; }

    SongView song;
    std::unique_ptr<TabView> view;
    int beeps = 0;
    ui::BeepSink previousBeep;
};

TEST_F(TabViewTest, BoxesShowTechniqueSoundingAndRangeInTheirColours)
{
    const QImage image = paint();
    ASSERT_GT(tabView.noteBoxHeight, 5);
    EXPECT_EQ(tabView.viewStart, 0); // paged from the start-up state
    EXPECT_EQ(tabView.viewEnd, 528);
    EXPECT_EQ(tabView.firstVisibleNote, 0);

    struct Case {
        int note;
        NoteBrush brush;
    };
    // Notes in start order: 60 and 48 sounded, then 67, 61, 63 (draw, bend, overblow), 55 off
    // the harp, 100 off the harp above the area.
    const Case cases[] = {{0, BrushSounded},  {1, BrushLightGray}, {2, BrushDrawBlow},
                          {3, BrushBend},     {4, BrushOver},      {5, BrushWhite},
                          {6, BrushWhite}};
    for (const Case &c : cases) {
        const NoteRect b = drawnBox(c.note);
        SCOPED_TRACE(testing::Message() << "note " << c.note << " box " << b.left << "," << b.top
                                        << "-" << b.right << "," << b.bottom);
        EXPECT_EQ(image.pixelColor(fillPoint(b)), rgb(c.brush));
        // Outline on the left edge, the pixel left of the box untouched (off the staff lines,
        // which run through the middle of notes on a line).
        const int midY = (b.top + b.bottom) / 2;
        EXPECT_EQ(image.pixelColor(b.left, midY), QColor(Qt::black));
        if (b.left > 0) {
            EXPECT_EQ(image.pixelColor(b.left - 1, b.top + 2), QColor(Qt::white));
        }
        // The right and bottom edges are outside the box.
        EXPECT_NE(image.pixelColor(b.right - 1, midY), rgb(c.brush));
        EXPECT_NE(image.pixelColor(b.right, midY), rgb(c.brush == BrushWhite ? BrushDrawBlow : c.brush));
    }
    // The high note sits on the top line, not at its own row above it.
    const NoteRect high = drawnBox(6);
    EXPECT_EQ(high.top, kTopLineY);
    const NoteRect unclamped = noteBox(tabView, displayNotes[6], 48, 5);
    EXPECT_LT(unclamped.top, kTopLineY);
    EXPECT_EQ(image.pixelColor(unclamped.left, unclamped.top), QColor(Qt::white));
}

// Listen's marks, drawn over the boxes and kept once the notes have sounded: a thick green
// frame for a right note, a thick red one with a red tag saying what was heard for a wrong
// note, a grey cross over a missed one.
TEST_F(TabViewTest, ListenMarksAreClearAndSayWhatWasHeard)
{
    paint(); // paged from the start
    song.songPosition = 250; // the marked notes have sounded
    noteEdges.clear();
    setNoteMark(2, RightEdge);
    setNoteMark(3, WrongEdge, 62); // 1 draw heard for the bend
    setNoteMark(4, MissedEdge);
    const QImage image = paint();
    noteEdges.clear();
    auto frameColour = [&](int i) {
        const NoteRect b = drawnBox(i);
        return image.pixelColor(b.left - 1, (b.top + b.bottom) / 2);
    };
    EXPECT_EQ(frameColour(2), QColor(0, 170, 0));
    EXPECT_EQ(image.pixelColor(drawnBox(2).left + 1, (drawnBox(2).top + drawnBox(2).bottom) / 2), QColor(0, 170, 0))
        << "three pixels wide, into the box";
    EXPECT_EQ(frameColour(3), QColor(220, 0, 0));
    EXPECT_EQ(heardText(62), "1");
    EXPECT_EQ(heardText(55), "G-1");
    // The tag under the wrong note: red, with white text in it.
    const NoteRect wrong = drawnBox(3);
    int red = 0, white = 0;
    for (int x = wrong.left; x < wrong.left + 12; ++x)
        for (int y = wrong.bottom + 2; y < wrong.bottom + tabView.noteBoxHeight - 2; ++y) {
            red += image.pixelColor(x, y) == QColor(220, 0, 0);
            white += image.pixelColor(x, y).lightness() > 200;
        }
    EXPECT_GT(red, 20);
    EXPECT_GT(white, 3);
    // The cross of the missed note, corner to corner; a note without a mark has none.
    auto count = [&](const NoteRect &b, const QColor &colour) {
        int n = 0;
        for (int x = b.left - 2; x < b.right + 2; ++x)
            for (int y = b.top - 2; y < b.bottom + 2; ++y)
                n += image.pixelColor(x, y) == colour;
        return n;
    };
    const NoteRect missed = drawnBox(4);
    EXPECT_GE(count(missed, QColor(90, 90, 90)), 2 * (missed.right - missed.left));
    for (const QColor &mark : {QColor(0, 170, 0), QColor(220, 0, 0), QColor(90, 90, 90)})
        EXPECT_EQ(count(drawnBox(0), mark), 0);
    EXPECT_EQ(image.pixelColor(fillPoint(drawnBox(0))), rgb(BrushSounded));
}

TEST_F(TabViewTest, RulerStaffAndProgressLines)
{
    const QImage image = paint();
    const ViewGeometry &g = tabView.geometry;
    const QColor black(Qt::black), white(Qt::white);
    EXPECT_EQ(image.pixelColor(600, g.baselineY - g.rowStep * 9), black);
    EXPECT_EQ(image.pixelColor(600, g.baselineY - g.rowStep * 17), black);
    EXPECT_EQ(image.pixelColor(600, g.baselineY - g.rowStep * 8), white);
    EXPECT_EQ(image.pixelColor(600, kTopLineY), black);
    EXPECT_EQ(image.pixelColor(600, g.rulerY), black);
    EXPECT_EQ(image.pixelColor(639, g.rulerY), black);
    EXPECT_EQ(image.pixelColor(64, g.rulerY - 10), black);  // a quarter note's tick
    EXPECT_EQ(image.pixelColor(64, g.rulerY - 11), white);
    EXPECT_EQ(image.pixelColor(80, g.rulerY - 5), black);   // a sixteenth's tick
    EXPECT_EQ(image.pixelColor(80, g.rulerY - 6), white);
    EXPECT_EQ(image.pixelColor(72, g.rulerY - 1), white);
    // Position 10 at division 48: 13 pixels of doubled ruler and top line.
    for (int y : {g.rulerY + 1, 30}) {
        EXPECT_EQ(image.pixelColor(0, y), black);
        EXPECT_EQ(image.pixelColor(12, y), black);
        EXPECT_EQ(image.pixelColor(13, y), white);
    }
    // While the thumb is dragged the progress lines are left out.
    song.scrollDragging = true;
    EXPECT_EQ(paint().pixelColor(0, g.rulerY + 1), white);
}

TEST_F(TabViewTest, ClickingSelectsTheNoteUnderThePointOrBeeps)
{
    paint();
    const NoteRect green = drawnBox(2);
    view->selectNoteAt(QPoint(green.left + 2, green.top + 1));
    EXPECT_EQ(tabView.selectedNote, 2);
    EXPECT_EQ(beeps, 0);
    EXPECT_EQ(paint().pixelColor(fillPoint(green)), rgb(BrushSelected));

    view->selectNoteAt(QPoint(600, 100)); // empty space
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(tabView.selectedNote, 2);

    // The high note is hit where its row is, not where its label is drawn.
    const NoteRect label = drawnBox(6);
    view->selectNoteAt(QPoint(label.left + 2, label.bottom - 1));
    EXPECT_EQ(beeps, 2);
    const NoteRect row = noteBox(tabView, displayNotes[6], 48, 5);
    view->selectNoteAt(QPoint(row.left + 2, row.top));
    EXPECT_EQ(tabView.selectedNote, 6);
    EXPECT_EQ(paint().pixelColor(fillPoint(label)), rgb(BrushSelected));

    song.songPosition = 300; // sounded and selected
    EXPECT_EQ(paint().pixelColor(fillPoint(drawnBox(6))), rgb(BrushSelectedSounded));
    clearSelection();
    EXPECT_EQ(paint().pixelColor(fillPoint(drawnBox(6))), rgb(BrushLightGray));
}

TEST_F(TabViewTest, TheWidgetsOwnPaintDrawsTheSameAndUsesTheApplicationBrushes)
{
    ASSERT_TRUE(createNoteBrushes());
    ASSERT_NE(noteBrushes, nullptr);
    for (int i = 0; i < kNoteBrushCount; ++i)
        EXPECT_EQ((*noteBrushes)[i].color(), rgb(static_cast<NoteBrush>(i))) << i;
    (*noteBrushes)[BrushDrawBlow] = QBrush(QColor(1, 2, 3)); // to see which brush is used

    const QImage image = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(image.size(), QSize(640, 400));
    EXPECT_EQ(image.pixelColor(fillPoint(drawnBox(2))), QColor(1, 2, 3));
    EXPECT_EQ(image.pixelColor(fillPoint(drawnBox(3))), rgb(BrushBend));
    EXPECT_EQ(image.pixelColor(620, 380), QColor(Qt::white)); // erased background

    deleteNoteBrushes();
    EXPECT_EQ(noteBrushes, nullptr);
    EXPECT_EQ(noteBrush(BrushOver).color(), rgb(BrushOver));
    EXPECT_EQ(noteBrush(BrushLightGray).color(), QColor(192, 192, 192));
}

TEST_F(TabViewTest, ANoteShorterThanItsTextIsDrawnWideEnoughToHoldIt)
{
    // At division 480 a quarter note at division 48 lasts only 6 pixels.
    song.division = 480;
    QImage image = paint();
    const NoteLook look = noteLook(tabView, song, 2, displayNotes[2]);
    const int textWidth = view->fontMetrics().horizontalAdvance(QString::fromStdString(look.text));
    ASSERT_LT(look.box.right - look.box.left, textWidth);
    const NoteRect drawn = boxAroundText(look.box, textWidth);
    EXPECT_EQ(drawn.right, look.box.left + textWidth + 3);
    // Off the middle, where a staff line runs through notes on a line.
    const int midY = (drawn.top + drawn.bottom) / 2, y = drawn.bottom - 3;
    EXPECT_EQ(image.pixelColor(drawn.right - 1, y), QColor(Qt::black));  // the outline
    EXPECT_EQ(image.pixelColor(drawn.right - 2, y), rgb(BrushDrawBlow)); // clear of the text
    EXPECT_EQ(image.pixelColor(drawn.right, y), QColor(Qt::white));
    // Clicks still go by the note's own length.
    view->selectNoteAt(QPoint(drawn.right - 2, midY));
    EXPECT_EQ(beeps, 1);
    view->selectNoteAt(QPoint(look.box.left + 1, midY));
    ASSERT_EQ(tabView.selectedNote, 2);

    // Selected and sounded: the text is white on the dark brown, black elsewhere.
    song.songPosition = 300;
    image = paint();
    int light = 0, dark = 0;
    for (int x = drawn.left + 1; x < drawn.right - 1; ++x)
        for (int y = drawn.top + 1; y < drawn.bottom - 1; ++y) {
            if (y == midY)
                continue; // the staff line
            const int l = image.pixelColor(x, y).lightness();
            light += l > 200;
            dark += l < 20;
        }
    EXPECT_GT(light, 5);
    EXPECT_EQ(dark, 0);
}

TEST_F(TabViewTest, AnAccidentalGoesUnderTheBoxOfANoteAStepHigher)
{
    // A long F (row 10) still sounds when an Eb (row 9, a flat above it) starts: the flat's
    // place lies inside the F's box.
    const Ev events[] = {
        {0, 0x90, 65, 90}, {96, 0x90, 63, 90}, {144, 0x80, 63, 0}, {480, 0x80, 65, 0}};
    ASSERT_TRUE(storeAndBuild(events));
    ASSERT_EQ(displayNoteCount, 2);

    const QImage image = paint();
    const NoteLook f = noteLook(tabView, song, 0, displayNotes[0]);
    const NoteLook eb = noteLook(tabView, song, 1, displayNotes[1]);
    ASSERT_TRUE(f.playable && eb.playable);
    ASSERT_EQ(eb.accidental, 'b');
    const QRect sign(eb.box.left + 1, eb.box.top - tabView.noteBoxHeight + 2,
                     view->fontMetrics().horizontalAdvance(QChar('b')), tabView.noteBoxHeight - 1);
    // Inside the F's box, above the Eb's own box (the rows are closer than a box is tall).
    const QRect inside = sign & QRect(QPoint(f.box.left + 1, f.box.top + 1),
                                      QPoint(f.box.right - 2, std::min(f.box.bottom, eb.box.top) - 2));
    ASSERT_GT(inside.height(), 2);
    const int lineY = tabView.geometry.baselineY - tabView.geometry.rowStep * 9;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (y != lineY) { // the staff line under the Eb
                EXPECT_EQ(image.pixelColor(x, y), rgb(f.brush)) << x << "," << y;
            }
        }
    }
}

TEST_F(TabViewTest, WithoutADivisionOnlyTheFrameIsDrawn)
{
    song.division = 0;
    const QImage image = paint();
    EXPECT_EQ(tabView.firstVisibleNote, -1);
    EXPECT_EQ(image.pixelColor(600, tabView.geometry.rulerY), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(0, tabView.geometry.rulerY + 1), QColor(Qt::white));
    const NoteRect b = noteBox(tabView, displayNotes[2], 48, 5);
    EXPECT_EQ(image.pixelColor(b.left + 5, b.top + 2), QColor(Qt::white));
    view->drawNote(2);          // nothing to compute without a division
    view->drawProgressLines();
    view->selectNoteAt(QPoint(b.left + 5, b.top + 2));
    EXPECT_EQ(beeps, 1);
}

// Records the regions Qt asks the view to paint.
class RecordingView : public TabView {
public:
    QRegion painted;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        painted += event->region();
        TabView::paintEvent(event);
    }
};

bool covers(const QRegion &region, const QRect &rect) { return (QRegion(rect) - region).isEmpty(); }

QRect qrect(const NoteRect &r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }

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

// The words line: drawn under the ruler only for a song with words and Show Lyrics on, each
// syllable in its look, and followed by playback with repaints of just the syllables that
// changed.
TEST_F(TabViewTest, TheWordsLineShowsTheSyllablesAndFollowsTheSong)
{
    const int textHeight = view->fontMetrics().height();
    auto rowsOfWordsLine = [&](const QImage &image) {
        const NoteRect line = wordsLineRect(tabView.geometry, textHeight);
        int inked = 0;
        for (int y = line.top; y < line.bottom; ++y)
            for (int x = 0; x < 640; ++x)
                inked += image.pixelColor(x, y) != QColor(Qt::white);
        return inked;
    };
    // Without words, and with words but the option off, the line stays blank: today's view.
    const QImage plain = paint();
    EXPECT_EQ(rowsOfWordsLine(plain), 0);
    view->setWords({{0, "Twin", WordEnd::None}, {48, "kle", WordEnd::None},
                    {96, "star", WordEnd::Line}, {2000, "later", WordEnd::None}});
    EXPECT_EQ(paint(), plain);
    song.showLyrics = true;

    // Position 60: "Twin" sung (grey), "kle" being sung (filled blue), "star" ahead (black).
    song.songPosition = 60;
    const QImage image = paint();
    EXPECT_GT(rowsOfWordsLine(image), 0);
    const WordsLayout &layout = view->wordsLayout();
    ASSERT_EQ(layout.ticks.size(), 4u);
    auto look = [&](int i) { return wordLook(tabView, layout, i, 1, textHeight); };
    auto inkIn = [&](const NoteRect &b, QColor colour) {
        for (int y = b.top; y < b.bottom; ++y)
            for (int x = b.left; x < b.right; ++x)
                if (image.pixelColor(x, y) == colour)
                    return true;
        return false;
    };
    const QColor blue = rgb(BrushSounded);
    EXPECT_EQ(image.pixelColor(look(1).box.left, look(1).box.top), blue);
    EXPECT_EQ(image.pixelColor(look(1).box.right - 1, look(1).box.bottom - 1), blue);
    EXPECT_TRUE(inkIn(look(1).box, Qt::white)) << "white text on the blue";
    EXPECT_FALSE(inkIn(look(0).box, blue));
    EXPECT_TRUE(inkIn(look(0).box, QColor(128, 128, 128)));
    EXPECT_TRUE(inkIn(look(2).box, Qt::black));
    EXPECT_EQ(look(0).box.left, 0);
    EXPECT_EQ(look(1).box.left, 64) << "at the x of its tick, as the notes";
    EXPECT_LE(look(0).box.right + kWordGap, look(1).box.left);
    EXPECT_FALSE(inkIn(NoteRect{look(2).box.right + 1, look(2).box.top, 640, look(2).box.bottom},
                       Qt::black)) << "the syllable of tick 2000 lies on a later page";

    // Playing on: only the syllables whose look changed are repainted.
    view.reset();
    auto *recorder = new RecordingView;
    view.reset(recorder);
    recorder->setSongSource([this] { return song; });
    recorder->setWords({{0, "Twin", WordEnd::None}, {48, "kle", WordEnd::None},
                        {96, "star", WordEnd::Line}, {2000, "later", WordEnd::None}});
    recorder->resize(640, 400);
    recorder->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(recorder));
    song.songPosition = 10;
    resetTimeWindow();
    recorder->update();
    QApplication::processEvents();
    ASSERT_EQ(tabView.viewStart, 0);

    recorder->painted = QRegion();
    song.songPosition = 40; // still "Twin"
    recorder->followWords();
    QApplication::processEvents();
    EXPECT_TRUE(recorder->painted.isEmpty());

    song.songPosition = 100; // "Twin" to "star": "kle" is passed by on the way
    recorder->followWords();
    QApplication::processEvents();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(covers(recorder->painted, recorder->wordRepaintRect(i) & recorder->rect())) << i;
    EXPECT_FALSE(recorder->painted.contains(QPoint(600, 100))) << "the notes are left alone";
    EXPECT_FALSE(recorder->painted.contains(
        QPoint(recorder->wordRepaintRect(2).right() + 5, recorder->wordRepaintRect(2).center().y())));

    // The strip's repaint takes the words line with it; with the option off it does not.
    recorder->painted = QRegion();
    invalidateNoteStrip();
    QApplication::processEvents();
    EXPECT_TRUE(covers(recorder->painted, qrect(wordsLineRect(tabView.geometry, textHeight))));
    song.showLyrics = false;
    recorder->painted = QRegion();
    invalidateNoteStrip();
    QApplication::processEvents();
    EXPECT_FALSE(covers(recorder->painted, qrect(wordsLineRect(tabView.geometry, textHeight))));
}

// Two verses on the same ticks stand on two lines of the band, each followed on its own; a
// credit before the shown track's first note is left off, and comes back as a syllable for
// a track that starts with it.
TEST_F(TabViewTest, TheWordsBandShowsEachVerseOnItsLineAndLeavesTheCreditsOut)
{
    MIDIFREEMEMORY();
    const Ev late[] = {{192, 0x90, 60, 90}, {240, 0x80, 60, 0}, {240, 0x90, 64, 90},
                       {288, 0x80, 64, 0}, {300, 0xB0, 7, 100}};
    ASSERT_TRUE(storeAndBuild(late));
    view->setWords({{0, "Made with an editor", WordEnd::None, 0},
                    {190, "ci", WordEnd::None, 0}, {190, "the", WordEnd::None, 1},
                    {240, "ty", WordEnd::Line, 0}, {240, "town", WordEnd::Line, 1}});
    song.showLyrics = true;
    paint(); // pages from tick 0
    ASSERT_EQ(tabView.viewStart, 0);
    song.songPosition = 200;
    const QImage image = paint();
    const int textHeight = view->fontMetrics().height();

    const WordsLayout &first = view->wordsLayout(0);
    EXPECT_EQ(first.ticks, (std::vector<int32_t>{190, 240})) << "the credit is not a syllable";
    EXPECT_EQ(view->wordsLayout(1).ticks, (std::vector<int32_t>{190, 240}));
    EXPECT_TRUE(view->wordsLayout(2).empty());
    const WordLook ci = wordLook(tabView, view->wordsLayout(0), 0, 0, textHeight, 0);
    const WordLook the = wordLook(tabView, view->wordsLayout(1), 0, 0, textHeight, 1);
    EXPECT_EQ(the.box.left, ci.box.left) << "the verses stand one under the other";
    EXPECT_EQ(the.box.top, ci.box.bottom);
    const QColor blue = rgb(BrushSounded);
    EXPECT_EQ(image.pixelColor(ci.box.left, ci.box.top), blue) << "each verse is sung";
    EXPECT_EQ(image.pixelColor(the.box.left, the.box.top), blue);
    const NoteRect band = wordsLineRect(tabView.geometry, textHeight, 2);
    for (int y = band.top; y < band.bottom; ++y)
        for (int x = 0; x < ci.box.left - 1; ++x)
            ASSERT_EQ(image.pixelColor(x, y), QColor(Qt::white)) << "ink of the credit at " << x;

    // The shown track starts with the credit: it is the first syllable again.
    MIDIFREEMEMORY();
    const Ev early[] = {{0, 0x90, 60, 90}, {240, 0x80, 60, 0}, {300, 0xB0, 7, 100}};
    ASSERT_TRUE(storeAndBuild(early));
    EXPECT_EQ(view->wordsLayout(0).ticks, (std::vector<int32_t>{0, 190, 240}));
}

} // namespace
} // namespace qorvina::harp
