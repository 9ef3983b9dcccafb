// The tablature view's painting: the lines, the notes with their boxes and marks, the loop,
// the progress lines and the heard pitch of a note played wrong, and the repaint areas of a
// note. Only drawing: what is where comes from TabLayout.h.
#include "TabView.h"

#include "HarpModel.h"
#include "NoteBrushes.h"
#include "NoteStrip.h"
#include "TabViewParts.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace qorvina::harp {
using namespace tabview;

namespace {

// A line drawn from its start towards its end, leaving out the end point itself. The lines
// of the view are horizontal or vertical.
void drawViewLine(QPainter &p, const ViewLine &l)
{
    if (l.x0 == l.x1 && l.y0 == l.y1)
        return;
    const int dx = l.x1 > l.x0 ? 1 : (l.x1 < l.x0 ? -1 : 0);
    const int dy = l.y1 > l.y0 ? 1 : (l.y1 < l.y0 ? -1 : 0);
    p.drawLine(l.x0, l.y0, l.x1 - dx, l.y1 - dy);
}

// A filled box with a one-pixel outline covering left .. right - 1 and top .. bottom - 1.
void drawBox(QPainter &p, const NoteRect &r)
{
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    p.drawRect(QRect(r.left, r.top, r.right - r.left - 1, r.bottom - r.top - 1));
}

// The early or late mark of a note judged right: a small wedge inside the box's top corner
// on the side the note was off to, pointing that way (left for early, right for late).
void drawTimingWedge(QPainter &p, const NoteRect &box, int8_t side)
{
    const int size = std::max(4, std::min(box.right - box.left, box.bottom - box.top) / 2);
    const int tip = side < 0 ? box.left + 1 : box.right - 2;
    const int back = side < 0 ? tip + size : tip - size;
    const QPoint wedge[] = {QPoint(tip, box.top + 1 + size / 2), QPoint(back, box.top + 1),
                            QPoint(back, box.top + 1 + size)};
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 110, 0));
    p.drawPolygon(wedge, 3);
}

NoteEdge markOf(int index)
{
    const auto at = static_cast<std::size_t>(index);
    return at < noteEdges.size() ? static_cast<NoteEdge>(noteEdges[at]) : NoEdge;
}

constexpr int kMarkWidth = 3; // the frames' pen: it reaches a pixel outside the box

} // namespace

void TabView::paintEvent(QPaintEvent *event)
{
    const int32_t startBefore = tabView.viewStart;
    {
        QPainter painter(this);
        painter.fillRect(event->rect(), Qt::white);
        paintView(painter);
    }
    // A paint that paged the view but covered only part of the strip (a single note, say)
    // leaves the rest showing the old page: draw all of it.
    const QRect strip = toQRect(noteStripRect(tabView.geometry));
    if (tabView.viewStart != startBefore && !(QRegion(strip) - event->region()).isEmpty())
        invalidateNoteStrip();
}

void TabView::paintView(QPainter &painter)
{
    painter.save();
    const QFont f = viewFont();
    painter.setFont(f);
    if (tabView.noteBoxHeight == -1) {
        setNoteBoxHeight(tabView, QFontMetrics(f).height() + 1);
        placeRowScrollBar();
    }
    const ViewGeometry &g = tabView.geometry;
    if (g.viewWidth > 0 && g.viewHeight > 0) {
        const SongView s = song();
        followWordsLine(s);
        // The loop's band under everything else; its time window is the one the notes
        // are drawn in, so the page is settled first. Rows that scroll show the notes of a
        // fresh page (a load, a seek); a page turned by playback to notes all above or below
        // the rows shown scrolls them into view too.
        const bool fresh = tabView.viewStart < 0;
        if (s.division > 0 && pageTimeWindow(tabView, s) &&
            bringNotesIntoView(tabView, displayNotes, displayNoteCount, harpOctave, fresh))
            placeRowScrollBar();
        paintLoop(painter, s);
        painter.setPen(QPen(Qt::black, 0));
        painter.setBrush(Qt::NoBrush);
        for (const ViewLine &line : frameLines(g))
            drawViewLine(painter, line);
        paintRulerNumbers(painter, s);
        drawVisibleNotes(painter, s);
        if (wordsShown(s))
            paintWords(painter, s);
        paintProgressLines(painter, s);
    }
    painter.restore();
}

