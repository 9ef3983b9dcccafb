// The tablature view's words line: the syllables drawn under the ruler, each verse on its
// line, followed by playback with repaints of just the syllables that changed.
#include "TabViewFixture.h"

namespace qorvina::harp {
namespace {
using namespace tabviewtest;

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
