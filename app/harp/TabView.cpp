#include "TabView.h"
#include "NoteStrip.h"

#include "HarpModel.h"
#include "NoteBrushes.h"
#include "Controls.h"
#include "Notify.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

namespace qorvina::harp {

std::vector<uint8_t> noteEdges;
std::vector<uint8_t> noteHeardKeys;

void setNoteMark(std::size_t index, NoteEdge edge, int heardKey)
{
    if (index >= noteEdges.size())
        noteEdges.resize(index + 1, NoEdge);
    noteEdges[index] = edge;
    if (edge == WrongEdge) {
        if (index >= noteHeardKeys.size())
            noteHeardKeys.resize(index + 1, 0);
        noteHeardKeys[index] = static_cast<uint8_t>(std::clamp(heardKey, 0, 127));
    }
}

std::string heardText(int key)
{
    TabEntry entry;
    return lookupTab(key, entry) == 0 ? std::string(entry.tabText) : noteLabel(key);
}
std::vector<int8_t> noteTiming;

namespace {

// The view that invalidateNoteStrip() of TabLayout.h reaches.
TabView *registeredView = nullptr;

QRect toQRect(const NoteRect &r)
{
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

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

// Text whose cell's top-left corner is at (x, y).
void drawTextAt(QPainter &p, int x, int y, const QString &text)
{
    p.drawText(x, y + p.fontMetrics().ascent(), text);
}

} // namespace

TabView::TabView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    rowBar_ = new ui::ScrollBar(Qt::Vertical, this);
    rowBar_->hide();
    connect(rowBar_, &ui::ScrollBar::scrolled, this, &TabView::onRowScrolled);
    registeredView = this;
    setNoteStripInvalidator([] {
        if (registeredView)
            registeredView->invalidateNoteStrip();
    });
}

TabView::~TabView()
{
    if (registeredView == this) {
        registeredView = nullptr;
        setNoteStripInvalidator({});
    }
}

void TabView::setSongSource(SongSource source) { source_ = std::move(source); }

SongView TabView::song() const { return source_ ? source_() : SongView{}; }

void TabView::setViewGeometry(int left, int top, int width, int height)
{
    harp::setViewGeometry(tabView, left, top, width, height, song().division);
    placeRowScrollBar();
}

int TabView::setZoom(int percent)
{
    const int before = tabView.geometry.zoomPercent;
    const bool scrolledBefore = rowsScroll(tabView.geometry);
    const int now = setViewZoom(tabView, percent, song().division);
    if (now != before) {
        // The rows keep a box's height apart, so the box is measured from the zoomed font now
        // rather than at the next paint.
        setNoteBoxHeight(tabView, QFontMetrics(viewFont()).height() + 1);
        // A staff that was seen whole and now scrolls opens on the notes being shown.
        if (!scrolledBefore)
            bringNotesIntoView(tabView, displayNotes, displayNoteCount, harpOctave, true);
        placeRowScrollBar();
        update();
    }
    return now;
}

int TabView::setRowScroll(int y)
{
    const int before = tabView.geometry.rowScroll;
    const int now = harp::setRowScroll(tabView, y);
    rowBar_->setValue(now);
    if (now != before)
        update();
    return now;
}

void TabView::placeRowScrollBar()
{
    const ViewGeometry &g = tabView.geometry;
    if (!rowsScroll(g)) {
        rowBar_->hide();
        return;
    }
    // Over the right edge of the note area only: the ruler and the words line stay whole.
    const NoteRect area = noteAreaRect(g);
    const int w = rowBar_->sizeHint().width();
    rowBar_->setGeometry(area.right - w, area.top, w, std::max(0, area.bottom - area.top));
    rowBar_->setRange(0, g.rowScrollMax);
    rowBar_->setPageStep(std::max(1, area.bottom - area.top));
    rowBar_->setSingleStep(std::max(1, int{g.rowStep}));
    rowBar_->setValue(g.rowScroll);
    rowBar_->show();
}

void TabView::onRowScrolled(int code, int pos)
{
    const ViewGeometry &g = tabView.geometry;
    int y = g.rowScroll;
    switch (code) {
    case ui::SB_LINEUP: y -= rowBar_->singleStep(); break;
    case ui::SB_LINEDOWN: y += rowBar_->singleStep(); break;
    case ui::SB_PAGEUP: y -= rowBar_->pageStep(); break;
    case ui::SB_PAGEDOWN: y += rowBar_->pageStep(); break;
    case ui::SB_THUMBTRACK:
    case ui::SB_THUMBPOSITION: y = pos; break;
    case ui::SB_TOP: y = 0; break;
    case ui::SB_BOTTOM: y = g.rowScrollMax; break;
    default: return;
    }
    setRowScroll(y);
}

QFont TabView::viewFont() const
{
    QFont f = font();
    if (tabView.geometry.zoomPercent == kZoomNormal)
        return f;
    if (f.pointSizeF() > 0)
        f.setPointSizeF(zoomedFontSize(f.pointSizeF(), tabView.geometry));
    else if (f.pixelSize() > 0)
        f.setPixelSize(std::max(1, static_cast<int>(zoomedFontSize(f.pixelSize(), tabView.geometry))));
    return f;
}

TextWidth TabView::textWidth() const
{
    const QFontMetrics fm(viewFont());
    return [fm](const std::string &text) {
        return fm.horizontalAdvance(QString::fromStdString(text));
    };
}

void TabView::wheelEvent(QWheelEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        // Without Ctrl the wheel scrolls rows that are taller than the area, three a notch.
        if (rowsScroll(tabView.geometry) && event->angleDelta().y() != 0) {
            setRowScroll(tabView.geometry.rowScroll -
                         event->angleDelta().y() * 3 * tabView.geometry.rowStep / 120);
            event->accept();
            return;
        }
        QWidget::wheelEvent(event);
        return;
    }
    // One step per notch (120 eighths of a degree); touchpads send smaller deltas that add up.
    wheelTurn_ += event->angleDelta().y();
    while (wheelTurn_ >= 120) {
        wheelTurn_ -= 120;
        emit zoomRequested(+1);
    }
    while (wheelTurn_ <= -120) {
        wheelTurn_ += 120;
        emit zoomRequested(-1);
    }
    event->accept();
}

