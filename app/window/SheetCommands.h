// File > Export Tab... and File > Print...: the tab sheet of the loaded song written as a
// PDF document, page images or text, or printed through the platform's print dialog after a
// preview. The layout, the painting and the files are the sheet library's; this is the
// part with windows: the file and print dialogs, the remembered choices, the messages.
#pragma once

#include "ExportCommand.h"
#include "SheetLayout.h"

#include <functional>
#include <optional>
#include <string>

class QPrinter;
class QWidget;

namespace qorvina::shell {

/// A file and the kind of sheet to write there.
struct ExportChoice {
    std::string path;
    SheetFormat format = SheetFormat::Pdf;
};

/// The file and kind the file dialog's answer means: path as typed, filtered the kind of
/// the file type chosen. A name without a known extension gets the chosen kind's; a name
/// whose extension says another kind keeps it, unless it is the suggested name and only
/// the file type was changed.
ExportChoice exportChoiceFrom(const std::string &path, SheetFormat filtered,
                              const ExportChoice &suggestion);

/// The dialogs behind the two commands, a seam for tests: askExportFile offers the
/// suggestion and returns the user's choice, or nothing when cancelled; printWithPreview
/// shows the preview of paint on printer and prints when the user asks to.
struct SheetDialogs {
    std::function<std::optional<ExportChoice>(QWidget *window, const ExportChoice &suggestion)>
        askExportFile;
    std::function<void(QWidget *window, QPrinter &printer,
                       const std::function<void(QPrinter *)> &paint)>
        printWithPreview;
};
/// Installs dialogs; empty members restore the program's own. Returns the previous ones.
SheetDialogs setSheetDialogs(SheetDialogs dialogs);

/// The sheet of the song the window shows: its notes under the current harp, with Show
/// Notes as the view has it. Nothing when no song is loaded.
std::optional<sheet::SheetInput> shownSheet();

/// Export Tab: asks for the file and its kind (suggesting the song's name in the folder and
/// the kind used last, remembered in QORVINA.INI [Sheet]), writes the sheet and says so when
/// it could not.
void exportTab(QWidget *window);
/// Print: the sheet paginated for the chosen paper, through the preview and print dialog.
void printTab(QWidget *window);
/// Paints a sheet on a printer, one page of the layout per printed page.
void paintSheetOnPrinter(QPrinter &printer, sheet::SheetLayout &layout);

} // namespace qorvina::shell
