// The play list: the ordered files the program steps through. Every song the program
// loads comes from it; File Open, dropped files and the command line replace it, Next
// Song, Prev Song, the end of a song and the Play List dialog move through it.
#pragma once

#include "SongSettings.h"
#include "SongWindow.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace qorvina::shell {

/// Most entries the list holds when filled by File Open, a drop or the command line.
inline constexpr int16_t kPlayListCapacity = 256;
/// Most entries a set list puts into it: as many as its 16-bit indices reach.
inline constexpr int16_t kSetListCapacity = INT16_MAX;

/// Empties the list; count and current become 0.
void PlayListClear();
/// Appends a full path (of any length the system accepts). The new count; -1 when the
/// list is full; the unchanged count when no memory was left for the entry.
int16_t PlayListAdd(const std::string &path);
/// Number of entries, 0..256 (up to kSetListCapacity from a set list).
int16_t PlayListCount();
/// Index of the entry the next load takes: one past the loaded entry, 0 when nothing
/// has been loaded from the current list.
int16_t PlayListCurrent();
/// The path of entry index (0..count-1); an empty text outside the list.
const std::string &PlayListGet(int16_t index);

/// Appends an entry with the settings a set list gives it (or none) and whether its file
/// was missing when the list was read. Results as PlayListAdd, with room for
/// kSetListCapacity entries.
int16_t PlayListAdd(const std::string &path, std::optional<SongSettings> settings, bool missing);
/// The settings an entry carries: given by a set list, or kept when the song was left.
/// Nothing outside the list or when it has none.
const std::optional<SongSettings> &PlayListSettings(int16_t index);
/// Keeps settings for an entry (nothing happens outside the list).
void PlayListSetSettings(int16_t index, const SongSettings &settings);
/// Whether the entry's file was missing when its set list was read.
bool PlayListMissing(int16_t index);
/// The entry loaded last (successfully or not), -1 when none since the list was filled.
int16_t PlayListLoaded();

/// Removes entry index (nothing happens outside the list). The loaded song stays loaded
/// when its own entry goes (the hooks are told that it is left); Next Song then loads the
/// entry that followed it, Prev Song the one before it.
void PlayListRemove(int16_t index);
/// Swaps entries index and index + 1 (nothing happens unless both exist); the loaded entry
/// stays the loaded one where it went.
void PlayListSwap(int16_t index);

/// What the set lists and the per-song memory need to know of the songs' comings and
/// goings. leaving: a song of the list that is loaded is about to be replaced by a load
/// or dropped by PlayListClear; loaded: a load of the entry has been attempted (the song
/// state says whether it succeeded). Either may be empty.
struct PlayListHooks {
    std::function<void(int16_t index)> leaving;
    std::function<void(int16_t index)> loaded;
};
/// Installs hooks; returns the previous ones.
PlayListHooks PlayListSetHooks(PlayListHooks hooks);

/// Loads the current entry and moves current one further (Next Song). 0 when current
/// is at the end or the file's format was refused; 1 otherwise, also when the file
/// could not be read.
int16_t PlayListLoadCurrent(midifile::SongWindow &window);
/// Loads the entry before the loaded one; 0 and nothing changed when there is none.
int16_t PlayListPrevious(midifile::SongWindow &window);
/// Loads entry index; 0 and nothing changed when index lies outside the list.
int16_t PlayListGoTo(midifile::SongWindow &window, int16_t index);

} // namespace qorvina::shell
