// The Harp Layout dialog's hole buttons: a button for every note a tuning plays, its bends in
// the rows of their reeds, and the holes pressed in the technique's colour while a note sounds.
#include "HarpDialogsFixture.h"

namespace qorvina::harp {
namespace {
using namespace harpdialogstest;

// In every tuning, shipped or a player's own: every note of the tab table but the overblows
// and overdraws presses exactly one button, the bends the template has no place for
// (Country's 5 draw bend, the draw bends of holes 7-10, valve bends) on buttons of their own
// shown only while the tuning has them.
TEST_F(HarpDialogs, EveryNoteTheHarpPlaysUnderOverblowsHasAButton)
{
    const OwnTunings own;
    Cwm_HarpLayoutDlg *dlg = openLayout();
    auto pressed = [dlg] {
        int n = pressedCount(*dlg);
        for (QAbstractButton *b : dlg->findChildren<QAbstractButton *>())
            n += b->property("qorvinaSpareBend").toBool() && b->isDown();
        return n;
    };
    auto spareShown = [dlg] {
        std::vector<std::string> shown;
        for (QAbstractButton *b : dlg->findChildren<QAbstractButton *>())
            if (b->property("qorvinaSpareBend").toBool() && b->isVisibleTo(dlg))
                shown.push_back(std::to_string(b->property(kHoleNumberProperty).toInt()) + " " + b->text().toStdString());
        return shown;
    };
    ASSERT_EQ(tuningCount(), int(shippedTunings().size()) + 2);
    for (int tuning = 0; tuning < tuningCount(); ++tuning) {
        SCOPED_TRACE(tuningAt(tuning).name);
        chooseHarp(5, 5, tuning);
        if (tuning == Richter) {
            EXPECT_TRUE(spareShown().empty()) << "the standard harp's layout as it always was";
        }
        if (tuning == Country) {
            EXPECT_EQ(spareShown(), std::vector<std::string>{"5 F"});
        }
        for (int key = 0; key < kKeyCount; ++key) {
            harpKey = static_cast<int16_t>(key);
            buildTabTable();
            for (const TabEntry &e : tabTable) {
                if (e.technique == Over || !e.tabText[0])
                    continue;
                highlightHole(e.holeIndex, e.technique, e.tabText, true);
                EXPECT_EQ(pressed(), 1) << "key " << key << " tab " << e.tabText;
                const QAbstractButton *b = pressedButton(*dlg);
                EXPECT_TRUE(b && b->isVisibleTo(dlg) && b->text() == e.tabText) << "key " << key << " tab " << e.tabText;
                releaseAllHighlights();
                EXPECT_EQ(pressed(), 0);
            }
        }
    }
    chooseHarp(5, 5, Richter);
    EXPECT_TRUE(spareShown().empty());
}

// In every tuning each bend's button stands in its hole's column in the row of its reed:
// a blow bend above the blow row, a draw bend below the draw row, each half step deeper one
// row farther out; no two controls overlap and none leaves the dialog, which grows for the
// rows a tuning needs and is the template's own again for the standard harp.
TEST_F(HarpDialogs, EveryBendSitsInTheRowOfItsReedAndNothingOverlaps)
{
    const OwnTunings own;
    Cwm_HarpLayoutDlg *dlg = openLayout();
    const QWidget *frame = dlg->control(harplayout::HoleFrame).widget();
    auto shownControls = [&] {
        std::vector<const QWidget *> shown;
        for (const QWidget *w : dlg->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (w != frame && !w->isWindow() && w->isVisibleTo(dlg))
                shown.push_back(w);
        return shown;
    };
    auto geometryOf = [dlg](int hole, int technique) {
        highlightHole(hole, technique, "x", true);
        const QAbstractButton *b = pressedButton(*dlg);
        const QRect r = b ? b->geometry() : QRect();
        releaseAllHighlights();
        return r;
    };
    int tallest = 0;
    for (int tuning = 0; tuning < tuningCount(); ++tuning) {
        SCOPED_TRACE(tuningAt(tuning).name);
        chooseHarp(5, 5, tuning);
        tallest = std::max(tallest, dlg->height());
        const std::vector<const QWidget *> shown = shownControls();
        for (std::size_t i = 0; i < shown.size(); ++i) {
            EXPECT_TRUE(dlg->rect().contains(shown[i]->geometry())) << shown[i]->objectName().toStdString();
            for (std::size_t j = i + 1; j < shown.size(); ++j)
                EXPECT_FALSE(shown[i]->geometry().intersects(shown[j]->geometry()))
                    << shown[i]->objectName().toStdString() << " " << shown[i]->property(kHoleNumberProperty).toInt()
                    << " over " << shown[j]->objectName().toStdString() << " "
                    << shown[j]->property(kHoleNumberProperty).toInt();
        }
        for (int hole = 0; hole < kHoleCount; ++hole) {
            const QRect blow = geometryOf(hole, Blow), draw = geometryOf(hole, Draw);
            for (int technique : {Bend1, Bend2, Bend3, ValveBend}) {
                if (!hasTechnique(tuning, hole, technique))
                    continue;
                const std::string tab = tabTextIn(tuning, hole, technique, TabNotation::Signs, OverMarks::O);
                SCOPED_TRACE(tab);
                const QRect r = geometryOf(hole, technique);
                // The row it hangs from: the reed's own row, or the bend a half step shallower.
                const bool fromReed = technique == Bend1 || technique == ValveBend;
                const QRect inner = tab[0] == '+' ? (fromReed ? blow : geometryOf(hole, technique - 1))
                                                  : (fromReed ? draw : geometryOf(hole, technique - 1));
                EXPECT_EQ(r.x(), blow.x());
                if (tab[0] == '+')
                    EXPECT_LT(r.bottom(), inner.top());
                else
                    EXPECT_GT(r.top(), inner.bottom());
            }
        }
    }
    EXPECT_GT(tallest, dlg->height()) << "some tuning needs more rows than the standard harp";

    // Back on the standard harp every control stands where the template puts it.
    chooseHarp(5, 5, Richter);
    const ui::DialogTemplate *t = res::dialogTemplate("HARPLAYOUT");
    ASSERT_NE(t, nullptr);
    const ui::DialogUnits units = dlg->dialogUnits();
    EXPECT_EQ(dlg->size(), units.toPixels(QSize(t->cx, t->cy)));
    for (const ui::ControlTemplate &c : t->controls) {
        const QRect want = units.toPixels(QRect(c.x, c.y, c.cx, c.cy));
        const QRect got = dlg->control(c.id).widget()->geometry();
        EXPECT_EQ(got.topLeft(), want.topLeft()) << c.id;
        EXPECT_EQ(got.width(), want.width()) << c.id;
    }
}

TEST_F(HarpDialogs, HighlightsPressAndReleaseTheHoleOfTheTechnique)
{
    Cwm_HarpLayoutDlg *dlg = openLayout();
    highlightHole(3, Blow, "+4", true);
    highlightHole(9, Bend2, "+10''", true);
    highlightHole(7, Draw, "8", true);
    EXPECT_EQ(text(*dlg, harplayout::Blow[3]), "+4");
    EXPECT_EQ(text(*dlg, harplayout::Bend[1][9]), "+10''");
    EXPECT_EQ(pressedCount(*dlg), 3);

    highlightHole(3, Blow, "+4", false);
    EXPECT_EQ(text(*dlg, harplayout::Blow[3]), "C");
    EXPECT_EQ(state(*dlg, harplayout::Blow[3]) & ui::BST_PUSHED, 0);

    // An overblow has no button; holes outside the harp and missing bends are ignored.
    const auto before = labels(*dlg);
    highlightHole(5, Over, "6o", true);
    highlightHole(10, Blow, "+11", true);
    highlightHole(-1, Draw, "0", true);
    highlightHole(4, Bend1, "5'", true);
    EXPECT_EQ(labels(*dlg), before);
    EXPECT_EQ(pressedCount(*dlg), 2);

    releaseAllHighlights();
    EXPECT_EQ(pressedCount(*dlg), 0);
    EXPECT_EQ(text(*dlg, harplayout::Bend[1][9]), "Bb");
    EXPECT_EQ(text(*dlg, harplayout::Draw[7]), "D");
}

// A pressed hole shows in the view's colour of its technique, which reads from a music stand;
// released, the button has the dialog's colours again. Every hole button draws its number.
TEST_F(HarpDialogs, PressedHolesShowTheTechniquesColourAndEveryButtonItsNumber)
{
    Cwm_HarpLayoutDlg *dlg = openLayout();
    auto button = [dlg](int id) { return dlg->holeButton(id).button(); };
    const QColor released = button(harplayout::Blow[3])->palette().color(QPalette::Button);
    highlightHole(3, Blow, "+4", true);
    highlightHole(2, Bend2, "3''", true);
    highlightHole(7, Draw, "8", true);
    EXPECT_EQ(button(harplayout::Blow[3])->palette().color(QPalette::Button), QColor(0, 255, 0));
    EXPECT_EQ(button(harplayout::Draw[7])->palette().color(QPalette::Button), QColor(0, 255, 0));
    EXPECT_EQ(button(harplayout::Bend[1][2])->palette().color(QPalette::Button), QColor(255, 255, 0));
    EXPECT_EQ(button(harplayout::Blow[3])->palette().color(QPalette::ButtonText), QColor(Qt::black));
    EXPECT_NE(released, QColor(0, 255, 0));
    // The pressed button's pixels are green indeed, not the style's grey.
    const QImage pressed = button(harplayout::Blow[3])->grab().toImage();
    const QColor middle = pressed.pixelColor(pressed.width() / 2, pressed.height() - 4);
    EXPECT_GT(middle.green(), 150);
    EXPECT_LT(middle.red(), 100);

    highlightHole(3, Blow, "+4", false);
    EXPECT_EQ(button(harplayout::Blow[3])->palette().color(QPalette::Button), released);
    releaseAllHighlights();
    EXPECT_EQ(button(harplayout::Bend[1][2])->palette().color(QPalette::Button), released);
    EXPECT_EQ(button(harplayout::Draw[7])->palette().color(QPalette::Button), released);
    // A key change releases in the same way.
    highlightHole(0, Draw, "1", true);
    clickButton(dlg, harplayout::Next5th);
    EXPECT_EQ(button(harplayout::Draw[0])->palette().color(QPalette::Button), released);

    // The hole numbers, and that the number is drawn: the corner where it stands changes
    // when the number is taken away.
    for (int hole = 0; hole < kHoleCount; ++hole) {
        EXPECT_EQ(blowButtons[hole].button()->property(kHoleNumberProperty).toInt(), hole + 1);
        EXPECT_EQ(drawButtons[hole].button()->property(kHoleNumberProperty).toInt(), hole + 1);
    }
    EXPECT_EQ(button(harplayout::Bend[1][9])->property(kHoleNumberProperty).toInt(), 10);
    EXPECT_EQ(button(harplayout::Bend[2][2])->property(kHoleNumberProperty).toInt(), 3);
    QAbstractButton *ten = button(harplayout::Blow[9]);
    const QImage with = ten->grab().toImage();
    ten->setProperty(kHoleNumberProperty, 0);
    const QImage without = ten->grab().toImage();
    ten->setProperty(kHoleNumberProperty, 10);
    EXPECT_NE(with.copy(0, 0, with.width() / 3, with.height() / 2),
              without.copy(0, 0, without.width() / 3, without.height() / 2));
    EXPECT_EQ(dlg->holeButton(harplayout::Blow[9]).text(), "G") << "the text stays the pitch name (G harp)";
}

} // namespace
} // namespace qorvina::harp
