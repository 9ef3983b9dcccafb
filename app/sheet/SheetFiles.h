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

/// Writes every file or none: on any failure the temporary files are removed, no destination
/// is touched, and the reason ("cannot write OUT: Permission denied") is returned. An empty
/// text on success.
std::string writeFilesAtomically(const std::vector<OutputFile> &files);

/// The paths of an image sheet of pageCount pages written as path: path itself for one page,
/// else NAME-1.png .. NAME-N.png beside it.
std::vector<std::string> pagePaths(const std::string &path, int pageCount);

} // namespace qorvina::sheet
