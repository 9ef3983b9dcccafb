// `qorvina --to-midi OUT IN`: the Standard MIDI File a tune, score or tab is played from,
// written for any other player.
#include "TabCommand.h"

#include "HarpModel.h"
#include "SongImport.h"
#include "TextSongWindow.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace qorvina::shell {

std::string writeFileAtomically(const std::string &path, const std::vector<uint8_t> &bytes)
{
    const std::string temporary = path + ".part";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return std::strerror(errno);
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const std::string reason = std::strerror(errno);
            ::close(fd);
            ::unlink(temporary.c_str());
            return reason;
        }
        written += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0 || ::rename(temporary.c_str(), path.c_str()) != 0) {
        const std::string reason = std::strerror(errno);
        ::unlink(temporary.c_str());
        return reason;
    }
    return {};
}

bool readMidiFile(const std::string &path, std::vector<uint8_t> &bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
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
    harp::harpKey = static_cast<int16_t>(options.key);
    harp::harpOctave = static_cast<int16_t>(options.octave);
    harp::harpTuning = static_cast<int16_t>(options.tuning);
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