void TabView::paintLoop(QPainter &painter, const SongView &s)
{
    if (s.division <= 0)
        return;
    painter.save();
    painter.setPen(Qt::NoPen);
    const NoteRect band = loopBand(tabView, s.loopStart, s.loopEnd, s.division);
    if (band.right > band.left)
        painter.fillRect(toQRect(band), QColor(214, 226, 255));
    if (rulerDrag_) {
        const int x0 = std::min(dragX0_, dragX1_), x1 = std::max(dragX0_, dragX1_);
        painter.fillRect(QRect(x0, kTopLineY + 1, x1 - x0 + 1, tabView.geometry.rulerY - kTopLineY - 1),
                         QColor(255, 236, 190));
    }
    // The marks: a line at A and at B with its letter at the top of the band.
    painter.setPen(QPen(QColor(40, 70, 200), 0));
    painter.setFont(font());
    const ViewGeometry &g = tabView.geometry;
    auto mark = [&](int32_t tick, QChar name, bool after) {
        if (tick < 0)
            return;
        const QString letter = loopMarkLabel(name, tick);
        const int32_t x = tickToX(tabView, tick, s.division);
        if (x < g.viewLeft || x > g.viewLeft + g.viewWidth)
            return;
        painter.drawLine(x, kTopLineY + 1, x, g.rulerY);
        const int w = painter.fontMetrics().horizontalAdvance(letter);
        drawTextAt(painter, after ? x + 2 : x - w - 2, kTopLineY + 2, letter);
    };
    if (s.loopEnd > s.loopStart && s.loopStart >= 0) {
        mark(s.loopStart, QLatin1Char('A'), true);
        mark(s.loopEnd, QLatin1Char('B'), false);
    } else {
        mark(s.loopMark, QLatin1Char('A'), true);
    }
    painter.restore();
}

void TabView::drawVisibleNotes(QPainter &painter, const SongView &s)
{
    if (s.division <= 0)
        return;
    pageTimeWindow(tabView, s);
    if (displayNoteCount <= 0 || !displayNotes)
        return;
    const VisibleNotes v = visibleNotes(tabView, displayNotes, displayNoteCount);
    tabView.firstVisibleNote = static_cast<int16_t>(v.first);
    // The accidentals first, then the boxes, then the texts: a sign that reaches into the box
    // of a neighbour one step higher goes under that box instead of over its tab text, and a
    // text that a short note's neighbour would cover stays on top (placeTexts keeps the texts
    // themselves apart).
    const std::vector<int32_t> xs = placeTexts(tabView, s, displayNotes, v, textWidth());
    // Listen's marks over all of them, so that no neighbour hides one.
    for (NotePart part : {NotePart::Accidental, NotePart::Box, NotePart::Text, NotePart::Mark})
        for (int i = v.first; i >= 0 && i < v.end; ++i)
            paintNote(painter, s, i, part, xs[static_cast<std::size_t>(i - v.first)]);
}

void TabView::paintNote(QPainter &painter, const SongView &s, int index, NotePart part,
                        int32_t textX)
{
    if (index < 0 || index >= displayNoteCount || !displayNotes || s.division <= 0)
        return;
    const NoteLook look = noteLook(tabView, s, index, displayNotes[index]);
    // Rows that scroll are seen through the note area; a label of a note off the staff is
    // clamped to the area's edge and drawn whole.
    if (look.playable && scrolledOutOfSight(look.box, tabView.geometry))
        return;
    painter.save();
    if (look.playable && rowsScroll(tabView.geometry))
        painter.setClipRect(toQRect(noteAreaRect(tabView.geometry)), Qt::IntersectClip);
    painter.setFont(viewFont());
    painter.setPen(QPen(Qt::black, 0));
    const QString text = QString::fromStdString(look.text);
    if (part == NotePart::Accidental) {
        if (look.accidental)
            drawTextAt(painter, look.box.left + 1, look.box.top - tabView.noteBoxHeight + 2,
                       QString(QChar::fromLatin1(look.accidental)));
    } else if (part == NotePart::Box) {
        painter.setBrush(noteBrush(look.brush));
        const NoteRect box = drawnNoteBox(look, textX, painter.fontMetrics().horizontalAdvance(text));
        drawBox(painter, box);
    } else if (part == NotePart::Mark) {
        paintListenMark(painter, drawnNoteBox(look, textX, painter.fontMetrics().horizontalAdvance(text)), index);
    } else {
        const Rgb ink = noteTextColour(look.brush);
        painter.setPen(QPen(QColor(ink.r, ink.g, ink.b), 0));
        drawTextAt(painter, textX, look.box.top, text);
    }
    painter.restore();
}

