// startup-timer QORVINA SONG RUNS [PLAYED]: times whole processes of the program from exec.
// Each command-line run (--tab of SONG, --version) is timed from fork to its exit; each
// window run from fork to the main window's first paint, which the program stamps with the
// monotonic clock into the file QORVINA_STARTUP_STAMP names, and is then ended with SIGTERM.
// With PLAYED, the window is also started with that song on its command line (so that it
// plays at once) on the capture device and on the built-in synthesizer with each SoundFont
// found: the first paint, the first note after it (the synthesizer stamps the first note-on
// it receives into the same file; the capture device's file has its time) and the
// process's VmRSS two seconds after start. Prints the median, the fastest and the slowest
// of RUNS runs of each (of RUNS / 4, at least 3, for the memory), the configurations
// interleaved run by run.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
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
    for (const std::string &e : env) {
        if (e.back() == '=') // NAME= takes the variable away
            unsetenv(e.substr(0, e.size() - 1).c_str());
        else
            putenv(const_cast<char *>(e.c_str()));
    }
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

/// The word's monotonic time in nanoseconds from the stamp file's lines ("mapped N", "note N"),
/// 0 when it is not there yet.
long long stamped(const std::string &stamp, const std::string &word)
{
    std::ifstream in(stamp);
    std::string w;
    long long t = 0;
    while (in >> w >> t)
        if (w == word)
            return t;
    return 0;
}

/// The first note-on's monotonic time in nanoseconds in a capture file, 0 when none yet.
long long capturedNote(const std::string &capture)
{
    std::ifstream in(capture);
    std::string line;
    while (std::getline(in, line)) {
        unsigned long long us = 0;
        unsigned status = 0, key = 0, velocity = 0;
        if (std::sscanf(line.c_str(), "%llu msg %x %x %x", &us, &status, &key, &velocity) == 4 &&
            (status & 0xF0) == 0x90 && velocity > 0)
            return static_cast<long long>(us) * 1000;
    }
    return 0;
}

/// Reads a variable-length quantity of a Standard MIDI File.
uint32_t readVlq(const std::vector<unsigned char> &b, size_t &p)
{
    uint32_t v = 0;
    while (p < b.size()) {
        const unsigned char c = b[p++];
        v = (v << 7) | (c & 0x7F);
        if (!(c & 0x80))
            break;
    }
    return v;
}

/// Milliseconds into the song of its first note-on (through its tempo events): how much
/// later than the song's start its first note sounds. -1 when the file cannot be read.
double firstNoteInSong(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), {});
    if (b.size() < 14 || std::memcmp(b.data(), "MThd", 4) != 0)
        return -1;
    const int division = (b[12] << 8) | b[13];
    std::vector<std::pair<uint32_t, uint32_t>> tempos; // tick, µs per quarter note
    uint32_t firstNote = UINT32_MAX;
    for (size_t p = 8 + ((b[4] << 24) | (b[5] << 16) | (b[6] << 8) | b[7]); p + 8 <= b.size();) {
        const size_t end = std::min(b.size(), p + 8 + ((b[p + 4] << 24) | (b[p + 5] << 16) | (b[p + 6] << 8) | b[p + 7]));
        size_t q = p + 8;
        uint32_t tick = 0;
        unsigned char status = 0;
        while (q < end) {
            tick += readVlq(b, q);
            if (q < end && (b[q] & 0x80))
                status = b[q++];
            if (status == 0xFF || status == 0xF0 || status == 0xF7) {
                const unsigned char type = status == 0xFF && q < end ? b[q++] : 0;
                const uint32_t length = readVlq(b, q);
                if (type == 0x51 && length == 3 && q + 3 <= end)
                    tempos.push_back({tick, (b[q] << 16) | (b[q + 1] << 8) | b[q + 2]});
                q += length;
                status = 0; // no running status across them
            } else {
                const size_t n = (status & 0xE0) == 0xC0 ? 1 : 2;
                if ((status & 0xF0) == 0x90 && q + 1 < end && b[q + 1] > 0)
                    firstNote = std::min(firstNote, tick);
                q += n;
            }
        }
        p = end;
    }
    if (firstNote == UINT32_MAX || division <= 0 || (division & 0x8000))
        return -1;
    std::sort(tempos.begin(), tempos.end());
    double ms = 0;
    uint32_t at = 0, tempo = 500000;
    for (const auto &[tick, t] : tempos) {
        if (tick >= firstNote)
            break;
        ms += (tick - at) * tempo / 1000.0 / division;
        at = tick;
        tempo = t;
    }
    return ms + (firstNote - at) * tempo / 1000.0 / division;
}

