// The six solid brushes of the note boxes. The application object creates them at start-up
// (after the main window's state is set up, before the window exists) and deletes them at
// shutdown; the tablature view only uses them.
#pragma once

#include "TabLayout.h"

#include <QBrush>

#include <array>

namespace qorvina::harp {

using NoteBrushSet = std::array<QBrush, kNoteBrushCount>;

/// The brushes green, yellow, red, light blue, orange and brown, in that order (the order of
/// the first six NoteBrush values); null while they do not exist.
extern NoteBrushSet *noteBrushes;

/// Creates the six brushes if they do not exist yet. False when that failed.
bool createNoteBrushes();
/// Deletes the brushes that exist (none after a failed start).
void deleteNoteBrushes();

/// The brush for a note box: one of noteBrushes, or the stock white or light-gray brush.
/// Before the brushes exist a plain brush of the same colour stands in.
QBrush noteBrush(NoteBrush kind);

} // namespace qorvina::harp
