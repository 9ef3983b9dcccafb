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

void paintSheetPage(QPainter &painter, const SheetLayout &layout, int pageIndex,
                    const PageMetrics &m)
{
    if (pageIndex < 0 || pageIndex >= static_cast<int>(layout.pages.size()))
        return;
    const SheetPage &page = layout.pages[static_cast<std::size_t>(pageIndex)];
    const double left = m.margin;
    const double contentWidth = m.page.width() - 2 * m.margin;
    double y = m.margin;   // top of the next line
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setPen(kInk);

    // Text with its baseline placed in a line box whose top is top.
    auto textAt = [&painter](double x, double top, double boxHeight, const QString &text) {
        const QFontMetricsF fm(painter.font(), painter.device());
        const double scale = 72.0 / (painter.device() ? painter.device()->logicalDpiY() : 72.0);
        const double ascent = fm.ascent() * scale;
        const double descent = fm.descent() * scale;
        const double baseline = top + (boxHeight + ascent - descent) / 2;
        painter.drawText(QPointF(x, baseline), text);
    };

    if (page.header) {
        painter.setFont(font("DejaVu Sans", m.fontSize * 1.8, painter, true));
        const QRectF titleBox(left, y, contentWidth, 2 * m.lineHeight);
        painter.drawText(titleBox, Qt::AlignHCenter | Qt::AlignVCenter, qs(layout.title));
        y += 2 * m.lineHeight;
        painter.setFont(font("DejaVu Sans", m.fontSize, painter));
        textAt(left, y, m.lineHeight, qs(layout.harpLine));
        y += 2 * m.lineHeight;
    }

    for (int s = page.firstSystem; s < page.firstSystem + page.systemCount; ++s) {
        const SheetSystem &system = layout.systems[static_cast<std::size_t>(s)];
        if (s > page.firstSystem)
            y += kSystemGap * m.lineHeight;
        // A bar too dense for the line is drawn smaller rather than cut off.
        const double lineColumns = contentWidth / m.cellWidth;
        const double k = system.width > lineColumns ? lineColumns / system.width : 1.0;
        const double cell = m.cellWidth * k;
        const double lineH = m.lineHeight * k;
        const double fontSize = m.fontSize * k;
        // Every system but the song's last is spread across the line, as engravers justify
        // their lines; only the spacing widens, never the letters.
        const bool lastSystem = s + 1 == static_cast<int>(layout.systems.size());
        const double spread =
            !lastSystem && system.width < lineColumns ? lineColumns / system.width : 1.0;
        auto columnX = [&](int column) { return left + column * cell * spread; };

        painter.setPen(kGrey);
        painter.setFont(font("DejaVu Sans", fontSize * 0.75, painter));
        for (const SheetBar &bar : system.bars)
            textAt(columnX(bar.column), y, lineH, qs(bar.label));
        y += lineH;

        const double tabTop = y;
        const double tabHeight = system.chordRows * lineH;
        painter.setPen(QPen(kInk, 0.8));
        for (const SheetBar &bar : system.bars) {
            const double x = columnX(bar.column) + cell / 2;
            painter.drawLine(QPointF(x, tabTop + lineH * 0.1),
                             QPointF(x, tabTop + tabHeight - lineH * 0.1));
        }
        const double endX = columnX(system.width - 1) + cell / 2;
        painter.drawLine(QPointF(endX, tabTop + lineH * 0.1),
                         QPointF(endX, tabTop + tabHeight - lineH * 0.1));
        painter.setFont(font("DejaVu Sans", fontSize * 0.85, painter, false, true));
        painter.setPen(kGrey);
        for (const SheetBar &bar : system.bars)
            if (!bar.restText.empty())
                textAt(columnX(bar.column + 2), tabTop, lineH, qs(bar.restText));
        const QFont mono = font("DejaVu Sans Mono", fontSize, painter);
        const QFont monoBold = font("DejaVu Sans Mono", fontSize, painter, true);
        for (const PlacedText &t : system.notes) {
            painter.setFont(t.playable ? monoBold : mono);
            painter.setPen(t.playable ? kInk : kGrey);
            textAt(columnX(t.column), tabTop + t.row * lineH, lineH, qs(t.text));
        }
        y += tabHeight;

        if (!system.words.empty()) {
            painter.setPen(kInk);
            painter.setFont(font("DejaVu Sans", fontSize * 0.9, painter, false, true));
            for (const PlacedText &t : system.words)
                textAt(columnX(t.column), y, lineH, qs(t.text));
            y += lineH;
        }
    }

    if (page.legend) {
        y += m.lineHeight;
        painter.setPen(kInk);
        painter.setFont(font("DejaVu Sans", m.fontSize, painter, true));
        textAt(left, y, m.lineHeight, QStringLiteral("Symbols"));
        y += m.lineHeight;
        painter.setFont(font("DejaVu Sans Mono", m.fontSize * 0.9, painter));
        for (const std::string &line : layout.legend) {
            textAt(left, y, m.lineHeight, qs(line));
            y += m.lineHeight;
        }
    }

    painter.setPen(kGrey);
    painter.setFont(font("DejaVu Sans", m.fontSize * 0.8, painter));
    const QRectF footer(left, m.page.height() - m.margin - m.lineHeight, contentWidth,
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
