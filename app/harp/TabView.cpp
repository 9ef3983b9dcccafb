// The tablature view's state: the song it is given, its geometry, zoom and row scrolling, its
// fonts and the repaint of the note strip. Its painting, its mouse and wheel handling and its
// words line each have a file of their own (TabViewPaint, TabViewInput, TabViewWords).
#include "TabView.h"
#include "NoteStrip.h"
#include "TabViewParts.h"

#include "HarpModel.h"
#include "Controls.h"

#include <QFontMetrics>

#include <algorithm>

namespace qorvina::harp {
using namespace tabview;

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

void TabView::resizeEvent(QResizeEvent *event)
{
    setViewGeometry(0, 0, width(), height());
    QWidget::resizeEvent(event);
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

} // namespace qorvina::harp