void TabView::resizeEvent(QResizeEvent *event)
{
    setViewGeometry(0, 0, width(), height());
    QWidget::resizeEvent(event);
}

void TabView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        const QPoint p = event->position().toPoint();
        if (onRuler(tabView.geometry, p.y())) {
            rulerDrag_ = true;
            dragX0_ = dragX1_ = p.x();
        } else {
            emit leftButtonPressed(p);
        }
    }
    QWidget::mousePressEvent(event);
}

void TabView::mouseMoveEvent(QMouseEvent *event)
{
    if (rulerDrag_) {
        dragX1_ = std::clamp(event->position().toPoint().x(), 0, std::max(0, width() - 1));
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void TabView::mouseReleaseEvent(QMouseEvent *event)
{
    if (rulerDrag_ && event->button() == Qt::LeftButton) {
        rulerDrag_ = false;
        dragX1_ = std::clamp(event->position().toPoint().x(), 0, std::max(0, width() - 1));
        update();
        if (std::abs(dragX1_ - dragX0_) >= 3)
            emit rulerDragged(dragX0_, dragX1_, event->modifiers() & Qt::ShiftModifier);
    }
    QWidget::mouseReleaseEvent(event);
}

void TabView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && onRuler(tabView.geometry, event->position().toPoint().y())) {
        rulerDrag_ = false;
        emit rulerDoubleClicked();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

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

namespace {

NoteEdge markOf(int index)
{
    const auto at = static_cast<std::size_t>(index);
    return at < noteEdges.size() ? static_cast<NoteEdge>(noteEdges[at]) : NoEdge;
}

constexpr int kMarkWidth = 3; // the frames' pen: it reaches a pixel outside the box

} // namespace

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

void TabView::selectNoteAt(QPoint point)
{
    const int i = noteAt(tabView, displayNotes, displayNoteCount, song().division, harpOctave,
                         point.x(), point.y());
    if (i < 0) {
        ui::beep();
        return;
    }
    tabView.selectedNote = static_cast<int16_t>(i);
    invalidateNoteStrip();
}

void TabView::invalidateNoteStrip()
{
    const NoteRect strip = noteStripRect(tabView.geometry);
    if (strip.right <= strip.left || strip.bottom <= strip.top)
        return;
    QRect r = toQRect(strip);
    // A playable note just below the top line draws its accidental above the strip; without
    // repainting that much too, a '#' or 'b' of the old page would stay behind after paging.
    if (tabView.noteBoxHeight > 0)
        r.setTop(std::max(0, std::min(r.top(), kTopLineY + 1 - tabView.noteBoxHeight + 2)));
    update(r);
    const SongView s = song();
    if (wordsShown(s))
        update(wordsBandRect());
    if (!meters_.empty()) // the bar numbers of the page
        update(QRect(0, tabView.geometry.rulerY, width(),
                     rulerNumbersTop(s) - tabView.geometry.rulerY + QFontMetrics(rulerFont()).height() + 1));
}

// ---- The words line

void TabView::setWords(std::vector<Word> words)
{
    words_ = std::move(words);
    verses_.clear();
    wordsLayoutStale_ = true;
    followWordsLine(song());
    if (tabView.geometry.viewWidth > 0)
        update(wordsBandRect());
}

QRect TabView::wordsBandRect() const
{
    // Before the words are laid out, the band of every verse they have.
    const int verses = wordsLayoutStale_ ? verseCount(words_) : static_cast<int>(verses_.size());
    return toQRect(wordsLineRect(tabView.geometry, QFontMetrics(viewFont()).height(), verses));
}

void TabView::wordsOptionChanged()
{
    // The strip's own repaint takes the words line only while it shows: turning the
    // option off must erase it too.
    for (VerseLine &v : verses_)
        v.paintedSung = -1;
    followWordsLine(song());
    update();
}

void TabView::followWordsLine(const SongView &s)
{
    if (!harp::setWordsLine(tabView, wordsShown(s)))
        return;
    placeRowScrollBar();
    update();
}

void TabView::setMeters(std::vector<BarMeter> meters)
{
    meters_ = std::move(meters);
    update();
}

QString TabView::loopMarkLabel(QChar letter, int32_t tick) const
{
    if (meters_.empty())
        return QString(letter);
    return QString(letter) + QLatin1Char(' ') + QString::fromStdString(barBeatText(meters_, tick));
}

QFont TabView::rulerFont() const
{
    // Zoomed in, the numbers keep the unzoomed size: the band does not grow for them.
    return tabView.geometry.zoomPercent < kZoomNormal ? viewFont() : font();
}

int TabView::rulerNumbersTop(const SongView &s) const
{
    // Under every verse's line when the words show.
    if (wordsShown(s))
        return wordsBandRect().bottom() + 2;
    return tabView.geometry.rulerY + 3;
}

std::vector<RulerNumber> TabView::rulerNumbers() const
{
    const QFontMetrics fm(rulerFont());
    return harp::rulerNumbers(tabView, meters_, song().division, [&fm](const std::string &text) {
        return fm.horizontalAdvance(QString::fromStdString(text));
    });
}

void TabView::paintRulerNumbers(QPainter &painter, const SongView &s)
{
    if (s.division <= 0 || meters_.empty())
        return;
    pageTimeWindow(tabView, s);
    painter.save();
    painter.setFont(rulerFont());
    const int top = rulerNumbersTop(s);
    const int bottom = top + painter.fontMetrics().height();
    for (const RulerNumber &n : rulerNumbers()) {
        // A grey line beside the number marks its bar's start.
        painter.setPen(QPen(QColor(150, 150, 150), 0));
        painter.drawLine(n.x, top, n.x, bottom - 1);
        painter.setPen(QPen(QColor(70, 70, 70), 0));
        drawTextAt(painter, n.x + 3, top, QString::number(n.number));
    }
    painter.restore();
}

bool TabView::wordsShown(const SongView &s) const
{
    return s.showLyrics && s.division > 0 && !words_.empty();
}

void TabView::layOutWords()
{
    // Made again when the song's division, the zoom (scale and font) or the shown track's
    // first note changed.
    const int division = song().division;
    const int zoom = tabView.geometry.zoomPercent;
    const int32_t from = shownTrackWordsFrom(division);
    if (!wordsLayoutStale_ && !verses_.empty() && verses_.front().layout.division == division &&
        verses_.front().layout.zoomPercent == zoom && wordsFrom_ == from)
        return;
    const QFontMetrics fm(viewFont());
    const int widest = maxWordWidth(tabView.geometry);
    verses_.assign(static_cast<std::size_t>(std::max(verseCount(words_, from), 1)), VerseLine{});
    for (std::size_t k = 0; k < verses_.size(); ++k) {
        const std::vector<Word> words = verseWords(words_, static_cast<int>(k), from);
        VerseLine &line = verses_[k];
        line.texts.reserve(words.size());
        std::vector<int32_t> widths;
        widths.reserve(words.size());
        for (const Word &w : words) {
            // A syllable wider than the line can show (a long text event) is cut, not
            // allowed to push the rest of the song's words off their notes.
            QString text = fm.elidedText(QString::fromStdString(w.text), Qt::ElideRight, widest);
            widths.push_back(fm.horizontalAdvance(text));
            line.texts.push_back(std::move(text));
        }
        line.layout = layoutWords(words, widths, division, zoom);
    }
    wordsFrom_ = from;
    wordsLayoutStale_ = false;
}

const WordsLayout &TabView::wordsLayout(int verse)
{
    static const WordsLayout kNone;
    layOutWords();
    if (verse < 0 || static_cast<std::size_t>(verse) >= verses_.size())
        return kNone;
    return verses_[static_cast<std::size_t>(verse)].layout;
}

void TabView::paintWords(QPainter &painter, const SongView &s)
{
    layOutWords();
    painter.save();
    painter.setFont(viewFont());
    const int textHeight = painter.fontMetrics().height();
    for (std::size_t k = 0; k < verses_.size(); ++k) {
        VerseLine &line = verses_[k];
        const int sung = sungWord(line.layout, s.songPosition);
        const VisibleWords v = visibleWords(tabView, line.layout);
        for (int i = v.first; i < v.end; ++i) {
            const WordLook look =
                wordLook(tabView, line.layout, i, sung, textHeight, static_cast<int>(k));
            if (look.filled)
                painter.fillRect(toQRect(look.box), QColor(look.fill.r, look.fill.g, look.fill.b));
            painter.setPen(QPen(QColor(look.ink.r, look.ink.g, look.ink.b), 0));
            drawTextAt(painter, look.box.left + 1, look.box.top + 1,
                       line.texts[static_cast<std::size_t>(i)]);
        }
        line.paintedSung = sung;
    }
    painter.restore();
}

QRect TabView::wordRepaintRect(int index, int verse)
{
    const WordsLayout &layout = wordsLayout(verse);
    if (index < 0 || index >= static_cast<int>(layout.ticks.size()))
        return {};
    const int textHeight = QFontMetrics(viewFont()).height();
    return toQRect(wordLook(tabView, layout, index, -1, textHeight, verse).box).adjusted(-1, -1, 1, 1);
}

void TabView::followWords()
{
    const SongView s = song();
    if (!wordsShown(s) || tabView.noteBoxHeight == -1 || pagingDue(tabView, s))
        return; // nothing shown, never painted yet, or the next paint draws a new page
    layOutWords();
    QRegion region;
    for (std::size_t k = 0; k < verses_.size(); ++k) {
        VerseLine &line = verses_[k];
        const int sung = sungWord(line.layout, s.songPosition);
        if (sung == line.paintedSung)
            continue;
        // Every syllable between the old and the new one changes its look (sung or ahead).
        const VisibleWords v = visibleWords(tabView, line.layout);
        const int from = std::max(std::min(sung, line.paintedSung), v.first);
        const int to = std::min(std::max(sung, line.paintedSung), v.end - 1);
        for (int i = from; i <= to; ++i)
            region += wordRepaintRect(i, static_cast<int>(k));
        line.paintedSung = sung;
    }
    if (!region.isEmpty())
        update(region);
}

} // namespace qorvina::harp
