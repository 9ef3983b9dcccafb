// Writing the sheet's files so that nothing half-written is ever left: every file is first
// written beside its destination under a temporary name and renamed into place only when all
// of them were written whole.
#pragma once

#include <string>
#include <vector>

namespace qorvina::sheet {

/// One file to write: its final path and its bytes.
struct OutputFile {
    std::string path;
    std::string bytes;
};

/// Writes every file or none. Every destination is looked at before anything is written: a
/// folder, anything but a plain file, a read-only file and one the user may not write are
/// refused. A destination that is a symbolic link is written through (the file it names is
/// replaced, the link stays), and a file replaced keeps its permissions. On any failure the
/// temporary files are removed and the reason ("cannot write OUT: Permission denied") is
/// returned; an empty text on success. placed gets the destinations renamed into place:
/// all of them on success, none after a failure, unless the folder changed between the look
/// and the renames (then those renamed before the one that failed).
std::string writeFilesAtomically(const std::vector<OutputFile> &files,
                                 std::vector<std::string> &placed);

/// The paths of an image sheet of pageCount pages written as path: path itself for one page,
/// else NAME-1.png .. NAME-N.png beside it.
std::vector<std::string> pagePaths(const std::string &path, int pageCount);

/// The plain files an earlier image sheet written as path left that a new one of pageCount
/// pages does not replace: path itself when the new one has several pages, and the numbered
/// pages after the new one's last (NAME-(N+1).png on, as long as they follow each other).
std::vector<std::string> stalePagePaths(const std::string &path, int pageCount);

/// Removes the stale pages of an image sheet just written as path with pageCount pages; the
/// ones that could not be removed, with their reasons ("OUT-3.png: Permission denied"). A
/// read-only page is kept ("OUT-3.png: it is read-only").
std::vector<std::string> removeStalePages(const std::string &path, int pageCount);

} // namespace qorvina::sheet
