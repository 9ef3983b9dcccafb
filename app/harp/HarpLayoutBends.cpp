// The Harp Layout dialog's bend rows laid out from the chosen tuning: each bend in the column
// of its hole and the row of its reed and depth, the dialog grown by the rows a tuning needs.
// Apart from the hole buttons' contents (HarpLayoutHoles.cpp): this is only geometry.
#include "HarpLayoutParts.h"

#include "HarpLayoutDlg.h"

#include <QAbstractButton>
#include <QPointer>
#include <QPushButton>

#include <algorithm>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace qorvina::harp::layoutparts {
namespace {

// Marks a bend button the dialog's template has no place for, made for the tunings that bend
// such a hole; it shows only while the chosen tuning has that bend.
constexpr char kSpareBendProperty[] = "qorvinaSpareBend";

// The techniques of the bend buttons: the higher reed's bends, then the valve bend of the
// lower one.
constexpr int bendTechniques[] = {Bend1, Bend2, Bend3, ValveBend};

// A bend button's place in the grid: above the blow row for a bend of the blow reed, below
// the draw row for one of the draw reed, the deeper the farther from the row.
struct BendSlot {
    bool below = false;
    int depth = 1; // 1-3
    bool operator==(const BendSlot &) const = default;
};

BendSlot bendSlot(int tuning, int hole, int technique)
{
    const bool drawHigher = drawIsHigher(tuning, hole);
    if (technique == ValveBend) // the lower reed's own bend
        return {!drawHigher, 1};
    return {drawHigher, technique - Bend1 + 1};
}

// A few pixels of air between a bend button and any other control.
constexpr int kGap = 2;

bool collides(const QRect &bend, const QRect &control)
{
    return bend.adjusted(-kGap, -kGap, kGap, kGap).intersects(control);
}

// Where the dialog's template put its controls, from which every tuning's grid is laid out:
// the standard harp's is the template's own. The rows of the bends run on at the template's
// step where the template has no button (a third row above the blow row).
struct TemplateGrid {
    QSize dialog;
    std::vector<std::pair<QPointer<QWidget>, QRect>> top, grid, bottom;
    int columnX[kHoleCount] = {};
    int rowY[2][3] = {}; // [below][depth - 1]
    QSize bend;
};

TemplateGrid &templateGrid()
{
    static TemplateGrid g;
    return g;
}

// The y of each bend row on one side, from the template's buttons in that row, or a row's
// step on from the nearest (the template has bends one deep on both sides).
void measureBendRows(TemplateGrid &g, bool below)
{
    std::optional<int> ys[3];
    for (int r = 0; r < 3; ++r)
        for (int hole = 0; hole < kHoleCount && !ys[r]; ++hole)
            if (bendIds[r][hole] && bendSlot(Richter, hole, Bend1 + r).below == below)
                if (QAbstractButton *w = bendButtons[r][hole].button())
                    ys[r] = w->y();
    if (!ys[0])
        ys[0] = below ? drawButtons[0].button()->geometry().bottom() + 1 + kGap
                      : blowButtons[0].button()->y() - kGap - g.bend.height();
    for (int r = 1; r < 3; ++r)
        if (!ys[r])
            ys[r] = *ys[r - 1] + (r >= 2 ? *ys[r - 1] - *ys[r - 2] : (below ? 1 : -1) * g.bend.height());
    for (int r = 0; r < 3; ++r)
        g.rowY[below][r] = *ys[r];
}

} // namespace

// Records the template's places: the controls over the hole frame stay where they are, the
// frame with the blow and draw rows moves with the grid, and the controls under it follow.
void recordTemplateGrid(QWidget *dlg, QWidget *frame)
{
    TemplateGrid &g = templateGrid();
    g = TemplateGrid();
    g.dialog = dlg->size();
    g.bend = bendButtons[0][0].button()->size();
    for (int hole = 0; hole < kHoleCount; ++hole)
        g.columnX[hole] = blowButtons[hole].button()->x();
    measureBendRows(g, false);
    measureBendRows(g, true);
    std::set<QWidget *> bends; // laid out by tuning
    for (int hole = 0; hole < kHoleCount; ++hole) {
        for (const ui::CSimButton(&row)[kHoleCount] : bendButtons)
            bends.insert(row[hole].button());
        bends.insert(valveButtons[hole].button());
    }
    for (QWidget *w : dlg->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (bends.count(w) || w->isWindow())
            continue;
        const bool inGrid = w == frame || w->property(kHoleNumberProperty).toInt() > 0;
        auto &group = inGrid ? g.grid : w->y() < frame->y() ? g.top : g.bottom;
        group.emplace_back(w, w->geometry());
    }
}

