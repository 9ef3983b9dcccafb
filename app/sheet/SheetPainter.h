// The sheet on paper: page metrics for a paper size and the painting of one page with
// QPainter, shared by the PDF writer, the page images and the printer. The painter works in
// points from the page's top-left corner; a character cell of the layout becomes a fixed
// width so that the monospaced tab stands exactly where the layout put it.
#pragma once

#include "SheetLayout.h"

#include <QByteArray>
#include <QPageSize>
#include <QSizeF>

#include <vector>

class QPainter;

namespace qorvina::sheet {

/// Where things go on one paper size, in points.
struct PageMetrics {
    QSizeF page;             ///< the paper
    double margin = 0;       ///< on all four sides
    double cellWidth = 0;    ///< one column of the layout
    double fontSize = 0;     ///< the tab's monospaced font, in points
    double lineHeight = 0;   ///< one line of the layout
    int linesPerPage = 0;    ///< lines between the top margin and the footer
};

/// A4, or Letter where the locale measures in inches (the United States).
QPageSize defaultPageSize();

/// Metrics for a paper of size points wide and high, for layouts of lineColumns columns.
PageMetrics pageMetrics(QSizeF points, int lineColumns);

/// Paints page index of a paginated layout. The painter's coordinates are points from the
/// page's top-left corner (the caller scales from device pixels).
void paintSheetPage(QPainter &painter, const SheetLayout &layout, int pageIndex,
                    const PageMetrics &metrics);

/// The paginated sheet as a PDF document (vector text, fonts embedded).
QByteArray sheetPdf(SheetLayout &layout, const QPageSize &paper, const QString &title);

/// The paginated sheet as one PNG image per page at dpi dots per inch.
std::vector<QByteArray> sheetPngs(SheetLayout &layout, const QPageSize &paper, int dpi = 150);

} // namespace qorvina::sheet
