// `qorvina --export OUT.pdf|OUT.png|OUT.txt [--key NAME] [--octave N] [--tuning NAME]
// [--track SLOT] [--notes] FILE`: writes the tab sheet of a song without any window.
#pragma once

#include "SheetFiles.h"
#include "SheetLayout.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace qorvina::shell {

/// The kinds of file a sheet is written as.
enum class SheetFormat { Pdf, Png, Text };

/// The format a file name asks for by its extension (any letter case); none when unknown.
std::optional<SheetFormat> sheetFormatOf(const std::string &path);

/// The sheet of the loaded song (played from path): its shown track under the current harp,
/// with the harp's position for the song's key (its key signature, else the finder's
/// estimate) when the track has notes.
sheet::SheetInput shownSongSheet(const std::string &path, bool showNotes);

/// What writing a sheet did.
struct WrittenSheet {
    /// The files put in place, in page order: all of them, or on a failure normally none.
    std::vector<std::string> paths;
    /// Why the sheet was not written; empty when it was.
    std::string problem;
    /// Pages of an earlier image sheet of the same name that the new one made stale but
    /// that could not be removed, each with its reason.
    std::vector<std::string> leftOver;
};

/// Lays out and writes the sheet as path in format, all files or none. An image sheet
/// replaces the earlier one of that name whole: its pages the new one has not are removed.
WrittenSheet writeSheet(const sheet::SheetInput &input, const std::string &path,
                        SheetFormat format);

/// The sheet painted as a PDF document (format Pdf, one file at path) or as page images
/// (Png, one file per page, named by pagePaths); nothing, with the reason in problem, when
/// it cannot be painted. It needs Qt's painting, so two parts of the program define it: the
/// Qt painter (SheetPaint.cpp) where Qt is linked, and the command-line program, which
/// hands the layout to its window module.
std::vector<sheet::OutputFile> paintSheet(sheet::SheetLayout &layout, const std::string &title,
                                          const std::string &path, SheetFormat format,
                                          std::string &problem);

/// The whole command; args are the program's arguments without the program name, --export
/// among them. Needs no display: a GUI application on the offscreen platform is made for
/// the painting when none exists.
int runExportCommand(const std::string &program, const std::vector<std::string> &args,
                     std::ostream &out, std::ostream &err);

} // namespace qorvina::shell
