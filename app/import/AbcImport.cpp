#include "AbcImport.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <map>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace qorvina::import {
namespace {

// ---- The tunes of a file

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// ---- A folder of its own for the converter, always removed

class TemporaryFolder {
public:
    TemporaryFolder()
    {
        const char *base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/qorvina-abc-XXXXXX";
        if (::mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~TemporaryFolder()
    {
        std::error_code ignored;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ignored);
    }
    TemporaryFolder(const TemporaryFolder &) = delete;
    TemporaryFolder &operator=(const TemporaryFolder &) = delete;
    const std::string &path() const { return path_; }

private:
    std::string path_;
};

// ---- Running abc2midi

struct ProcessRun {
    bool started = false;
    bool timedOut = false;
    int status = -1;
    std::string output; ///< standard output and error together
    int spawnError = 0;
};

// Reads the child's output until it closes or the time is up.
void collectOutput(int fd, ProcessRun &run, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    char buffer[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            run.timedOut = true;
            return;
        }
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            continue;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        if (run.output.size() < 1024 * 1024)
            run.output.append(buffer, static_cast<std::size_t>(n));
    }
}

// Runs the program with its arguments as a list (no shell), its output collected, killed when
// it takes longer than timeoutMs.
ProcessRun runProcess(const std::vector<std::string> &args, const std::string &folder, int timeoutMs)
{
    ProcessRun run;
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        run.spawnError = errno;
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    run.spawnError = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (run.spawnError == 0) {
        run.started = true;
        collectOutput(pipeFds[0], run, timeoutMs);
        if (run.timedOut)
            ::kill(pid, SIGKILL);
        while (::waitpid(pid, &run.status, 0) < 0 && errno == EINTR) {
        }
    }
    ::close(pipeFds[0]);
    return run;
}

// abc2midi's errors ("Error in line-char 6-4 : Sustained notes beyond end of track") as
// "line 6, column 4: ..." lines; its warnings are left out.
std::string converterErrors(const std::string &output)
{
    std::string errors;
    std::size_t start = 0;
    while (start < output.size()) {
        const std::size_t end = std::min(output.find('\n', start), output.size());
        std::string_view line = trimmed(std::string_view(output).substr(start, end - start));
        start = end + 1;
        if (line.substr(0, 5) != "Error")
            continue;
        int lineNo = 0, column = 0;
        const std::size_t colon = line.find(" : ");
        const std::string head(line.substr(0, colon));
        if (colon != std::string_view::npos && std::sscanf(head.c_str(), "Error in line-char %d-%d", &lineNo, &column) == 2)
            errors += "line " + std::to_string(lineNo) + ", column " + std::to_string(column + 1) + ": " +
                      std::string(line.substr(colon + 3)) + "\n";
        else
            errors += std::string(line) + "\n";
    }
    return errors;
}

std::optional<int> pickTune(const std::vector<TuneTitle> &tunes, const ImportOptions &options, ImportResult &result)
{
    if (options.tune > 0) {
        for (const TuneTitle &t : tunes)
            if (t.number == options.tune)
                return t.number;
        result.error = "it has no tune X:" + std::to_string(options.tune);
        return std::nullopt;
    }
    if (tunes.size() > 1 && options.chooseTune) {
        const int index = options.chooseTune(tunes);
        if (index < 0 || static_cast<std::size_t>(index) >= tunes.size()) {
            result.cancelled = true;
            return std::nullopt;
        }
        return tunes[static_cast<std::size_t>(index)].number;
    }
    return tunes.front().number;
}

std::string titleOfTune(const std::vector<TuneTitle> &tunes, int number)
{
    for (const TuneTitle &t : tunes)
        if (t.number == number)
            return t.title;
    return {};
}

} // namespace

std::vector<TuneTitle> listAbcTunes(std::string_view content)
{
    std::vector<TuneTitle> tunes;
    std::size_t start = 0;
    bool wantTitle = false;
    while (start < content.size()) {
        const std::size_t end = std::min(content.find('\n', start), content.size());
        const std::string_view line = trimmed(content.substr(start, end - start));
        start = end + 1;
        if (line.substr(0, 2) == "X:") {
            tunes.push_back({std::atoi(std::string(line.substr(2)).c_str()), {}});
            wantTitle = true;
        } else if (wantTitle && line.substr(0, 2) == "T:") {
            tunes.back().title = std::string(trimmed(line.substr(2)));
            wantTitle = false;
        }
    }
    return tunes;
}

ImportResult readAbc(std::string_view content, const ImportOptions &options)
{
    ImportResult result;
    result.format = SongFormat::Abc;
    const std::vector<TuneTitle> tunes = listAbcTunes(content);
    if (tunes.empty()) {
        result.error = "it holds no tune (no X: line)";
        return result;
    }
    const std::optional<int> number = pickTune(tunes, options, result);
    if (!number)
        return result;
    TemporaryFolder folder;
    if (folder.path().empty()) {
        result.error = std::string("no temporary folder could be made: ") + std::strerror(errno);
        return result;
    }
    const std::string in = folder.path() + "/tune.abc", out = folder.path() + "/tune.mid";
    if (!(std::ofstream(in, std::ios::binary) << content)) {
        result.error = "the tune could not be written for the converter";
        return result;
    }
    const ProcessRun run = runProcess(
        {options.abc2midi, in, std::to_string(*number), "-o", out, "-NCOM", "-quiet"}, folder.path(), options.timeoutMs);
    const std::string errors = converterErrors(run.output);
    std::ifstream midi(out, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(midi)), std::istreambuf_iterator<char>());
    if (!run.started)
        result.error = options.abc2midi + " (the abcmidi package) cannot be run: " + std::strerror(run.spawnError);
    else if (run.timedOut)
        result.error = options.abc2midi + " did not finish within " + std::to_string(options.timeoutMs / 1000) + " s";
    else if (bytes.empty())
        result.error = errors.empty() ? options.abc2midi + " wrote no MIDI file" : errors.substr(0, errors.size() - 1);
    if (!result.error.empty())
        return result;
    result.warnings = errors;
    result.midi = tidyConvertedTune(bytes, titleOfTune(tunes, *number));
    if (result.midi.empty())
        result.error = errors.empty() ? std::string("the tune holds no notes") : errors.substr(0, errors.size() - 1);
    return result;
}

} // namespace qorvina::import
