#include "SheetPainter.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QLocale>
#include <QPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qorvina::sheet {
namespace {

// DejaVu Sans Mono's advance is 0.602 of its size; a cell a little wider keeps letters apart.
constexpr double kMonoAdvance = 0.62;
constexpr double kMarginMm = 15.0;
constexpr double kPointsPerMm = 72.0 / 25.4;
const QColor kInk(0, 0, 0);
const QColor kGrey(110, 110, 110);

QFont font(const char *family, double points, QPainter &painter, bool bold = false,
           bool italic = false)
{
    QFont f(QString::fromLatin1(family));
    f.setStyleHint(std::strcmp(family, "DejaVu Sans Mono") == 0 ? QFont::Monospace
                                                                : QFont::SansSerif);
    // Point sizes are counted in device dots: undo the painter's own scale to points.
    const double dpi = painter.device() ? painter.device()->logicalDpiY() : 72.0;
    f.setPointSizeF(points * 72.0 / dpi);
    f.setBold(bold);
    f.setItalic(italic);
    f.setKerning(false);
    return f;
}

QString qs(const std::string &s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }

} // namespace

QPageSize defaultPageSize()
{
    return QLocale::system().measurementSystem() == QLocale::ImperialUSSystem
               ? QPageSize(QPageSize::Letter)
               : QPageSize(QPageSize::A4);
}

PageMetrics pageMetrics(QSizeF points, int lineColumns)
{
    PageMetrics m;
    m.page = points;
    m.margin = kMarginMm * kPointsPerMm;
    const double width = points.width() - 2 * m.margin;
    m.cellWidth = width / std::max(lineColumns, 1);
    m.fontSize = m.cellWidth / kMonoAdvance;
    m.lineHeight = m.fontSize * 1.5;
    // The footer (the page number) takes two lines above the bottom margin.
    const double height = points.height() - 2 * m.margin - 2 * m.lineHeight;
    m.linesPerPage = std::max(1, static_cast<int>(std::floor(height / m.lineHeight)));
    return m;
}

namespace {

// Text with its baseline placed in a line box whose top is top.
void textAt(QPainter &painter, double x, double top, double boxHeight, const QString &text)
{
    const QFontMetricsF fm(painter.font(), painter.device());
    const double scale = 72.0 / (painter.device() ? painter.device()->logicalDpiY() : 72.0);
    const double ascent = fm.ascent() * scale;
    const double descent = fm.descent() * scale;
    const double baseline = top + (boxHeight + ascent - descent) / 2;
    painter.drawText(QPointF(x, baseline), text);
}

// The first page's head: the title over two lines, then the harp line and a blank line.
// Returns the top of the line after it.
double paintHeader(QPainter &painter, const SheetLayout &layout, const PageMetrics &m, double y)
{
    const double contentWidth = m.page.width() - 2 * m.margin;
    painter.setFont(font("DejaVu Sans", m.fontSize * 1.8, painter, true));
    const QRectF titleBox(m.margin, y, contentWidth, 2 * m.lineHeight);
    painter.drawText(titleBox, Qt::AlignHCenter | Qt::AlignVCenter, qs(layout.title));
    y += 2 * m.lineHeight;
    painter.setFont(font("DejaVu Sans", m.fontSize, painter));
    textAt(painter, m.margin, y, m.lineHeight, qs(layout.harpLine));
    return y + 2 * m.lineHeight;
}

// Where a system's columns stand and how large its lines are drawn.
struct SystemFrame {
    double left, cell, lineH, fontSize, spread;
    double x(int column) const { return left + column * cell * spread; }
};

SystemFrame systemFrame(const SheetLayout &layout, int s, const PageMetrics &m)
{
    const SheetSystem &system = layout.systems[static_cast<std::size_t>(s)];
    // A bar too dense for the line is drawn smaller rather than cut off.
    const double lineColumns = (m.page.width() - 2 * m.margin) / m.cellWidth;
    const double k = system.width > lineColumns ? lineColumns / system.width : 1.0;
    // Every system but the song's last is spread across the line, as engravers justify
    // their lines; only the spacing widens, never the letters.
    const bool lastSystem = s + 1 == static_cast<int>(layout.systems.size());
    const double spread = !lastSystem && system.width < lineColumns ? lineColumns / system.width : 1.0;
    return {m.margin, m.cellWidth * k, m.lineHeight * k, m.fontSize * k, spread};
}

// The tab rows of a system from tabTop: the bar lines and the closing line, the rests'
// texts and the notes (playable ones bold and black, the others grey).
void paintTabRows(QPainter &painter, const SheetSystem &system, const SystemFrame &f, double tabTop)
{
    const double tabHeight = system.chordRows * f.lineH;
    painter.setPen(QPen(kInk, 0.8));
    auto barLine = [&](double x) {
        painter.drawLine(QPointF(x, tabTop + f.lineH * 0.1), QPointF(x, tabTop + tabHeight - f.lineH * 0.1));
    };
    for (const SheetBar &bar : system.bars)
        barLine(f.x(bar.column) + f.cell / 2);
    barLine(f.x(system.width - 1) + f.cell / 2);
    painter.setFont(font("DejaVu Sans", f.fontSize * 0.85, painter, false, true));
    painter.setPen(kGrey);
    for (const SheetBar &bar : system.bars)
        if (!bar.restText.empty())
            textAt(painter, f.x(bar.column + 2), tabTop, f.lineH, qs(bar.restText));
    const QFont mono = font("DejaVu Sans Mono", f.fontSize, painter);
    const QFont monoBold = font("DejaVu Sans Mono", f.fontSize, painter, true);
    for (const PlacedText &t : system.notes) {
        painter.setFont(t.playable ? monoBold : mono);
        painter.setPen(t.playable ? kInk : kGrey);
        textAt(painter, f.x(t.column), tabTop + t.row * f.lineH, f.lineH, qs(t.text));
    }
}

// One system from y: the bar numbers, the tab rows and a words line for each verse.
// Returns the top of the line after it.
double paintSystem(QPainter &painter, const SheetLayout &layout, int s, const PageMetrics &m, double y)
{
    const SheetSystem &system = layout.systems[static_cast<std::size_t>(s)];
    const SystemFrame f = systemFrame(layout, s, m);
    painter.setPen(kGrey);
    painter.setFont(font("DejaVu Sans", f.fontSize * 0.75, painter));
    for (const SheetBar &bar : system.bars)
        textAt(painter, f.x(bar.column), y, f.lineH, qs(bar.label));
    y += f.lineH;

    paintTabRows(painter, system, f, y);
    y += system.chordRows * f.lineH;

    if (!system.words.empty()) {
        painter.setPen(kInk);
        painter.setFont(font("DejaVu Sans", f.fontSize * 0.9, painter, false, true));
        for (const PlacedText &t : system.words)
            textAt(painter, f.x(t.column), y + t.row * f.lineH, f.lineH, qs(t.text));
    }
    return y + system.wordRows * f.lineH;
}

// The last page's table of symbols, after a blank line.
void paintLegend(QPainter &painter, const SheetLayout &layout, const PageMetrics &m, double y)
{
    y += m.lineHeight;
    painter.setPen(kInk);
    painter.setFont(font("DejaVu Sans", m.fontSize, painter, true));
    textAt(painter, m.margin, y, m.lineHeight, QStringLiteral("Symbols"));
    y += m.lineHeight;
    painter.setFont(font("DejaVu Sans Mono", m.fontSize * 0.9, painter));
    for (const std::string &line : layout.legend) {
        textAt(painter, m.margin, y, m.lineHeight, qs(line));
        y += m.lineHeight;
    }
}

} // namespace

