// The Harp Layout dialog: its window beside the main one, its key, tuning and octave
// choosers and the position of the song on the chosen harp. Its hole buttons and bend rows
// are in HarpLayoutHoles.cpp and HarpLayoutBends.cpp.
#include "HarpLayoutDlg.h"
#include "HarpLayoutParts.h"
#include "HarpFinder.h"
#include "Notify.h"
#include "NoteStrip.h"

#include "HoleUsage.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace qorvina::harp {
using namespace layoutparts;

int16_t harpLayoutOpen = 0;

namespace {

QPointer<Cwm_HarpLayoutDlg> theHarpLayoutDlg;

HarpLayoutCallbacks &callbacks()
{
    static HarpLayoutCallbacks c;
    return c;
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

void refreshHarpCaption()
{
    if (callbacks().refreshHarpCaption)
        callbacks().refreshHarpCaption();
    else
        recountStatistics(); // the caption refresh recounts; without it the counts still follow
}

void tellHarpChosen(bool tuningChanged)
{
    if (callbacks().harpChosen)
        callbacks().harpChosen(tuningChanged);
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
    const bool tuningChanged = tuning != harpTuning;
    harpKey = static_cast<int16_t>(key);
    harpOctave = static_cast<int16_t>(octave);
    harpTuning = static_cast<int16_t>(tuning);
    if (Cwm_HarpLayoutDlg *dlg = harpLayoutDialog(); dlg && harpLayoutOpen) {
        dlg->showHarp();
        dlg->keyChanged();
    } else {
        clearNoteDisplay();
        refreshHoleButtons();
        refreshHarpCaption();
        invalidateNoteStrip();
    }
    tellHarpChosen(tuningChanged);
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
    addSpareBendButtons(numberHoleButtons(this));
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
    tellHarpChosen(false);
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
        tellHarpChosen(false);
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
        tellHarpChosen(true);
        return;
    }
    if (id != harplayout::KeyList)
        return;
    const int sel = m_HarpKeyList.curSel();
    if (sel < 0 || sel >= kAllKeyCount)
        return;
    harpKey = static_cast<int16_t>(sel);
    keyChanged();
    tellHarpChosen(false);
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
