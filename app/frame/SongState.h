// The shown song as the windows read it (through its model), and its play list as they move
// through it, in one place.
#pragma once

#include <cstdint>
#include <string>

#include <QtContainerFwd>

namespace qorvina::shell {

int16_t loadedTrackCount(); ///< 0: no song loaded
int16_t selectedTrack();    ///< track slot shown, monitored, soloed or muted
int32_t songLength();       ///< ticks
int16_t songDivision();     ///< ticks per quarter note
int32_t songTempo();        ///< microseconds per quarter note

/// Loads the entry after the loaded one: non-zero when one was loaded, 0 at the end.
int loadNextSong();
/// Loads the entry before the loaded one: non-zero when one was loaded, 0 at the start.
int loadPreviousSong();
void playListClear();
void playListAdd(const std::string &path);
/// Replaces the play list by these file names, in order, each as a full path (an empty
/// name names no file; the list keeps its first 256). Names go to the loader in the
/// system's file-name encoding.
void playListReplace(const QStringList &names);
/// Loads entry index (nothing when there is none).
void playListGoTo(int index);
int playListCount();

} // namespace qorvina::shell
