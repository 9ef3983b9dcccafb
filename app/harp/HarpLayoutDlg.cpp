#include "HarpLayoutDlg.h"
#include "HarpFinder.h"
#include "Notify.h"
#include "NoteStrip.h"

#include "HoleUsage.h"
#include "TabLayout.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <set>
#include <vector>
#include <optional>
#include <cstdio>
#include <utility>

namespace qorvina::harp {

int16_t harpLayoutOpen = 0;
ui::CSimButton blowButtons[kHoleCount];
ui::CSimButton drawButtons[kHoleCount];
ui::CSimButton bendButtons[3][kHoleCount];
ui::CSimButton valveButtons[kHoleCount];

namespace {

QPointer<Cwm_HarpLayoutDlg> theHarpLayoutDlg;

HarpLayoutCallbacks &callbacks()
{
    static HarpLayoutCallbacks c;
    return c;
}

// Button numbers by hole index; 0 where the harp has no such note.
constexpr const int (&blowIds)[kHoleCount] = harplayout::Blow;
constexpr const int (&drawIds)[kHoleCount] = harplayout::Draw;
constexpr const int (&bendIds)[3][kHoleCount] = harplayout::Bend;

// The row of buttons for a technique code 0-4.
ui::CSimButton *buttonRow(int technique)
{
    switch (technique) {
    case Draw: return drawButtons;
    case Blow: return blowButtons;
    case Bend1: return bendButtons[0];
    case Bend2: return bendButtons[1];
    case Bend3: return bendButtons[2];
    case ValveBend: return valveButtons;
    default: return nullptr;
    }
}

// The techniques in the order their buttons are walked: blow, draw, then the bends.
constexpr int buttonTechniques[] = {Blow, Draw, Bend1, Bend2, Bend3, ValveBend};

QString pitchName(int hole, int technique)
{
    return QString::fromLatin1(holeNoteName(harpKey, hole, technique));
}

// Pressed (on) in the technique's colour, which reads from a music stand where the style's
// slightly darker grey does not; released, the dialog's own colours again.
void showPressed(const ui::CSimButton &b, int technique, bool on)
{
    b.setState(on);
    QAbstractButton *w = b.button();
    if (!w)
        return;
    if (on) {
        QPalette p = w->palette();
        p.setColor(QPalette::Button, pressedHoleColour(technique));
        p.setColor(QPalette::ButtonText, Qt::black);
        w->setPalette(p);
    } else {
        w->setPalette(QPalette()); // nothing set: the dialog's palette again
    }
}

// Typing in the key list: the letters typed so far name a key of the table or one of the
// names harps are also sold under (Db, Gb, A#, D#, G#), which is then chosen as a pick in the
// list would choose it. Letters that start no name begin a new name.
class KeyTyping final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *combo = qobject_cast<QComboBox *>(watched);
        if (!combo || event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        if (text.isEmpty() || !text.at(0).isPrint() || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        typed_ = startsAName(typed_ + text) ? typed_ + text : text;
        const int index = harpKeyIndex(typed_.toStdString());
        if (index >= 0 && index < combo->count()) {
            combo->setCurrentIndex(index);
            emit combo->activated(index);
        }
        return true;
    }

private:
    static bool startsAName(const QString &typed)
    {
        auto starts = [&typed](const char *name) {
            return QString::fromLatin1(name).startsWith(typed, Qt::CaseInsensitive);
        };
        for (const HarpKey &key : harpKeyTable)
            if (starts(key.name))
                return true;
        for (const char *alias : {"Db", "Gb", "A#", "D#", "G#"})
            if (starts(alias))
                return true;
        return false;
    }
    QString typed_;
};

// Draws a hole button's number small in its upper left corner, over what the button drew.
class HoleNumberPainter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *button = qobject_cast<QAbstractButton *>(watched);
        if (!button || event->type() != QEvent::Paint)
            return false;
        const int hole = button->property(kHoleNumberProperty).toInt();
        if (hole <= 0)
            return false;
        static_cast<QObject *>(button)->event(event); // the button itself first
        QPainter painter(button);
        QFont small = button->font();
        if (small.pointSizeF() > 0)
            small.setPointSizeF(std::max(5.0, small.pointSizeF() * 0.7));
        else if (small.pixelSize() > 0)
            small.setPixelSize(std::max(7, small.pixelSize() * 7 / 10));
        painter.setFont(small);
        painter.setPen(button->palette().color(QPalette::ButtonText));
        painter.drawText(button->rect().adjusted(3, 1, -2, -1), Qt::AlignLeft | Qt::AlignTop,
                         QString::number(hole));
        return true;
    }
};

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

