// The pieces of the tab sheet's layout that its two files share: what starts in each bar
// (SheetContent.cpp, which walks the bars of the song) and how the bars are then placed in
// systems (SheetSystems.cpp). Private to the sheet library; SheetLayout.h is its face.
#pragma once

#include "SheetLayout.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qorvina::sheet::layoutparts {

inline int verseRow(const Syllable &s) { return std::clamp(s.verse, 0, kMaxSheetVerses - 1); }

/// Ticks of a bar of the signature, at least 1.
int32_t barLength(int numerator, int denominator, int division);

// The notes and the syllables (one a verse) that start at one tick: the chord is
// SheetContent::chordNotes[firstNote, firstNote + noteCount), highest key first, the
// syllables SheetContent::onsetWords[firstWord, firstWord + wordCount).
struct Onset {
    int32_t tick = 0;
    std::size_t firstNote = 0;
    std::size_t noteCount = 0;
    std::size_t firstWord = 0;
    std::size_t wordCount = 0;
};

// A bar with what starts in it, before it is placed in a system: its onsets are
// SheetContent::onsets[firstOnset, firstOnset + onsetCount).
struct BarContent {
    BarSpan span;
    int number = 1;
    int lastNumber = 1;
    bool held = false;      // a note started before it still sounds at its start
    std::size_t firstOnset = 0;
    std::size_t onsetCount = 0;
};

// What starts where in the whole sheet, in flat lists: one allocation each, not one per
// bar and per chord.
struct SheetContent {
    std::vector<const SheetNote *> chordNotes;
    std::vector<const Syllable *> onsetWords;
    std::vector<Onset> onsets;
    std::vector<BarContent> bars;   // in time order, runs of empty bars merged
};

/// Walks the bars of the song (the signatures, the division and the last tick as for
/// splitBars) and gathers what starts in each into content; false, content untouched, when
/// the song has no bar at all.
bool gatherContent(const SheetInput &input, int division, int32_t lastTick, SheetContent &content);

} // namespace qorvina::sheet::layoutparts
