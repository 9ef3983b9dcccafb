// The small display refreshes that other windows and commands ask for: the position
// displays, the tempo, the harp key caption, the note strip and the menu's check marks.
#pragma once

#include "Frame.h"

#include <QString>

namespace qorvina::shell {

/// Empties the beat counter and note display, ends a thumb drag and releases the holes
/// the Harp Layout dialog shows pressed.
void clearPositionDisplays();
/// Shows the song's tempo in the tempo text ("Tempo: %d bpm") and on the tempo bar.
void refreshTempoDisplays();
/// The harp key button's caption: "C Harp (+0va)", with the tuning's name on a second line
/// for a harp that is not a Richter ("C Harp (+0va)\nCountry").
QString harpKeyCaption();
/// Writes the caption on the harp key button, in a face small enough for a second line to
/// fit whole, and recounts the statistics.
void refreshHarpKeyCaption();
/// Repaints the note strip of the tablature view (nothing while there is no view).
void invalidateNoteStrip();


} // namespace qorvina::shell