void refreshHarpCaption()
{
    if (callbacks().refreshHarpCaption)
        callbacks().refreshHarpCaption();
    else
        recountStatistics(); // the caption refresh recounts; without it the counts still follow
}

void clearNoteDisplay()
{
    if (callbacks().clearNoteDisplay)
        callbacks().clearNoteDisplay();
}

} // namespace

Cwm_HarpLayoutDlg *showHarpLayout(QWidget *parent)
{
    if (theHarpLayoutDlg && theHarpLayoutDlg->isWindowValid()) {
        theHarpLayoutDlg->show();
        theHarpLayoutDlg->raise();
        theHarpLayoutDlg->activateWindow();
        return theHarpLayoutDlg;
    }
    auto *dlg = new Cwm_HarpLayoutDlg(parent);
    if (!dlg->create()) { // the kit has shown its "Cannot create dialog box" error
        delete dlg;
        return nullptr;
    }
    theHarpLayoutDlg = dlg;
    // Beside the main window rather than over the tablature, while that window has its own
    // size; a maximised one leaves no room, and the dialog keeps its usual place.
    if (QWidget *main = parent ? parent->window() : nullptr;
        main && main->isVisible() && !main->isMaximized() && !main->isFullScreen()) {
        const QScreen *screen = main->screen() ? main->screen() : QGuiApplication::primaryScreen();
        // Not yet shown, the dialog has no frame: count the main window's.
        const QSize frame = main->frameGeometry().size() - main->size();
        if (screen)
            if (const auto at = placeBeside(main->frameGeometry(), dlg->size() + frame,
                                            screen->availableGeometry()))
                dlg->move(*at);
    }
    dlg->show();
    return dlg;
}

Cwm_HarpLayoutDlg *harpLayoutDialog()
{
    return theHarpLayoutDlg && theHarpLayoutDlg->isWindowValid() ? theHarpLayoutDlg.data() : nullptr;
}

void refreshHoleButtons()
{
    buildTabTable();
    if (!harpLayoutOpen)
        return;
    if (Cwm_HarpLayoutDlg *dlg = harpLayoutDialog())
        dlg->showPosition(); // a new song may come with its settings
    for (int hole = 0; hole < kHoleCount; ++hole)
        for (int technique : buttonTechniques) {
            const ui::CSimButton &b = buttonRow(technique)[hole];
            if (!b)
                continue;
            // The standard harp has every bend it has a button for; another tuning may not.
            const bool exists = hasTechnique(harpTuning, hole, technique);
            b.setText(exists ? pitchName(hole, technique) : QString());
            b.enable(exists);
            showPressed(b, technique, false);
        }
    layOutBends(harpTuning);
}

void refreshHarpLayoutPosition()
{
    if (Cwm_HarpLayoutDlg *dlg = harpLayoutDialog(); dlg && harpLayoutOpen)
        dlg->showPosition();
}

void chooseHarp(int key, int octave, int tuning)
{
    if (key < 0 || key >= kAllKeyCount || octave < 0 || octave > 10 || tuning < 0 ||
        tuning >= tuningCount())
        return;
    harpKey = static_cast<int16_t>(key);
    harpOctave = static_cast<int16_t>(octave);
    harpTuning = static_cast<int16_t>(tuning);
    if (Cwm_HarpLayoutDlg *dlg = harpLayoutDialog(); dlg && harpLayoutOpen) {
        dlg->showHarp();
        dlg->keyChanged();
        return;
    }
    clearNoteDisplay();
    refreshHoleButtons();
    refreshHarpCaption();
    invalidateNoteStrip();
}

