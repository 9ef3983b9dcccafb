// The options of the Options menu (Show Notes, Show Lyrics, Loop, Show the Melody Track, Tab
// Notation) and
// the zoom of the View menu. The zoom, the words line and the melody track are kept in
// QORVINA.INI.
#pragma once

#include "TextTab.h"

namespace qorvina::shell {

/// Show Notes: the view writes note names into its boxes instead of tab texts, or back.
/// Sets the menu's check mark and repaints the view. Returns 0.
int toggleShowNotes();
/// Show Lyrics: shows the words line of a song with words, or hides it. Sets the menu's
/// check mark, repaints the view and remembers the choice in the settings file. Returns 0.
int toggleShowLyrics();

/// Loop: at the end of the last song the play list starts again (a single song repeats).
/// Sets the menu's check mark; a song that plays goes on. Returns 0.
int toggleLoop();
/// Show the Melody Track: from the next load on, the track list starts at the track that a
/// melody heuristic picks instead of the first one with notes. Sets the check mark and the
/// setting. Returns 0.
int toggleShowMelody();

/// Zooms the view to percent (held to 50-400), keeps it in the settings and enables the
/// items that can still act. Returns the zoom set.
int setZoom(int percent);
/// A step in (+1) or out (-1) from the current zoom.
int stepZoom(int direction);
/// Tab Notation: writes every tab text of the program (the view, the Harp Layout, the note
/// display, the sheet) in notation (a harp::TabNotation) with the overblow marks (a
/// harp::OverMarks); sets the check marks and keeps the choice in the settings. An argument
/// out of range keeps that part. Returns 0.
int chooseTabNotation(int notation, int marks);

/// Applies the zoom, the melody option, Show Lyrics and the tab notation kept in the settings,
/// read tolerantly: a value that is no number or out of range reads as 100 %, off, on and the
/// classic notation.
void restoreViewSettings();
/// Read Tabs As: how text tabs are read from now on (remembered in QORVINA.INI [Options]
/// TabReading); a text tab that is shown is read again the new way.
void setTabReading(import::TabNotation notation);

} // namespace qorvina::shell
