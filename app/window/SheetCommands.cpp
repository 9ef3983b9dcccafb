/*
 * Brings the shown song's tab out of the program, as an exported sheet or as printed pages. Both
 * commands first check that a song is loaded, then take one SheetInput from shownSheet(). The
 * export asks for a path and a kind, writes the sheet and stores that choice in the settings once
 * the write reports no problem. Printing lays the sheet out once and splits it into pages again
 * for every paint request. Both reach their dialogs through a replaceable pair of functions held
 * in one static object.
 */
#include "SheetCommands.h"

#include "Settings.h"
#include "SheetPainter.h"
#include "ShellState.h"
#include "SongLoader.h"

#include <QFileDialog>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <cstring>
#include <filesystem>

namespace qorvina::shell {
namespace {

// [Sheet]: the folder and the kind of the last exported tab sheet. An unknown kind is a PDF
// file; a folder that is gone is the song's own.
constexpr settings::TextSetting kExportFolder{"Sheet", "ExportFolder"};
constexpr settings::TextSetting kExportFormat{"Sheet", "ExportFormat", "pdf"};

struct FormatInfo {
    SheetFormat format;
    const char *word;      // in QORVINA.INI
    const char *extension;
    const char *filter;    // in the file dialog
};
// The order is that of the filters in the file dialog, and the first entry is what infoOf() falls
// back to. Filter texts must differ from each other, as fileDialog() finds the chosen kind by
// comparing them.
constexpr FormatInfo kFormats[] = {
    {SheetFormat::Pdf, "pdf", ".pdf", "PDF document (*.pdf)"},
    {SheetFormat::Png, "png", ".png", "PNG images, one per page (*.png)"},
    {SheetFormat::Text, "txt", ".txt", "Text for forums (*.txt)"},
};

const FormatInfo &infoOf(SheetFormat f)
{
    for (const FormatInfo &i : kFormats)
        if (i.format == f)
            return i;
    return kFormats[0];
}

} // namespace

// Settles the kind when the path's extension and the dialog's filter disagree. An extension the
// user typed wins: "blues.txt" under the PDF filter, with a PDF suggested, becomes text.
ExportChoice exportChoiceFrom(const std::string &path, SheetFormat filtered,
                              const ExportChoice &suggestion)
{
    ExportChoice choice{path, filtered};
    const std::optional<SheetFormat> named = sheetFormatOf(path);
    if (!named) {
        // Appended rather than exchanged, so nothing the user typed is cut off: "blues" under the
        // PNG filter becomes "blues.png".
        choice.path += infoOf(filtered).extension;
    } else if (*named != filtered && *named == suggestion.format &&
               filtered != suggestion.format) {
        // The user picked another kind but kept the suggested name: the new kind wins.
        choice.path.resize(choice.path.size() - std::strlen(infoOf(*named).extension));
        // With "blues.pdf" suggested and the PNG filter picked, the four characters of ".pdf" are
        // dropped and the path ends as "blues.png"; the format is already the filter's.
        choice.path += infoOf(filtered).extension;
    } else {
        choice.format = *named;
    }
    return choice;
}

namespace {

std::optional<ExportChoice> fileDialog(QWidget *window, const ExportChoice &suggestion)
{
    QStringList filters;
    for (const FormatInfo &i : kFormats)
        filters << QString::fromLatin1(i.filter);
    // Goes in as the filter to preselect and comes back as the one the user left selected.
    QString selected = QString::fromLatin1(infoOf(suggestion.format).filter);
    const QString path = QFileDialog::getSaveFileName(
        window, QStringLiteral("Export Tab"), QString::fromStdString(suggestion.path),
        filters.join(QStringLiteral(";;")), &selected);
    if (path.isEmpty())
        return std::nullopt;
    // Holds when the returned filter text matches no entry of the table.
    SheetFormat filtered = suggestion.format;
    for (const FormatInfo &i : kFormats)
        if (selected == QString::fromLatin1(i.filter))
            filtered = i.format;
    return exportChoiceFrom(path.toStdString(), filtered, suggestion);
}

void previewDialog(QWidget *window, QPrinter &printer,
                   const std::function<void(QPrinter *)> &paint)
{
    QPrintPreviewDialog dialog(&printer, window);
    dialog.setWindowTitle(QStringLiteral("Print Tab"));
    dialog.resize(800, 900);
    // Qt asks for the pages again whenever the preview needs them, so paint may run several times.
    // Capturing it by reference works because exec() returns only after the dialog is closed.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&paint](QPrinter *p) { paint(p); });
    dialog.exec();
}

SheetDialogs &dialogs()
{
    static SheetDialogs d{fileDialog, previewDialog};
    return d;
}

ui::WindowId ownerId() { return ui::mainWindowId(); }

// True tells the calling command to stop; the user has then already been told why.
bool noSong()
{
    if (midifile::loadedTrackCount > 0)
        return false;
    ui::messageBox("No song is loaded, so there is no tab to take away.", "Tab Sheet",
                   ui::MessageIcon::Information, ownerId());
    return true;
}

// The file of the song shown: File > New empties the play list but leaves the song.
const std::string &loadedPath() { return midifile::loadedSongPath; }

std::string joined(const std::vector<std::string> &lines)
{
    std::string text;
    for (const std::string &l : lines)
        text += (text.empty() ? "" : "\n") + l;
    return text;
}

void tellNotWritten(const WrittenSheet &written)
{
    const std::string kept = written.paths.empty()
                                 ? "Any file of that name is as it was."
                                 : "Only these files were written:\n" + joined(written.paths);
    ui::messageBox("The tab sheet was not written (" + written.problem + "). " + kept,
                   "Export Tab", ui::MessageIcon::Exclamation, ownerId());
}

} // namespace

// Each empty member puts the built-in dialog back. The previous pair is copied before either is
// replaced, so a caller can restore it later.
SheetDialogs setSheetDialogs(SheetDialogs d)
{
    SheetDialogs previous = dialogs();
    dialogs().askExportFile = d.askExportFile ? std::move(d.askExportFile) : fileDialog;
    dialogs().printWithPreview =
        d.printWithPreview ? std::move(d.printWithPreview) : previewDialog;
    return previous;
}

// Unlike noSong(), gives no message when nothing is loaded, which is why the commands ask noSong()
// first.
std::optional<sheet::SheetInput> shownSheet()
{
    if (midifile::loadedTrackCount <= 0)
        return std::nullopt;
    return shownSongSheet(loadedPath(), showNotes != 0);
}

void exportTab(QWidget *window)
{
    if (noSong())
        return;
    const std::optional<sheet::SheetInput> input = shownSheet();
    if (!input)
        return;

    // The suggestion: the song's name, in the folder and of the kind used last.
    settings::Settings &settings = settings::programSettings();
    ExportChoice suggestion;
    const std::string word = settings.get(kExportFormat);
    for (const FormatInfo &i : kFormats)
        if (word == i.word)
            suggestion.format = i.format;
    const std::filesystem::path song(loadedPath());
    std::filesystem::path folder(settings.get(kExportFolder));
    // With an error code the folder check does not throw; a folder that cannot be examined counts
    // as gone.
    std::error_code ec;
    if (folder.empty() || !std::filesystem::is_directory(folder, ec))
        folder = song.parent_path();
    // "/music/blues.mid" with the stored folder "/tabs" and kind PNG suggests "/tabs/blues.png".
    suggestion.path =
        (folder / (song.stem().string() + infoOf(suggestion.format).extension)).string();

    const std::optional<ExportChoice> choice = dialogs().askExportFile(window, suggestion);
    if (!choice)
        return;
    ui::setBusyCursor(true);
    const WrittenSheet written = writeSheet(*input, choice->path, choice->format);
    ui::setBusyCursor(false);
    // Returning here keeps the stored folder and kind as they were after a failed export.
    if (!written.problem.empty()) {
        tellNotWritten(written);
        return;
    }
    // Pages left over do not make the export a failure: the choice is still stored below.
    if (!written.leftOver.empty())
        ui::messageBox("The tab sheet was written, but these pages of the earlier sheet of that "
                       "name could not be removed:\n" + joined(written.leftOver),
                       "Export Tab", ui::MessageIcon::Information, ownerId());
    settings.set(kExportFolder, std::filesystem::path(choice->path).parent_path().string());
    settings.set(kExportFormat, infoOf(choice->format).word);
}

// Changes the layout it is given, as the page breaks depend on the printer's current paper.
void paintSheetOnPrinter(QPrinter &printer, sheet::SheetLayout &layout)
{
    const QSizeF paper = printer.pageLayout().fullRectPoints().size();
    const sheet::PageMetrics metrics = sheet::pageMetrics(paper, sheet::SheetStyle{}.lineColumns());
    sheet::paginate(layout, metrics.linesPerPage);
    QPainter painter;
    if (!painter.begin(&printer))
        return;
    // The layout's own margins are kept; the printer's unprintable edge is inside them.
    const double dotsPerPoint = printer.resolution() / 72.0;
    // Scaling comes first, so the shift is in points: at 600 dpi an 18 point margin moves the
    // origin by 150 dots, from the printable area's corner to the paper's.
    const QPointF paperOrigin = printer.pageLayout().paintRectPoints().topLeft();
    painter.scale(dotsPerPoint, dotsPerPoint);
    painter.translate(-paperOrigin);
    // The painter starts on the first page, so three pages need two newPage() calls and no blank
    // sheet follows.
    for (int p = 0; p < static_cast<int>(layout.pages.size()); ++p) {
        if (p > 0)
            printer.newPage();
        sheet::paintSheetPage(painter, layout, p, metrics);
    }
    painter.end();
}

void printTab(QWidget *window)
{
    if (noSong())
        return;
    const std::optional<sheet::SheetInput> input = shownSheet();
    if (!input)
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(sheet::defaultPageSize());
    printer.setDocName(QString::fromStdString(input->title));
    const sheet::SheetLayout base = sheet::layoutSheet(*input);
    // Every request paginates its own copy, so a change of paper in the preview starts from the
    // unpaged layout. The callback refers to a local, so a replacement dialog must not call it
    // after returning.
    dialogs().printWithPreview(window, printer, [&base](QPrinter *p) {
        sheet::SheetLayout layout = base;
        paintSheetOnPrinter(*p, layout);
    });
}

} // namespace qorvina::shell