void highlightHole(int hole, int technique, const char *tabText, bool on)
{
    if (!harpLayoutOpen || hole < 0 || hole >= kHoleCount)
        return;
    ui::CSimButton *row = buttonRow(technique);
    if (!row || !row[hole])
        return;
    const ui::CSimButton &b = row[hole];
    showPressed(b, technique, on);
    b.setText(on ? QString::fromLatin1(tabText ? tabText : "") : pitchName(hole, technique));
}

void releaseAllHighlights()
{
    if (!harpLayoutOpen)
        return;
    for (int hole = 0; hole < kHoleCount; ++hole)
        for (int technique : buttonTechniques) {
            const ui::CSimButton &b = buttonRow(technique)[hole];
            if (b && (b.state() & ui::BST_PUSHED)) {
                b.setText(pitchName(hole, technique));
                showPressed(b, technique, false);
            }
        }
}

std::optional<QPoint> placeBeside(const QRect &mainFrame, const QSize &dialog, const QRect &screen)
{
    constexpr int gap = 8;
    const int w = dialog.width(), h = dialog.height();
    auto fitY = [&](int y) { return std::clamp(y, screen.top(), std::max(screen.top(), screen.bottom() + 1 - h)); };
    auto fitX = [&](int x) { return std::clamp(x, screen.left(), std::max(screen.left(), screen.right() + 1 - w)); };
    if (h <= screen.height()) {
        const int right = mainFrame.right() + 1 + gap;
        if (right + w <= screen.right() + 1)
            return QPoint(right, fitY(mainFrame.top()));
        const int left = mainFrame.left() - gap - w;
        if (left >= screen.left())
            return QPoint(left, fitY(mainFrame.top()));
    }
    const int below = mainFrame.bottom() + 1 + gap;
    if (w <= screen.width() && below + h <= screen.bottom() + 1)
        return QPoint(fitX(mainFrame.left()), below);
    return std::nullopt;
}

QColor pressedHoleColour(int technique)
{
    const Rgb c = noteBrushColours[technique == Draw || technique == Blow ? BrushDrawBlow
                                   : technique == Over                   ? BrushOver
                                                                         : BrushBend];
    return QColor(c.r, c.g, c.b);
}

HarpLayoutCallbacks setHarpLayoutCallbacks(HarpLayoutCallbacks c)
{
    return std::exchange(callbacks(), std::move(c));
}

} // namespace qorvina::harp

using namespace qorvina;
using namespace qorvina::harp;

// ---------------------------------------------------------------- base

Cwm_HarpLayoutBaseDlg::Cwm_HarpLayoutBaseDlg(QWidget *owner) : CSimModelessDlg("HARPLAYOUT", owner) {}

ui::CSimButton Cwm_HarpLayoutBaseDlg::holeButton(int id) const
{
    if (id < kFirstHoleId || id > kLastHoleId)
        return ui::CSimButton();
    return m_HoleButtons[id - kFirstHoleId];
}

bool Cwm_HarpLayoutBaseDlg::onInitDialog()
{
    m_Close = control<ui::CSimButton>(ui::IDOK);
    m_Next5th = control<ui::CSimButton>(harplayout::Next5th);
    m_Prev5th = control<ui::CSimButton>(harplayout::Prev5th);
    m_HarpKeyList = control<ui::CSimComboBox>(harplayout::KeyList);
    m_HarpKeyLabel = control<ui::CSimStatic>(harplayout::KeyLabel);
    m_TuningList = control<ui::CSimComboBox>(harplayout::TuningList);
    m_OctaveBar = control<ui::CSimScrollBar>(harplayout::OctaveBar);
    m_OctaveLabel = control<ui::CSimStatic>(harplayout::OctaveLabel);
    m_HoleFrame = control<ui::CSimStatic>(harplayout::HoleFrame);
    for (int id = kFirstHoleId; id <= kLastHoleId; ++id)
        m_HoleButtons[id - kFirstHoleId] = control<ui::CSimButton>(id);
    return onInitHarpLayout();
}