long long vmRssKiB(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atoll(line.c_str() + 6);
    return -1;
}

/// One window run: the configuration's environment and command line.
struct Config {
    std::string name;
    std::vector<std::string> env;
    std::string capture; ///< the capture file, when the device is the capture device
};

struct Run {
    double paint = -1; ///< ms from fork to the first paint
    double note = NAN; ///< ms from the first paint to the first note (before it: negative)
    double rssMiB = -1;
};

/// Starts the window (with song, when not empty), waits for its first paint, for its first
/// note when song is given, and with memory until two seconds after the fork; then ends it.
Run runWindow(const std::string &program, const std::string &song, const Config &c, const std::string &folder,
              bool memory)
{
    const std::string stamp = folder + "/stamp";
    std::remove(stamp.c_str());
    if (!c.capture.empty())
        std::remove(c.capture.c_str());
    std::vector<std::string> all = c.env;
    all.push_back("QORVINA_STARTUP_STAMP=" + stamp);
    all.push_back("XDG_CONFIG_HOME=" + folder + "/config");
    all.push_back("XDG_DATA_HOME=" + folder + "/data");
    std::vector<std::string> args{program};
    if (!song.empty())
        args.push_back(song);
    const long long t0 = nowNs();
    const pid_t pid = start(args, all);
    long long mapped = 0, note = 0;
    bool alive = true;
    for (int i = 0; i < 20000 && alive; ++i) { // at most 10 s
        mapped = mapped ? mapped : stamped(stamp, "mapped");
        if (!song.empty() && !note)
            note = c.capture.empty() ? stamped(stamp, "note") : capturedNote(c.capture);
        if (mapped && (song.empty() || note))
            break;
        alive = waitpid(pid, nullptr, WNOHANG) != pid;
        usleep(500);
    }
    Run r;
    if (alive && memory) {
        const long long due = t0 + 2000000000LL;
        if (nowNs() < due)
            usleep(static_cast<useconds_t>((due - nowNs()) / 1000));
        const long long kib = vmRssKiB(pid);
        r.rssMiB = kib < 0 ? -1 : kib / 1024.0;
    }
    if (alive) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    if (mapped)
        r.paint = (mapped - t0) / 1e6;
    if (mapped && note)
        r.note = (note - mapped) / 1e6;
    return r;
}

/// Milliseconds from fork to the main window's first paint; negative when none came.
double timeToWindow(const std::string &program, const std::vector<std::string> &env, const std::string &folder)
{
    return runWindow(program, {}, {"", env, ""}, folder, false).paint;
}

/// Prints the median, fastest and slowest of ms and returns the median (-1 when a run
/// failed: a NaN, or a negative value where values cannot be negative).
double report(const std::string &what, std::vector<double> ms, double goal, const char *unit = "ms",
              bool mayBeNegative = false)
{
    const bool failed = std::any_of(ms.begin(), ms.end(), [&](double v) { return std::isnan(v) || (v < 0 && !mayBeNegative); });
    if (ms.empty() || failed) {
        std::printf("%-44s failed\n", what.c_str());
        return -1;
    }
    std::sort(ms.begin(), ms.end());
    const double median = ms.size() % 2 ? ms[ms.size() / 2] : (ms[ms.size() / 2 - 1] + ms[ms.size() / 2]) / 2;
    std::printf("%-44s median %7.2f %-3s fastest %7.2f  slowest %7.2f", what.c_str(), median, unit, ms.front(),
                ms.back());
    if (goal > 0)
        std::printf("  (goal <= %.0f %s: %s)", goal, unit, median <= goal ? "met" : "NOT met");
    std::printf("\n");
    return median;
}

