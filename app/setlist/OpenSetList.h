// The set list that is open, if any: its file and what it held when it was read or saved.
// The per-song settings and the set-list commands both ask it; only the commands open,
// save and drop it.
//
// Everything here runs on the user-interface thread.
#pragma once

#include "SetList.h"
#include "SongSettings.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace qorvina::shell {

/// The set list: its file and what it held when read or saved (paths and settings).
/// Untitled: a list that was cut on opening, kept without its file so that Save asks
/// for a name.
struct OpenSetList {
    std::string path;
    std::vector<SetListEntry> saved;
    bool untitled = false;
};
/// The one open set list (empty when none is open).
OpenSetList &theSetList();

/// True while the play list is a set list read from or saved to a file, or one that was
/// cut on opening (more than kSetListCapacity songs), open untitled.
bool setListIsOpen();
/// The set list's file, "" when none is open or it is untitled.
const std::string &setListPath();
/// What the title shows of the set list: its file name, "Untitled", "" when none is open.
QString setListTitle();
/// Takes what a loaded entry says, unchanged by the user, as what the list said, when it
/// said nothing for that entry (so that merely playing a song changes no list).
void setListBaseline(int16_t index, const SongSettings &settings);

} // namespace qorvina::shell