void Cwm_HarpLayoutBaseDlg::onVScroll(int id, int code, int pos)
{
    if (id == harplayout::OctaveBar)
        onOctaveScroll(code, pos);
    else
        CSimModelessDlg::onVScroll(id, code, pos);
}

// ---------------------------------------------------------------- the program's handlers

Cwm_HarpLayoutDlg::Cwm_HarpLayoutDlg(QWidget *owner) : Cwm_HarpLayoutBaseDlg(owner) {}

Cwm_HarpLayoutDlg::~Cwm_HarpLayoutDlg()
{
    // The window can also go with its owner, without a Close; the buttons go with it.
    if (theHarpLayoutDlg == this)
        harpLayoutOpen = 0;
}

bool Cwm_HarpLayoutDlg::onInitHarpLayout()
{
    for (int hole = 0; hole < kHoleCount; ++hole) {
        blowButtons[hole] = holeButton(blowIds[hole]);
        drawButtons[hole] = holeButton(drawIds[hole]);
        for (int row = 0; row < 3; ++row)
            bendButtons[row][hole] = bendIds[row][hole] ? holeButton(bendIds[row][hole]) : ui::CSimButton();
        valveButtons[hole] = ui::CSimButton();
    }
    // Each hole button shows its hole number beside its pitch.
    auto *numbers = new HoleNumberPainter(this);
    for (int hole = 0; hole < kHoleCount; ++hole)
        for (int technique : buttonTechniques)
            if (QAbstractButton *w = buttonRow(technique)[hole].button()) {
                w->setProperty(kHoleNumberProperty, hole + 1);
                w->installEventFilter(numbers);
            }
    addSpareBendButtons(numbers);
    recordTemplateGrid(this, m_HoleFrame.widget());
    harpLayoutOpen = 1;

    if (QComboBox *combo = m_HarpKeyList.combo())
        combo->installEventFilter(new KeyTyping(this));
    fillKeyList();
    m_TuningList.resetContent();
    for (const Tuning &tuning : tunings())
        m_TuningList.addString(QString::fromStdString(tuning.name));
    // The list sits near the dialog's bottom edge; it still opens with every tuning in view.
    if (QComboBox *combo = m_TuningList.combo())
        combo->setMaxVisibleItems(tuningCount());

    m_OctaveBar.setRange(0, 10);
    showHarp();
    refreshHoleButtons();
    return true;
}

// The keys as the chosen tuning's harps are sold.
void Cwm_HarpLayoutDlg::fillKeyList()
{
    m_HarpKeyList.resetContent();
    for (int k = 0; k < kAllKeyCount; ++k)
        m_HarpKeyList.addString(QString::fromStdString(harpListName(k, harpTuning)));
    // The list opens wide enough for "Low C layout (sold as Low G)" in the narrow box.
    if (QComboBox *combo = m_HarpKeyList.combo())
        combo->view()->setMinimumWidth(combo->view()->sizeHintForColumn(0) + 24);
}

void Cwm_HarpLayoutDlg::showPosition()
{
    const FindHarpInput in = findHarpInput();
    QString text = QStringLiteral("Position: no song is loaded");
    if (in.songLoaded)
        text = QStringLiteral("Position: %1 on this harp (the song is in %2)")
                   .arg(QString::fromStdString(positionName(harpPosition(harpKey, in.key.tonic))),
                        QString::fromStdString(keyName(in.key)));
    control(harplayout::PositionText).setText(text);
    control(harplayout::Positions).enable(in.songLoaded);
}

