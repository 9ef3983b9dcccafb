// The tablature view widget painting a few notes of a track store filled through the
// library's exports, checked pixel by pixel at the boxes' places, and a click on a note.
#include "TabViewFixture.h"

namespace qorvina::harp {
namespace {
using namespace tabviewtest;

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
        SCOPED_TRACE(::testing::Message() << "note " << c.note << " box " << b.left << "," << b.top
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

} // namespace
} // namespace qorvina::harp
