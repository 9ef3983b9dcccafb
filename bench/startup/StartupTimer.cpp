// startup-timer QORVINA SONG RUNS: times whole processes of the program from exec. Each
// command-line run (--tab of SONG, --version) is timed from fork to its exit; each window
// run from fork to the main window's first paint, which the program stamps with the
// monotonic clock into the file QORVINA_STARTUP_STAMP names, and is then ended with SIGTERM.
// Prints the median, the fastest and the slowest of RUNS runs of each, in milliseconds.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

namespace {

long long nowNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

/// Starts program with args, its output thrown away, with env (NAME=value) added.
pid_t start(const std::vector<std::string> &args, const std::vector<std::string> &env)
{
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 1);
    dup2(null, 2);
    for (const std::string &e : env)
        putenv(const_cast<char *>(e.c_str()));
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

/// Milliseconds from fork to exit of one run; negative when it failed.
double timeToExit(const std::vector<std::string> &args)
{
    const long long t0 = nowNs();
    const pid_t pid = start(args, {});
    int status = 0;
    waitpid(pid, &status, 0);
    const long long t1 = nowNs();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return (t1 - t0) / 1e6;
}

/// Milliseconds from fork to the main window's first paint; negative when none came.
double timeToWindow(const std::string &program, const std::vector<std::string> &env, const std::string &folder)
{
    const std::string stamp = folder + "/stamp";
    std::remove(stamp.c_str());
    std::vector<std::string> all = env;
    all.push_back("QORVINA_STARTUP_STAMP=" + stamp);
    all.push_back("XDG_CONFIG_HOME=" + folder + "/config");
    all.push_back("XDG_DATA_HOME=" + folder + "/data");
    const long long t0 = nowNs();
    const pid_t pid = start({program}, all);
    long long mapped = 0;
    for (int i = 0; i < 20000 && mapped == 0; ++i) { // at most 10 s
        std::ifstream in(stamp);
        std::string word;
        if (in >> word >> mapped && word == "mapped")
            break;
        mapped = 0;
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return -1;
        usleep(500);
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return mapped ? (mapped - t0) / 1e6 : -1;
}

void report(const char *what, std::vector<double> ms, double goal)
{
    if (ms.empty() || *std::min_element(ms.begin(), ms.end()) < 0) {
        std::printf("%-44s failed\n", what);
        return;
    }
    std::sort(ms.begin(), ms.end());
    const double median = ms.size() % 2 ? ms[ms.size() / 2] : (ms[ms.size() / 2 - 1] + ms[ms.size() / 2]) / 2;
    std::printf("%-44s median %7.2f ms  fastest %7.2f  slowest %7.2f", what, median, ms.front(), ms.back());
    if (goal > 0)
        std::printf("  (goal <= %.0f ms: %s)", goal, median <= goal ? "met" : "NOT met");
    std::printf("\n");
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s QORVINA SONG RUNS\n", argv[0]);
        return 2;
    }
    const std::string program = argv[1], song = argv[2];
    const int runs = std::max(1, std::atoi(argv[3]));
    char folderTemplate[] = "/tmp/qorvina-startup.XXXXXX";
    const char *folder = mkdtemp(folderTemplate);
    if (!folder)
        return 1;
    std::printf("%d runs of each, whole processes\n", runs);

    std::vector<double> tab, version, capture, synth;
    timeToExit({program, "--tab", song}); // the files in the page cache for every run alike
    for (int i = 0; i < runs; ++i) {
        tab.push_back(timeToExit({program, "--tab", song}));
        version.push_back(timeToExit({program, "--version"}));
    }
    report("qorvina --tab SONG (exec to exit)", tab, 10);
    report("qorvina --version (exec to exit)", version, 0);
    if (!std::getenv("DISPLAY")) {
        std::printf("no display: the window was not timed\n");
    } else {
        const std::string capturePath = std::string(folder) + "/capture.txt";
        const std::string wav = std::string(folder) + "/synth.wav";
        for (int i = 0; i < runs; ++i) {
            capture.push_back(timeToWindow(program, {"QORVINA_MIDI_CAPTURE=" + capturePath}, folder));
            synth.push_back(timeToWindow(program, {"QORVINA_SYNTH_WAV=" + wav}, folder));
        }
        report("window mapped, capture device (exec to paint)", capture, 100);
        report("window mapped, built-in synth (exec to paint)", synth, 0);
    }
    std::string cleanup = std::string("rm -rf '") + folder + "'";
    return std::system(cleanup.c_str()) == 0 ? 0 : 1;
}
