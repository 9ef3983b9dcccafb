// import-bench [RUNS]: what the tunes that are not MIDI files cost. For a five-minute tune
// written as an ABC tune, a MusicXML score and a text tab, `qorvina --tab` as a whole process
// (abc2midi's start included) against `qorvina --tab` of the same tune as the MIDI file
// `qorvina --to-midi` writes; then a 1 MB MusicXML score loaded into the track store in this
// process. Prints the medians in milliseconds and the ratios; the goals are a ratio of at most
// 2 and a load under 50 ms.
#include "SongLoader.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The tune: eight notes up the C scale from +4 to +7, over and over, at 120 beats a minute:
// 600 quarters, five minutes.
constexpr int kBars = 150;
const char *const kAbcNotes[8] = {"c", "d", "e", "f", "g", "a", "b", "c'"};
const char *const kTabNotes[8] = {"+4", "-4", "+5", "-5", "+6", "-6", "-7", "+7"};
const char *const kSteps[8] = {"C", "D", "E", "F", "G", "A", "B", "C"};

std::string abcTune()
{
    std::string s = "X:1\nT:Five Minutes\nM:4/4\nL:1/4\nQ:1/4=120\nK:C\n";
    for (int bar = 0; bar < kBars; bar += 2) {
        for (int i = 0; i < 8; ++i)
            s += std::string(kAbcNotes[i]) + (i == 3 ? " | " : " ");
        s += "|\n";
    }
    return s;
}

std::string tabTune()
{
    std::string s = "Five Minutes\nKey: C\nTempo 120 BPM\n";
    for (int bar = 0; bar < kBars; bar += 2) {
        for (int i = 0; i < 8; ++i)
            s += std::string(kTabNotes[i]) + (i == 3 ? " | " : " ");
        s += "\n";
    }
    return s;
}

std::string xmlNote(int i, bool lyric)
{
    return std::string("<note><pitch><step>") + kSteps[i % 8] + "</step><octave>" + (i % 8 == 7 ? "6" : "5") +
           "</octave></pitch><duration>1</duration><voice>1</voice><type>quarter</type>" +
           (lyric ? "<lyric number=\"1\"><syllabic>single</syllabic><text>la</text></lyric>" : "") + "</note>";
}

// A score of parts parts and bars measures; with words on the first part.
std::string xmlScore(int parts, int bars)
{
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<score-partwise version=\"4.0\">"
                    "<work><work-title>Five Minutes</work-title></work><part-list>";
    for (int p = 0; p < parts; ++p)
        s += "<score-part id=\"P" + std::to_string(p) + "\"><part-name>Part " + std::to_string(p) +
             "</part-name></score-part>";
    s += "</part-list>";
    for (int p = 0; p < parts; ++p) {
        s += "<part id=\"P" + std::to_string(p) + "\">";
        for (int bar = 0; bar < bars; ++bar) {
            s += "<measure number=\"" + std::to_string(bar + 1) + "\">";
            if (bar == 0)
                s += "<attributes><divisions>1</divisions><key><fifths>0</fifths></key><time><beats>4</beats>"
                     "<beat-type>4</beat-type></time></attributes><direction><sound tempo=\"120\"/></direction>";
            for (int i = 0; i < 4; ++i)
                s += xmlNote(bar % 2 * 4 + i, p == 0);
            s += "</measure>\n";
        }
        s += "</part>";
    }
    return s + "</score-partwise>\n";
}

double millisSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Milliseconds from fork to exit of the program with these arguments; negative on failure.
double timeRun(const std::vector<std::string> &args)
{
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 1);
        dup2(null, 2);
        std::vector<char *> argv;
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? millisSince(t0) : -1;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

double medianRun(const std::vector<std::string> &args, int runs)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const double t = timeRun(args);
        if (t < 0)
            return -1;
        times.push_back(t);
    }
    return median(times);
}

void write(const fs::path &path, const std::string &text) { std::ofstream(path, std::ios::binary) << text; }

} // namespace

int main(int argc, char **argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const std::string qorvina = QORVINA_BINARY;
    const fs::path dir = fs::temp_directory_path() / ("qorvina-import-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    write(dir / "tune.abc", abcTune());
    write(dir / "tune.musicxml", xmlScore(1, kBars));
    write(dir / "tune.txt", tabTune());
    bool ok = true;
    std::printf("qorvina --tab, a five-minute tune, median of %d whole processes (ms)\n", runs);
    std::printf("%-16s %10s %10s %8s\n", "format", "as itself", "as MIDI", "ratio");
    for (const char *name : {"tune.abc", "tune.musicxml", "tune.txt"}) {
        const std::string source = (dir / name).string(), midi = source + ".mid";
        if (timeRun({qorvina, "--to-midi", midi, source}) < 0) {
            std::fprintf(stderr, "import-bench: --to-midi %s failed\n", name);
            return 1;
        }
        const double asItself = medianRun({qorvina, "--tab", source}, runs);
        const double asMidi = medianRun({qorvina, "--tab", midi}, runs);
        const double ratio = asItself / asMidi;
        ok = ok && asItself > 0 && asMidi > 0 && ratio <= 2.0;
        std::printf("%-16s %10.2f %10.2f %8.2f\n", name, asItself, asMidi, ratio);
    }

    // A score of 1 MB or more: parts of the same tune until the text is that long.
    std::string big;
    for (int parts = 1; big.size() < 1024 * 1024; ++parts)
        big = xmlScore(parts, kBars);
    write(dir / "big.musicxml", big);
    std::vector<double> loads;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        if (qorvina::midifile::LoadMidiFile((dir / "big.musicxml").string()) != 0)
            return 1;
        loads.push_back(millisSince(t0));
    }
    const double load = median(loads);
    ok = ok && load < 50;
    std::printf("a %.2f MB MusicXML score converted and loaded into the track store: %.2f ms (median of %d)\n",
                static_cast<double>(big.size()) / (1024 * 1024), load, runs);
    fs::remove_all(dir);
    std::printf(ok ? "goals met\n" : "GOALS MISSED\n");
    return ok ? 0 : 1;
}
