// The Harp Layout dialog's hole buttons: their pitches for the chosen harp, the hole numbers
// painted on them, and the holes pressed while a note sounds. Apart from the bend rows'
// geometry (HarpLayoutBends.cpp) and from the key, tuning and octave choosers.
#include "HarpLayoutParts.h"

#include "HarpLayoutDlg.h"

#include "NoteStrip.h"
#include "TabLayout.h"

#include <QAbstractButton>
#include <QEvent>
#include <QPainter>

#include <algorithm>

namespace qorvina::harp {

ui::CSimButton blowButtons[kHoleCount];
ui::CSimButton drawButtons[kHoleCount];
ui::CSimButton bendButtons[3][kHoleCount];
ui::CSimButton valveButtons[kHoleCount];

namespace layoutparts {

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

namespace {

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

} // namespace

QObject *numberHoleButtons(QObject *owner)
{
    auto *numbers = new HoleNumberPainter(owner);
    for (int hole = 0; hole < kHoleCount; ++hole)
        for (int technique : buttonTechniques)
            if (QAbstractButton *w = buttonRow(technique)[hole].button()) {
                w->setProperty(kHoleNumberProperty, hole + 1);
                w->installEventFilter(numbers);
            }
    return numbers;
}

} // namespace layoutparts

using namespace layoutparts;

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

QColor pressedHoleColour(int technique)
{
    const Rgb c = noteBrushColours[technique == Draw || technique == Blow ? BrushDrawBlow
                                   : technique == Over                   ? BrushOver
                                                                         : BrushBend];
    return QColor(c.r, c.g, c.b);
}

} // namespace qorvina::harp
