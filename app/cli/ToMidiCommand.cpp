// `qorvina --to-midi OUT IN`: the Standard MIDI File a tune, score or tab is played from,
// written for any other player.
#include "TabCommand.h"
#include "SongModel.h"

#include "SheetFiles.h"
#include "TextSongWindow.h"

namespace qorvina::shell {

std::string writeFileAtomically(const std::string &path, const std::vector<uint8_t> &bytes)
{
    // The sheet's writer: through a link to the file it names, the replaced file's mode kept,
    // a read-only file or a folder refused.
    std::vector<std::string> placed;
    const std::string problem = sheet::writeFilesAtomically({{path, std::string(bytes.begin(), bytes.end())}}, placed);
    const std::string prefix = "cannot write " + path + ": ";
    return problem.rfind(prefix, 0) == 0 ? problem.substr(prefix.size()) : problem;
}

bool readMidiFile(const std::string &path, std::vector<uint8_t> &bytes)
{
    // A regular file only, read without blocking: a folder or a FIFO is no song.
    std::string content, error;
    if (!import::readWholeFile(path, content, error))
        return false;
    bytes.assign(content.begin(), content.end());
    return true;
}

std::string toMidiUsageText(const std::string &program)
{
    return "usage: " + program +
           " --to-midi OUT.mid [--key NAME] [--octave N] [--tuning NAME] [--tune N]"
           " [--read-as NAME] FILE";
}

int runToMidiCommand(const std::string &program, const std::vector<std::string> &args,
                     std::ostream &out, std::ostream &err)
{
    TabOptions options;
    std::string problem = args.empty() || args[0].empty() ? "--to-midi needs the file to write" : "";
    if (problem.empty())
        problem = parseTabOptions(std::vector<std::string>(args.begin() + 1, args.end()), options);
    if (!problem.empty()) {
        err << program << ": " << problem << '\n' << toMidiUsageText(program) << '\n';
        return kExitUsage;
    }
    song::shownSong().chooseHarp(options.key, options.octave);
    song::shownSong().changeTuning(options.tuning);
    harp::buildTabTable();
    import::ImportOptions importOptions;
    importOptions.harp = chosenTabHarp();
    importOptions.tune = options.tune;
    importOptions.notation = options.reading;
    import::ImportResult song = import::importSongFile(options.file, importOptions);
    if (song.format == import::SongFormat::Midi) {
        if (!readMidiFile(options.file, song.midi)) {
            err << program << ": " << options.file << ": the file cannot be opened\n";
            return kExitNotLoaded;
        }
    } else if (!song.converted()) {
        err << program << ": " << midifile::importFailureText(options.file, song) << '\n';
        return kExitNotLoaded;
    }
    if (!song.warnings.empty())
        err << program << ": left out of " << options.file << ":\n" << song.warnings;
    if (const std::string reason = writeFileAtomically(args[0], song.midi); !reason.empty()) {
        err << program << ": cannot write " << args[0] << ": " << reason << '\n';
        return kExitUsage;
    }
    out << args[0] << '\n';
    return kExitLoaded;
}

} // namespace qorvina::shell