void paintSheetPage(QPainter &painter, const SheetLayout &layout, int pageIndex,
                    const PageMetrics &m)
{
    if (pageIndex < 0 || pageIndex >= static_cast<int>(layout.pages.size()))
        return;
    const SheetPage &page = layout.pages[static_cast<std::size_t>(pageIndex)];
    double y = m.margin; // top of the next line
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setPen(kInk);

    if (page.header)
        y = paintHeader(painter, layout, m, y);
    for (int s = page.firstSystem; s < page.firstSystem + page.systemCount; ++s) {
        if (s > page.firstSystem)
            y += kSystemGap * m.lineHeight;
        y = paintSystem(painter, layout, s, m, y);
    }
    if (page.legend)
        paintLegend(painter, layout, m, y);

    painter.setPen(kGrey);
    painter.setFont(font("DejaVu Sans", m.fontSize * 0.8, painter));
    const QRectF footer(m.margin, m.page.height() - m.margin - m.lineHeight, m.page.width() - 2 * m.margin,
                        m.lineHeight);
    painter.drawText(footer, Qt::AlignHCenter | Qt::AlignVCenter,
                     QStringLiteral("Page %1 of %2").arg(page.number).arg(layout.pages.size()));
    painter.restore();
}

QByteArray sheetPdf(SheetLayout &layout, const QPageSize &paper, const QString &title)
{
    const PageMetrics m = pageMetrics(paper.size(QPageSize::Point), SheetStyle{}.lineColumns());
    paginate(layout, m.linesPerPage);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageSize(paper);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(1200);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Qorvina"));
        QPainter painter(&writer);
        painter.scale(1200.0 / 72.0, 1200.0 / 72.0);
        for (int p = 0; p < static_cast<int>(layout.pages.size()); ++p) {
            if (p > 0)
                writer.newPage();
            paintSheetPage(painter, layout, p, m);
        }
    }
    return bytes;
}

std::vector<QByteArray> sheetPngs(SheetLayout &layout, const QPageSize &paper, int dpi)
{
    const QSizeF points = paper.size(QPageSize::Point);
    const PageMetrics m = pageMetrics(points, SheetStyle{}.lineColumns());
    paginate(layout, m.linesPerPage);
    const QSize pixels(static_cast<int>(std::lround(points.width() * dpi / 72.0)),
                       static_cast<int>(std::lround(points.height() * dpi / 72.0)));
    std::vector<QByteArray> images;
    for (int p = 0; p < static_cast<int>(layout.pages.size()); ++p) {
        QImage image(pixels, QImage::Format_RGB32);
        image.setDotsPerMeterX(static_cast<int>(std::lround(dpi / 0.0254)));
        image.setDotsPerMeterY(static_cast<int>(std::lround(dpi / 0.0254)));
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.scale(dpi / 72.0, dpi / 72.0);
            paintSheetPage(painter, layout, p, m);
        }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        images.push_back(std::move(bytes));
    }
    return images;
}

} // namespace qorvina::sheet