// Gives every hole a button for each bend the template has none for (the valve bends, the
// draw bends of holes 7-10, the blow bends of holes 1-6), hidden until a tuning has it.
void addSpareBendButtons(QObject *numbers)
{
    QAbstractButton *model = bendButtons[0][0].button();
    if (!model)
        return;
    for (int technique : bendTechniques)
        for (int hole = 0; hole < kHoleCount; ++hole) {
            ui::CSimButton &cell = technique == ValveBend ? valveButtons[hole] : bendButtons[technique - Bend1][hole];
            if (cell)
                continue;
            auto *b = new QPushButton(model->parentWidget());
            b->setFont(model->font());
            b->setFocusPolicy(model->focusPolicy());
            b->resize(model->size());
            b->setProperty(kSpareBendProperty, true);
            b->setProperty(kHoleNumberProperty, hole + 1);
            b->installEventFilter(numbers);
            b->hide();
            cell = ui::CSimButton(b);
        }
}

namespace {

// The bend rectangles a tuning needs, as they would stand with the grid where the template
// has it.
std::vector<QRect> neededBends(int tuning)
{
    const TemplateGrid &g = templateGrid();
    std::vector<QRect> rects;
    for (int hole = 0; hole < kHoleCount; ++hole)
        for (int technique : bendTechniques)
            if (hasTechnique(tuning, hole, technique)) {
                const BendSlot s = bendSlot(tuning, hole, technique);
                rects.emplace_back(QPoint(g.columnX[hole], g.rowY[s.below][s.depth - 1]), g.bend);
            }
    return rects;
}

// How far the grid moves down (clear of the controls over it and of the dialog's top edge)
// and how far the controls under it move further (clear of its bends): 0 and 0 for every
// tuning the template has room for, the standard harp first.
std::pair<int, int> gridShifts(const std::vector<QRect> &bends)
{
    const TemplateGrid &g = templateGrid();
    int down = 0, under = 0;
    for (bool moved = true; moved;) {
        moved = false;
        for (const QRect &b : bends) {
            const QRect r = b.translated(0, down);
            int need = r.top() < kGap ? kGap - b.top() : down;
            for (const auto &[w, c] : g.top)
                if (w && collides(r, c))
                    need = std::max(need, c.bottom() + 1 + kGap - b.top());
            for (const auto &[w, c] : g.bottom)
                if (w && collides(r, c.translated(0, down + under)))
                    under = std::max(under, r.bottom() + 1 + kGap - c.top() - down), moved = true;
            if (need > down)
                down = need, moved = true;
        }
    }
    return {down, under};
}

// Puts one bend button in its slot: shown where the tuning has that bend, and a template
// button also blank and greyed in its own place when the tuning lacks it there.
void placeBendButton(int tuning, int hole, int technique, int down, const std::vector<QRect> &others)
{
    const TemplateGrid &g = templateGrid();
    const ui::CSimButton &b = technique == ValveBend ? valveButtons[hole] : bendButtons[technique - Bend1][hole];
    QAbstractButton *w = b.button();
    if (!w)
        return;
    const BendSlot s = bendSlot(tuning, hole, technique);
    w->setGeometry(QRect(QPoint(g.columnX[hole], g.rowY[s.below][s.depth - 1] + down), g.bend));
    bool shown = hasTechnique(tuning, hole, technique);
    if (!shown && !w->property(kSpareBendProperty).toBool() && s == bendSlot(Richter, hole, technique))
        shown = std::none_of(others.begin(), others.end(), [w](const QRect &c) { return collides(w->geometry(), c); });
    w->setVisible(shown);
}

} // namespace

// Lays the bend rows out for the tuning: each bend in the row of its reed and depth, the
// grid and the controls under it moved down as far as the bends need, the dialog as tall.
void layOutBends(int tuning)
{
    const TemplateGrid &g = templateGrid();
    if (g.dialog.isEmpty())
        return;
    const auto [down, under] = gridShifts(neededBends(tuning));
    std::vector<QRect> others;
    for (const auto &[w, c] : g.top)
        if (w)
            others.push_back(c);
    for (const auto &[w, c] : g.grid)
        if (w)
            w->move(c.topLeft() + QPoint(0, down));
    for (const auto &[w, c] : g.bottom)
        if (w) {
            w->move(c.topLeft() + QPoint(0, down + under));
            others.push_back(w->geometry());
        }
    for (int hole = 0; hole < kHoleCount; ++hole)
        for (int technique : bendTechniques)
            placeBendButton(tuning, hole, technique, down, others);
    if (QWidget *dlg = bendButtons[0][0].button()->parentWidget())
        dlg->setFixedSize(g.dialog + QSize(0, down + under));
}

} // namespace qorvina::harp::layoutparts
