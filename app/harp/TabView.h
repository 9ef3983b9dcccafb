// The tablature view: the notes of the selected track as coloured boxes on a five-line staff,
// 64 pixels per quarter note, paging along with playback, with progress lines along the ruler
// and the top line, and a click to mark a note. It is the central widget of the main window.
//
// All arithmetic (geometry, boxes, colours, labels, paging, hit-testing) lives in TabLayout.h
// and works on the process-wide state `tabView`; this widget only draws it with QPainter.
//
// How the main window drives it:
//  - Create it as the central widget and hand it the song state it reads, as a function that
//    returns the current values (called on every paint, note and click, so nothing goes stale):
//        view->setSongSource([this] { return SongView{songPosition, division, showNotes,
//                                                     scrollDragging != 0}; });
//  - Size and paint are the widget's own: its resize sets the geometry to (0, 0, its width,
//    its height) and Qt repaints it whole; the paint pages the view when needed.
//  - Left button: connect leftButtonPressed(); when the player is playing beep, otherwise call
//    selectNoteAt() with the point.
//  - MPN_POSITION: after storing songPosition, on each new sixteenth-note step call
//    drawProgressLines(); whenever pagingDue(tabView, song()) and trackEventCount > 0, call
//    invalidateNoteStrip() so that the next paint pages the view.
//  - MPN_NOTE: once the display note of the sounding event is found, drawNote(its index).
//  - Scrolling: resetTimeWindow() (or, while the thumb is dragged, holdTimeWindowAt() the
//    dragged position) and invalidateNoteStrip(). A page of the scroll bar is
//    timeWindowSpan(tabView.geometry, division). The rows' vertical scroll is the view's own.
//  - Song load, track change, transposition, harp key or octave change, Show Notes: the
//    callers reset what they must (resetTimeWindow(), clearSelection(), buildDisplayNotes())
//    and call invalidateNoteStrip(), the free function of TabLayout.h (it reaches this widget,
//    so code without a window can call it) or the member below.
// The song's length, the selected track and the scroll bar are the main window's; the view
// needs only the display note list, which buildDisplayNotes() keeps for the selected track.
//
// Drawing outside a paint (drawNote, drawProgressLines) requests a repaint of exactly the
// pixels concerned; the paint then draws the current state, which is what the drawing would
// have shown.
#pragma once

#include "TabLayout.h"
#include "NoteStrip.h"
#include "RulerBars.h"
#include "WordsLine.h"

#include <QWidget>

#include <functional>
#include <vector>

class QPainter;

namespace qorvina::ui {
class ScrollBar;
}

namespace qorvina::harp {

class TabView : public QWidget {
    Q_OBJECT
public:
    using SongSource = std::function<SongView()>;

    explicit TabView(QWidget *parent = nullptr);
    ~TabView() override;

    /// Where the view reads songPosition, division, showNotes and scrollDragging. Without a
    /// source the view behaves as with no song (division 0).
    void setSongSource(SongSource source);
    SongView song() const;

    /// Sets the geometry (also done by every resize) and keeps the time window's width.
    void setViewGeometry(int left, int top, int width, int height);
    /// Zooms the view to percent (held to 50-400): the time scale, the ruler, the rows, and
    /// the font of the texts and accidentals, so the boxes' height, measured from it at once,
    /// follows. Repaints the whole view when the zoom changed. Returns the zoom set.
    int setZoom(int percent);
    /// Scrolls the staff's rows to y pixels from its top (when they are taller than the note
    /// area; see TabLayout.h) and repaints. Returns the scroll set.
    int setRowScroll(int y);
    /// The vertical bar at the right edge of the note area, shown while the rows scroll.
    ui::ScrollBar *rowScrollBar() const { return rowBar_; }
    int zoom() const { return tabView.geometry.zoomPercent; }
    /// The font the notes are drawn in: the widget's font scaled by the zoom.
    QFont viewFont() const;

    /// The whole paint: measures the note box height at the first paint, draws ruler ticks,
    /// ruler, top line and staff, pages and draws the visible notes, then the progress lines.
    void paintView(QPainter &painter);
    /// Redraws display note index in its current colour (a note that has just sounded).
    void drawNote(int index);
    /// Draws the progress lines up to the current position.
    void drawProgressLines();
    /// Selects the note under point (its unclamped box) and repaints the strip; beeps when
    /// there is none.
    void selectNoteAt(QPoint point);
    /// Repaints, erasing first, the strip from (0, 30) to (viewWidth, rulerY + 2), and the
    /// words line when it shows.
    void invalidateNoteStrip();

