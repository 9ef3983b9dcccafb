/*
 * Converts template coordinates and font names into pixels and QFonts. forFont measures a font
 * into base units, and the toPixels functions scale by them through mulDiv. Both font makers start
 * from baseFont, which replaces the old system face names by the desktop's general font.
 */
#include "DialogUnits.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QString>
#include <algorithm>
#include <cstdlib>

namespace qorvina::ui {
namespace {

// a × b / c rounded half away from zero, as the Windows MulDiv that maps dialog units.
int mulDiv(int a, int b, int c)
{
    const long long p = static_cast<long long>(a) * b;
    // Works on the magnitude and puts the sign back afterwards; c must be positive. With a base of
    // 7, 50 horizontal units give p = 350, then (700 + 4) / 8 = 88 for 87.5.
    const long long q = (std::llabs(p) * 2 + c) / (2LL * c);
    return static_cast<int>(p < 0 ? -q : q);
}

bool isSystemSansFace(const char *face)
{
    if (!face || !*face)
        return true;
    const QString f = QString::fromLatin1(face);
    for (const char *alias : {"Helv", "MS Sans Serif", "MS Shell Dlg", "System"})
        if (f.compare(QLatin1String(alias), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QFont baseFont(const char *face)
{
    if (isSystemSansFace(face)) {
        QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        f.setStyleHint(QFont::SansSerif);
        return f;
    }
    QFont f(QString::fromLatin1(face));
    f.setStyleHint(QFont::SansSerif);
    return f;
}

} // namespace

DialogUnits DialogUnits::forFont(const QFont &font)
{
    const QFontMetrics fm(font);
    const int width52 =
        fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    DialogUnits u;
    // Dividing by 26 gives twice the average, so adding 1 and halving rounds it: a width of 338
    // gives 13, then 7.
    u.baseX = std::max(1, (width52 / 26 + 1) / 2);
    u.baseY = std::max(1, fm.height());
    return u;
}

int DialogUnits::toPixelsX(int du) const { return mulDiv(du, baseX, 4); }
int DialogUnits::toPixelsY(int du) const { return mulDiv(du, baseY, 8); }

QFont templateFont(const char *face, int pointSize)
{
    QFont f = baseFont(face);
    if (pointSize > 0)
        f.setPointSize(pointSize);
    return f;
}

QFont pixelFont(const char *face, int pixelHeight, int weight)
{
    QFont f = baseFont(face);
    // The sign is dropped, so -13 and 13 both ask for 13 pixels; 0 keeps the base font's own size.
    if (pixelHeight != 0)
        f.setPixelSize(std::abs(pixelHeight));
    // Windows weights run 100..900 like CSS, which is what QFont::Weight uses too.
    f.setWeight(static_cast<QFont::Weight>(std::clamp(weight <= 0 ? 400 : weight, 100, 900)));
    return f;
}

} // namespace qorvina::ui
