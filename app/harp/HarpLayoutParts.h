// The pieces of the Harp Layout dialog that its files share: the hole buttons by technique
// (HarpLayoutHoles.cpp) and the bend rows laid out for a tuning (HarpLayoutBends.cpp), which
// the dialog's key, tuning and octave choosers (HarpLayoutDlg.cpp) drive. Private to the
// dialog; HarpLayoutDlg.h is its face.
#pragma once

#include "ControlIds.h"
#include "Controls.h"
#include "HarpModel.h"

#include <QObject>
#include <QString>
#include <QWidget>

namespace qorvina::harp {
namespace harplayout = res::ctl::harplayout; // as HarpLayoutDlg.h names it
}

namespace qorvina::harp::layoutparts {

// Button numbers by hole index; 0 where the harp has no such note.
inline constexpr const int (&blowIds)[kHoleCount] = harplayout::Blow;
inline constexpr const int (&drawIds)[kHoleCount] = harplayout::Draw;
inline constexpr const int (&bendIds)[3][kHoleCount] = harplayout::Bend;

// The techniques in the order their buttons are walked: blow, draw, then the bends.
inline constexpr int buttonTechniques[] = {Blow, Draw, Bend1, Bend2, Bend3, ValveBend};

/// The row of buttons for a technique code 0-4.
ui::CSimButton *buttonRow(int technique);

/// Makes every hole button show its hole number beside its pitch; the painter it returns
/// (owned by owner) is for the buttons made later.
QObject *numberHoleButtons(QObject *owner);

/// Gives every hole a button for each bend the dialog's template has none for (the valve
/// bends, the draw bends of holes 7-10, the blow bends of holes 1-6), hidden until a tuning
/// has it; numbers paints their hole numbers.
void addSpareBendButtons(QObject *numbers);
/// Records the template's places: the controls over the hole frame stay where they are, the
/// frame with the blow and draw rows moves with the grid, and the controls under it follow.
void recordTemplateGrid(QWidget *dlg, QWidget *frame);
/// Lays the bend rows out for the tuning: each bend in the row of its reed and depth, the
/// grid and the controls under it moved down as far as the bends need, the dialog as tall.
void layOutBends(int tuning);

} // namespace qorvina::harp::layoutparts