    /// The song's words, drawn under the ruler while the song's Show Lyrics is on; none: no
    /// words line, the view as without words. The band shows a line per verse and starts
    /// at wordsSungFrom the shown track's first note.
    void setWords(std::vector<Word> words);
    const std::vector<Word> &words() const { return words_; }
    /// The Show Lyrics option changed: the view is drawn again at once, so that the words
    /// line appears, or goes, without waiting for a resize.
    void wordsOptionChanged();
    /// The words of a verse laid out for the song's division and the shown track (made at
    /// the first paint that needs them); an empty layout for a verse the song has not.
    const WordsLayout &wordsLayout(int verse = 0);
    /// Follows the position with the highlight: repaints the syllables whose look changed
    /// since the last paint. Call it on every position notification.
    void followWords();
    /// The pixels of syllable index of a verse's layout as drawn now (its box and text).
    QRect wordRepaintRect(int index, int verse = 0);

    /// The song's meters: the ruler numbers its bars, the loop's marks say their bar.beat.
    /// None: no numbers, the marks only their letters.
    void setMeters(std::vector<BarMeter> meters);
    /// The bar numbers of the ruler as the next paint draws them.
    std::vector<RulerNumber> rulerNumbers() const;
    /// The text of a loop mark at tick: its letter and bar.beat ("A 3.1"); the letter alone
    /// without meters.
    QString loopMarkLabel(QChar letter, int32_t tick) const;

signals:
    /// A left button press at point, for the main window to decide (selection or beep).
    void leftButtonPressed(QPoint point);
    /// The wheel turned over the view with Ctrl held: +1 a step in, -1 a step out.
    void zoomRequested(int direction);
    /// The left button was dragged across the ruler from x0 to x1 (either order) and let
    /// go; fine when Shift was held at the end. A click that hardly moved sends nothing.
    void rulerDragged(int x0, int x1, bool fine);
    /// A double-click on the ruler.
    void rulerDoubleClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void drawVisibleNotes(QPainter &painter, const SongView &song);
    enum class NotePart { Accidental, Box, Text, Mark };
    void paintNote(QPainter &painter, const SongView &song, int index, NotePart part,
                   int32_t textX);
    TextWidth textWidth() const;
    void paintProgressLines(QPainter &painter, const SongView &song);
    void paintWords(QPainter &painter, const SongView &song);
    bool wordsShown(const SongView &song) const;
    /// Gives the band under the ruler its words line, or takes it away, as the song and the
    /// option say; the whole view is drawn again when that moved the ruler.
    void followWordsLine(const SongView &song);
    QFont rulerFont() const;
    int rulerNumbersTop(const SongView &song) const;
    void paintRulerNumbers(QPainter &painter, const SongView &song);
    QRect noteRepaintRect(const NoteLook &look, int32_t textX, int index) const;
    void paintListenMark(QPainter &painter, const NoteRect &box, int index);
    /// The red tag under a wrong note's box (empty for any other).
    QRect heardTagRect(const NoteRect &box, int index) const;

    void paintLoop(QPainter &painter, const SongView &song);
    void placeRowScrollBar();
    void onRowScrolled(int code, int pos);

    SongSource source_;
    ui::ScrollBar *rowBar_ = nullptr;
    int wheelTurn_ = 0; ///< eighths of a degree turned with Ctrl, not yet a whole zoom step
    bool rulerDrag_ = false;  ///< the left button went down on the ruler and is held
    int dragX0_ = 0, dragX1_ = 0;
    /// One line of the words band: a verse's syllables from the shown track's start on.
    struct VerseLine {
        std::vector<QString> texts;  ///< as drawn: cut to kMaxWordWidth
        WordsLayout layout;
        int paintedSung = -1;        ///< the syllable drawn highlighted by the last paint
    };
    void layOutWords();
    QRect wordsBandRect() const;

    std::vector<Word> words_;
    std::vector<VerseLine> verses_;
    int32_t wordsFrom_ = 0;           ///< the tick the laid-out words start at
    std::vector<BarMeter> meters_;
    bool wordsLayoutStale_ = true;
};

/// The mark of each display note while listening, by note index: none, right (a thick green
/// frame), wrong (a thick red frame with a red tag under the box saying what was heard) or
/// missed (a grey cross); empty or shorter than the list when nothing is judged. A mark stays
/// after its note has sounded until the next pass clears it.
enum NoteEdge : uint8_t { NoEdge = 0, RightEdge = 1, WrongEdge = 2, MissedEdge = 3 };
extern std::vector<uint8_t> noteEdges;
/// The key heard for each note marked wrong, by note index (read only where noteEdges says
/// WrongEdge).
extern std::vector<uint8_t> noteHeardKeys;
/// Marks note index (growing noteEdges as needed); heardKey is what was heard for a wrong one.
void setNoteMark(std::size_t index, NoteEdge edge, int heardKey = 0);
/// What the tag of a wrong note says: the heard key's tab on the chosen harp ("4'"), or its
/// note label when the harp has none ("G-1").
std::string heardText(int key);
/// Of a note marked right: whether it began more than 50 ms early (EarlyMark) or late
/// (LateMark), drawn as a small wedge on that side of its box; by note index like noteEdges.
enum NoteTimingMark : int8_t { EarlyMark = -1, InTimeMark = 0, LateMark = 1 };
extern std::vector<int8_t> noteTiming;

} // namespace qorvina::harp
