#include "DialogUnits.h"

#include <QFontMetrics>
#include <gtest/gtest.h>

using qorvina::ui::DialogUnits;

// Horizontal units are quarters of the average character width and vertical ones
// eighths of the height, rounded half away from zero like the Windows mapping.
TEST(DialogUnits, ConvertsByTheFontsBaseUnits)
{
    struct Case {
        int baseX, baseY, du, px, py;
    } cases[] = {
        {4, 8, 10, 10, 10},  // the identity base
        {6, 13, 4, 6, 7},    // 4*13/8 = 6.5 rounds up
        {6, 13, 8, 12, 13},
        {6, 13, 337, 506, 548}, // 505.5 rounds up, 547.625 rounds up
        {7, 15, 1, 2, 2},    // 1.75 and 1.875
        {7, 15, 0, 0, 0},
        {5, 11, -3, -4, -4}, // away from zero: -3.75 and -4.125
    };
    for (const Case &c : cases) {
        const DialogUnits u{c.baseX, c.baseY};
        EXPECT_EQ(u.toPixelsX(c.du), c.px) << c.baseX << "/" << c.du;
        EXPECT_EQ(u.toPixelsY(c.du), c.py) << c.baseY << "/" << c.du;
    }
    const DialogUnits u{6, 13};
    EXPECT_EQ(u.toPixels(QRect(58, 2, 58, 14)), QRect(87, 3, 87, 23));
}

TEST(DialogUnits, BaseUnitsComeFromTheFontsMetrics)
{
    const QFont font = qorvina::ui::templateFont("Helv", 8);
    const QFontMetrics fm(font);
    const DialogUnits u = DialogUnits::forFont(font);
    const int w52 = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    EXPECT_EQ(u.baseX, (w52 / 26 + 1) / 2);
    EXPECT_EQ(u.baseY, fm.height());

    // A bigger font gives bigger units, so a template grows with its font.
    const DialogUnits big = DialogUnits::forFont(qorvina::ui::templateFont("Helv", 16));
    EXPECT_GT(big.baseX, u.baseX);
    EXPECT_GT(big.baseY, u.baseY);
}

TEST(DialogUnits, HelvIsTheDesktopsSansSerifAtThePointSize)
{
    const QFont helv = qorvina::ui::templateFont("Helv", 8);
    EXPECT_EQ(helv.pointSize(), 8);
    EXPECT_EQ(helv.styleHint(), QFont::SansSerif);
    EXPECT_EQ(qorvina::ui::templateFont("MS Sans Serif", 8).family(), helv.family());

    const QFont hint = qorvina::ui::pixelFont("Helv", -11, 400);
    EXPECT_EQ(hint.pixelSize(), 11);
    EXPECT_EQ(hint.weight(), QFont::Normal);
    EXPECT_EQ(qorvina::ui::pixelFont("Helv", 11, 700).weight(), QFont::Bold);
}
