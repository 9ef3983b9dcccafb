// Set-list files on disk: read with the songs that are missing marked, and written
// atomically (a temporary file renamed over the old one), so that a crash or a full disk
// leaves the old list or the new one, never half of one.
#pragma once

#include "SetList.h"

#include <optional>
#include <string>
#include <vector>

namespace qorvina::shell {

/// The list in the file at path, with missing set on the entries that name no file,
/// read line by line up to the first line that shows it is no list. NotAFile for anything
/// but a regular file (a FIFO is not waited for), TooLarge past kLargestSetList bytes.
/// Nothing when the file cannot be opened or read.
std::optional<ParsedSetList> readSetListFile(const std::string &path, int capacity);

/// Writes the entries as a set list to path. False, with any old file left as it was,
/// when it cannot be written.
/// why, when given, gets the system's reason for a failure ("Permission denied").
bool writeSetListFile(const std::string &path, const std::vector<SetListEntry> &entries,
                      std::string *why = nullptr);

/// Replaces the file at path by text through a temporary file renamed over it. False,
/// with the old file as it was, when any step fails; why, when given, gets the reason.
bool writeFileAtomically(const std::string &path, const std::string &text, std::string *why = nullptr);

} // namespace qorvina::shell
