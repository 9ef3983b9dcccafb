// The play list: the ordered files the program steps through. Every song the program
// loads comes from it; File Open, dropped files and the command line replace it, Next
// Song, Prev Song, the end of a song and the Play List dialog move through it.
#pragma once

#include "SongWindow.h"

#include <cstdint>
#include <string>

namespace qorvina::shell {

/// Most entries the list holds.
inline constexpr int16_t kPlayListCapacity = 256;

/// Empties the list; count and current become 0.
void PlayListClear();
/// Appends a full path (of any length the system accepts). The new count; -1 when the
/// list is full; the unchanged count when no memory was left for the entry.
int16_t PlayListAdd(const std::string &path);
/// Number of entries, 0..256.
int16_t PlayListCount();
/// Index of the entry the next load takes: one past the loaded entry, 0 when nothing
/// has been loaded from the current list.
int16_t PlayListCurrent();
/// The path of entry index (0..count-1); an empty text outside the list.
const std::string &PlayListGet(int16_t index);

/// Loads the current entry and moves current one further (Next Song). 0 when current
/// is at the end or the file's format was refused; 1 otherwise, also when the file
/// could not be read.
int16_t PlayListLoadCurrent(midifile::SongWindow &window);
/// Loads the entry before the loaded one; 0 and nothing changed when there is none.
int16_t PlayListPrevious(midifile::SongWindow &window);
/// Loads entry index; 0 and nothing changed when index lies outside the list.
int16_t PlayListGoTo(midifile::SongWindow &window, int16_t index);

} // namespace qorvina::shell