QRect TabView::heardTagRect(const NoteRect &box, int index) const
{
    if (markOf(index) != WrongEdge || static_cast<std::size_t>(index) >= noteHeardKeys.size())
        return {};
    const QFontMetrics fm(viewFont());
    const QString text = QString::fromStdString(heardText(noteHeardKeys[static_cast<std::size_t>(index)]));
    QRect tag(box.left - 1, box.bottom + 1, fm.horizontalAdvance(text) + 4, fm.height());
    if (tag.bottom() >= tabView.geometry.rulerY) // over the box instead of across the ruler
        tag.moveBottom(box.top - 2);
    return tag;
}

void TabView::paintListenMark(QPainter &painter, const NoteRect &box, int index)
{
    const NoteEdge mark = markOf(index);
    if (mark == NoEdge || box.right <= box.left)
        return;
    painter.setBrush(Qt::NoBrush);
    const QRect frame(box.left, box.top, box.right - box.left - 1, box.bottom - box.top - 1);
    if (mark == MissedEdge) {
        painter.setPen(QPen(QColor(90, 90, 90), 2));
        painter.drawLine(frame.topLeft(), frame.bottomRight());
        painter.drawLine(frame.bottomLeft(), frame.topRight());
        return;
    }
    const QColor colour = mark == RightEdge ? QColor(0, 170, 0) : QColor(220, 0, 0);
    painter.setPen(QPen(colour, kMarkWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawRect(frame);
    const auto at = static_cast<std::size_t>(index);
    if (mark == RightEdge && at < noteTiming.size() && noteTiming[at] != InTimeMark)
        drawTimingWedge(painter, box, noteTiming[at]);
    const QRect tag = heardTagRect(box, index);
    if (tag.isEmpty())
        return;
    painter.fillRect(tag, colour);
    painter.setPen(QPen(Qt::white, 0));
    drawTextAt(painter, tag.left() + 2, tag.top(),
               QString::fromStdString(heardText(noteHeardKeys[static_cast<std::size_t>(index)])));
}

QRect TabView::noteRepaintRect(const NoteLook &look, int32_t textX, int index) const
{
    const QFontMetrics fm(viewFont());
    const int textWidth = fm.horizontalAdvance(QString::fromStdString(look.text));
    QRect r = toQRect(drawnNoteBox(look, textX, textWidth));
    r |= QRect(textX, look.box.top, textWidth + 1, fm.height());
    if (look.accidental)
        r |= QRect(look.box.left + 1, look.box.top - tabView.noteBoxHeight + 2,
                   fm.horizontalAdvance(QChar::fromLatin1(look.accidental)) + 1, fm.height());
    r |= heardTagRect(drawnNoteBox(look, textX, textWidth), index);
    return r.adjusted(-kMarkWidth, -kMarkWidth, kMarkWidth, kMarkWidth);
}

void TabView::drawNote(int index)
{
    const SongView s = song();
    if (index < 0 || index >= displayNoteCount || !displayNotes || s.division <= 0)
        return;
    if (tabView.noteBoxHeight == -1) {
        update(); // never painted yet: the first paint draws everything
        return;
    }
    if (pagingDue(tabView, s)) {
        invalidateNoteStrip(); // the paint will show another page
        return;
    }
    const VisibleNotes v = visibleNotes(tabView, displayNotes, displayNoteCount);
    const int32_t x = textXOf(tabView, s, displayNotes, v, index, textWidth());
    update(noteRepaintRect(noteLook(tabView, s, index, displayNotes[index]), x, index));
}

void TabView::paintProgressLines(QPainter &painter, const SongView &s)
{
    painter.save();
    painter.setPen(QPen(Qt::black, 0));
    for (const ViewLine &line : progressLines(tabView, s))
        drawViewLine(painter, line);
    painter.restore();
}

void TabView::drawProgressLines()
{
    const SongView s = song();
    if (pagingDue(tabView, s)) {
        invalidateNoteStrip();
        return;
    }
    for (const ViewLine &l : progressLines(tabView, s)) {
        if (l.x0 == l.x1)
            continue;
        update(QRect(QPoint(std::min(l.x0, l.x1), l.y0), QPoint(std::max(l.x0, l.x1), l.y0)));
    }
}

} // namespace qorvina::harp