const char *const kSoundFonts[][2] = {
    {"FluidR3_GM", "/usr/share/sounds/sf2/FluidR3_GM.sf2"},
    {"TimGM6mb", "/usr/share/sounds/sf2/TimGM6mb.sf2"},
};

/// The capture device and the built-in synthesizer on the default SoundFont and on each
/// one of kSoundFonts that is installed, each writing into folder.
std::vector<Config> songConfigs(const std::string &folder)
{
    const std::string wav = "QORVINA_SYNTH_WAV=" + folder + "/synth.wav";
    std::vector<Config> out;
    out.push_back({"capture device", {"QORVINA_MIDI_CAPTURE=" + folder + "/capture.txt"}, folder + "/capture.txt"});
    char target[1024] = {};
    const ssize_t n = readlink("/usr/share/sounds/sf2/default-GM.sf2", target, sizeof target - 1);
    const std::string shown = n > 0 ? std::string(target, n) : std::string("the first found");
    char resolved[4096] = {};
    const std::string real = realpath("/usr/share/sounds/sf2/default-GM.sf2", resolved) ? resolved : shown;
    out.push_back({"synth, default (" + real.substr(real.rfind('/') + 1) + ")",
                   {wav, "QORVINA_MIDI_CAPTURE=", "QORVINA_SOUNDFONT="}, ""});
    for (const auto &font : kSoundFonts)
        if (::access(font[1], R_OK) == 0)
            out.push_back({std::string("synth, ") + font[0], {wav, "QORVINA_MIDI_CAPTURE=", std::string("QORVINA_SOUNDFONT=") + font[1]}, ""});
    return out;
}

/// The window with played on its command line, in every configuration, run by run in turn.
void timeSongWindows(const std::string &program, const std::string &played, int runs, const std::string &folder)
{
    const std::vector<Config> configs = songConfigs(folder);
    std::vector<std::vector<double>> paint(configs.size()), note(configs.size()), rss(configs.size());
    timeToWindow(program, configs.back().env, folder); // the SoundFont in the page cache for every run alike
    for (int i = 0; i < runs; ++i)
        for (size_t c = 0; c < configs.size(); ++c) {
            const Run r = runWindow(program, played, configs[c], folder, false);
            paint[c].push_back(r.paint);
            note[c].push_back(r.note);
        }
    const int memoryRuns = std::max(3, runs / 4);
    for (int i = 0; i < memoryRuns; ++i)
        for (size_t c = 0; c < configs.size(); ++c)
            rss[c].push_back(runWindow(program, played, configs[c], folder, true).rssMiB);
    const double leadIn = firstNoteInSong(played);
    std::printf("the window with %s named on the command line, playing at once (its first note %.0f ms "
                "into the song):\n",
                played.substr(played.rfind('/') + 1).c_str(), leadIn);
    const double capturePaint = report("  first paint, " + configs[0].name, paint[0], 0);
    for (size_t c = 1; c < configs.size(); ++c)
        report("  first paint, " + configs[c].name, paint[c], capturePaint > 0 ? 1.5 * capturePaint : 0);
    // The song's start after the first paint: its first note's time less the note's time
    // in the song.
    for (size_t c = 0; c < configs.size(); ++c) {
        for (double &ms : note[c])
            ms -= leadIn >= 0 ? leadIn : NAN;
        report("  song's start after paint, " + configs[c].name, note[c], c == 0 ? 0 : 150, "ms", true);
    }
    for (size_t c = 0; c < configs.size(); ++c)
        report("  VmRSS 2 s after start, " + configs[c].name, rss[c], c == 0 ? 0 : 80, "MiB");
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: %s QORVINA SONG RUNS [PLAYED]\n", argv[0]);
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
        if (argc == 5)
            timeSongWindows(program, argv[4], runs, folder);
    }
    std::string cleanup = std::string("rm -rf '") + folder + "'";
    return std::system(cleanup.c_str()) == 0 ? 0 : 1;
}
