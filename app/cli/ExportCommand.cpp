/*
 * Writes the loaded song's tab sheet to disk and carries out the command-line export around it.
 * runExportCommand first takes its own output name out of the arguments and leaves the rest to
 * parseTabOptions, then loads the song, builds the sheet input from the shared shown song and
 * hands it to writeSheet. That lays the sheet out, renders text here or has paintSheet make the
 * PDF or PNG bytes, and puts the files in place together. Bad options are reported before a song
 * is loaded.
 */
#include "ExportCommand.h"
#include "SongModel.h"

#include "PlayList.h"
#include "ShownTrackKey.h"
#include "SheetText.h"
#include "SongSheet.h"
#include "TabCommand.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <strings.h>

namespace qorvina::shell {
namespace {

bool endsWith(const std::string &s, const char *suffix)
{
    const std::size_t n = std::strlen(suffix);
    // The name must be longer than the suffix, so a bare ".pdf" does not count as a PDF name,
    // while "a.PDF" does: its last four characters are compared without regard to case.
    return s.size() > n && strcasecmp(s.c_str() + s.size() - n, suffix) == 0;
}

} // namespace

std::optional<SheetFormat> sheetFormatOf(const std::string &path)
{
    if (endsWith(path, ".pdf"))
        return SheetFormat::Pdf;
    if (endsWith(path, ".png"))
        return SheetFormat::Png;
    if (endsWith(path, ".txt"))
        return SheetFormat::Text;
    return std::nullopt;
}

sheet::SheetInput shownSongSheet(const std::string &path, bool showNotes)
{
    sheet::SheetInput input = sheet::songSheetInput(path, showNotes);
    if (!song::shownSong().displayNotes().empty())
        input.position = harp::harpPosition(song::shownSong().harpKey(), summarizeShownTrack().key.tonic);
    return input;
}

WrittenSheet writeSheet(const sheet::SheetInput &input, const std::string &path,
                        SheetFormat format)
{
    WrittenSheet result;
    sheet::SheetLayout layout = sheet::layoutSheet(input);
    std::vector<sheet::OutputFile> files;
    if (format == SheetFormat::Text) {
        files.push_back({path, sheet::renderText(layout)});
    } else {
        files = paintSheet(layout, input.title, path, format, result.problem);
        // Returning before the write leaves paths empty, which runExportCommand reports as
        // "nothing was written".
        if (!result.problem.empty())
            return result;
    }
    result.problem = sheet::writeFilesAtomically(files, result.paths);
    // Old pages are cleared after the new ones are in place, so a failed write does not reach this
    // step. The page count tells which numbers are stale: a three-page sheet over a five-page one
    // leaves pages 4 and 5 to remove.
    if (result.problem.empty() && format == SheetFormat::Png)
        result.leftOver = sheet::removeStalePages(path, static_cast<int>(files.size()));
    return result;
}

namespace {

// Takes "--export OUT" or "--export=OUT" out of args into outPath; what is left goes to
// rest (everything from "--" on as it stands). A problem to report, or nothing.
std::string takeExportPath(const std::vector<std::string> &args, std::string &outPath,
                           std::vector<std::string> &rest)
{
    bool haveOut = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        if (a == "--") {
            // The "--" goes along too, because parseTabOptions needs it to read the words after it
            // as file names, even one called "--export".
            rest.insert(rest.end(), args.begin() + static_cast<long>(i), args.end());
            break;
        }
        if (a == "--export" || a.rfind("--export=", 0) == 0) {
            if (haveOut)
                return "--export given twice";
            // A bare "--export=" gives an empty name here, which the format check in
            // runExportCommand then turns down. In the two-word form the next word is taken
            // whatever it looks like.
            if (a != "--export")
                outPath = a.substr(std::strlen("--export="));
            else if (i + 1 < args.size())
                outPath = args[++i];
            else
                return "--export needs a file name";
            haveOut = true;
            continue;
        }
        rest.push_back(a);
    }
    return {};
}

} // namespace

int runExportCommand(const std::string &program, const std::vector<std::string> &args,
                     std::ostream &out, std::ostream &err)
{
    auto usage = [&](const std::string &problem) {
        err << program << ": " << problem << '\n' << exportUsageText(program) << '\n';
        return kExitUsage;
    };
    // --export OUT is this command's own; the rest choose the song and the harp.
    std::string outPath;
    std::vector<std::string> rest;
    if (const std::string problem = takeExportPath(args, outPath, rest); !problem.empty())
        return usage(problem);
    const std::optional<SheetFormat> format = sheetFormatOf(outPath);
    if (outPath.empty() || !format)
        return usage("cannot tell the kind of sheet from '" + outPath +
                     "': name it .pdf, .png or .txt");
    TabOptions options;
    const std::string problem = parseTabOptions(rest, options);
    if (!problem.empty())
        return usage(problem);

    const CommandSong song = loadCommandSong(options, err);
    int status = kExitNotLoaded;
    if (song.loaded) {
        const WrittenSheet written =
            writeSheet(shownSongSheet(options.file, options.notes), outPath, *format);
        for (const std::string &p : written.paths)
            out << p << '\n';
        if (!written.problem.empty()) {
            err << program << ": " << written.problem
                << (written.paths.empty() ? "; nothing was written"
                                          : "; only the files above were written")
                << '\n';
            // A song that loaded but whose sheet failed shares the status of bad options, as the
            // help text promises. Pages left over from an earlier sheet are reported below but
            // still count as success.
            status = kExitUsage;
        } else {
            for (const std::string &left : written.leftOver)
                err << program << ": a page of the earlier sheet was left: " << left << '\n';
            status = kExitLoaded;
        }
    } else {
        err << program << ": " << options.file << " could not be loaded; no sheet written\n";
    }
    PlayListClear();
    return status;
}

} // namespace qorvina::shell