// Lists the harps that play the song in 1st to 4th position.
static void showPositions()
{
    const FindHarpInput in = findHarpInput();
    if (!in.songLoaded)
        return;
    ui::messageBox("The song is in " + keyName(in.key) + ". It plays in\n" + positionsText(in.key) +
                       "\n(a Low harp of the same key an octave lower).",
                   "Positions", ui::MessageIcon::Information);
}

// The key, tuning and octave controls as the harp state has them.
void Cwm_HarpLayoutDlg::showHarp()
{
    fillKeyList();
    m_HarpKeyList.setCurSel(harpKey);
    m_TuningList.setCurSel(harpTuning);
    m_OctaveBar.setPos(harpOctave);
    showOctave();
    showPosition();
}

void Cwm_HarpLayoutDlg::showOctave()
{
    const OctaveTag tag = octaveTag(harpOctave - 5);
    char text[32];
    std::snprintf(text, sizeof text, "Octave (%c%dva)", tag.sign, tag.magnitude);
    m_OctaveLabel.setText(QString::fromLatin1(text));
}

// After the key has changed: the note display no longer names a note of this harp, the
// buttons and the tab table follow the key, then the caption, the counts and the view.
void Cwm_HarpLayoutDlg::keyChanged()
{
    showPosition();
    clearNoteDisplay();
    refreshHoleButtons();
    refreshHarpCaption();
    invalidateNoteStrip();
}

void Cwm_HarpLayoutDlg::onOctaveScroll(int code, int pos)
{
    (void)pos;
    if (code == ui::SB_LINEUP) {
        if (harpOctave < 10)
            ++harpOctave;
    } else if (code == ui::SB_LINEDOWN) {
        if (harpOctave > 0)
            --harpOctave;
    } else {
        return; // the page areas and the thumb leave the octave alone
    }
    // Also at a limit: everything is rebuilt from the (unchanged) octave.
    m_OctaveBar.setPos(harpOctave);
    buildTabTable();
    refreshHarpCaption();
    showOctave();
    refreshHoleButtons();
    invalidateNoteStrip();
}

void Cwm_HarpLayoutDlg::onCommand(int id)
{
    switch (id) {
    case harplayout::Positions:
        showPositions();
        return;
    case harplayout::Next5th:
    case harplayout::Prev5th:
    {
        // A Low key steps among the Low keys; High G steps like G.
        const int base = harpKey >= kFirstLowKey && harpKey < kFirstLowKey + kKeyCount ? kFirstLowKey : 0;
        harpKey = static_cast<int16_t>(
            base + (standardKeyOf(harpKey) + (id == harplayout::Next5th ? 7 : 5)) % kKeyCount);
    }
        m_HarpKeyList.setCurSel(harpKey);
        keyChanged();
        return;
    default:
        break;
    }
    if (holeButton(id))
        return; // the hole buttons only display
    Cwm_HarpLayoutBaseDlg::onCommand(id);
}

void Cwm_HarpLayoutDlg::onSelChange(int id)
{
    if (id == harplayout::TuningList) {
        const int sel = m_TuningList.curSel();
        if (sel < 0 || sel >= tuningCount())
            return;
        // A new tuning changes the notes as a new key does, and maybe the names it is sold by.
        harpTuning = static_cast<int16_t>(sel);
        fillKeyList();
        m_HarpKeyList.setCurSel(harpKey);
        keyChanged();
        return;
    }
    if (id != harplayout::KeyList)
        return;
    const int sel = m_HarpKeyList.curSel();
    if (sel < 0 || sel >= kAllKeyCount)
        return;
    harpKey = static_cast<int16_t>(sel);
    keyChanged();
}

void Cwm_HarpLayoutDlg::onOK()
{
    harpLayoutOpen = 0;
    Cwm_HarpLayoutBaseDlg::onOK();
}

void Cwm_HarpLayoutDlg::onCancel()
{
    harpLayoutOpen = 0;
    Cwm_HarpLayoutBaseDlg::onCancel();
}
