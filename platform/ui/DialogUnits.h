// Dialog units: template coordinates that scale with the dialog's font. One horizontal
// unit is a quarter of the font's average character width, one vertical unit an eighth
// of its character height, so a layout keeps its proportions under any font or DPI.
#pragma once

#include <QFont>
#include <QRect>

namespace qorvina::ui {

struct DialogUnits {
    int baseX = 4; ///< average character width in pixels
    int baseY = 8; ///< character height in pixels

    /// The base units of a font: the average width of the 52 Latin letters (rounded to
    /// whole pixels as Windows does) and the line height.
    static DialogUnits forFont(const QFont &font);

    int toPixelsX(int du) const;
    int toPixelsY(int du) const;
    QPoint toPixels(QPoint du) const { return {toPixelsX(du.x()), toPixelsY(du.y())}; }
    QSize toPixels(QSize du) const { return {toPixelsX(du.width()), toPixelsY(du.height())}; }
    /// Left and top are converted as points, width and height as lengths.
    QRect toPixels(const QRect &du) const { return {toPixels(du.topLeft()), toPixels(du.size())}; }
};

/// The font a template names: "Helv", "MS Sans Serif", "MS Shell Dlg" and "System" stand
/// for the desktop's sans-serif font; any other face is asked for by name.
QFont templateFont(const char *face, int pointSize);

/// A font asked for by character height in pixels (Windows' negative heights) and weight
/// (400 normal, 700 bold), for the few controls that set their own font.
QFont pixelFont(const char *face, int pixelHeight, int weight = 400);

} // namespace qorvina::ui
