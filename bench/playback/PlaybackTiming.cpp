// Plays the generated song to the capture device with the real timer and compares every
// captured message's time with its ideal time on the tempo map (the first pass as the
// origin). Reports the median, 99th percentile and largest |error|, the drift (mean error
// over the last tenth of the song minus that over the first) and the CPU time of the
// process while playing as a share of one core; idle and with two busy cores.
#include "BenchSong.h"
#include "CaptureTiming.h"
#include "zentrax.h"

#include <ManualClock.h>
#include <WindowRegistry.h>
#include <mmsystem.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace benchsong;

namespace {

// median, p99, max and drift are in milliseconds, and cpu is a fraction where 1 is one full core.
// When matched is false, only cpu and messages have been filled in.
struct Result {
    double median, p99, max, drift, cpu, seconds;
    size_t messages;
    bool matched;
};

// Must give the very text the capture holds, since run compares strings. The mask picks statuses
// C0 and D0, which carry one data byte: program 22 on channel 0 gives "c0 16", while key 60 at
// velocity 96 gives "90 3c 60".
std::string hexOf(const Event &e)
{
    char text[16];
    if ((e.status & 0xE0) == 0xC0)
        std::snprintf(text, sizeof text, "%02x %02x", e.status | e.channel, e.data1);
    else
        std::snprintf(text, sizeof text, "%02x %02x %02x", e.status | e.channel, e.data1, e.data2);
    return text;
}

std::atomic<long> posted{0};

bool run(int division, const std::string &capture, Result &r)
{
    // Every run uses the same path, so the file of the run before must not be taken for this
    // one's.
    std::remove(capture.c_str());
    const std::vector<Event> song = makeSong(division);
    if (!store(song))
        return false;
    const TempoMap map(song, division);
    // Both clocks start once the song is made and stored, so only playing counts.
    const double cpu0 = cpuSeconds();
    const auto wall0 = std::chrono::steady_clock::now();
    // A window that takes the notifications as the program's does: counted, not handled.
    const HWND window = registerWindow([](void *, HWND, UINT, WPARAM, LPARAM) { ++posted; }, nullptr);
    if (MIDISTARTPLAY(window, 4, map.firstTempo(), int16_t(division), 0, MIDI_MAPPER, 0, 1) != ZX_OK)
        return false;
    // The sleep keeps this wait from adding noticeably to the CPU time being measured.
    while (MIDIISPLAYING())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    r.cpu = (cpuSeconds() - cpu0) /
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    unregisterWindow(window);

    const std::vector<CapturedMessage> got = capturedMessages(capture);
    const std::vector<Event> expected = sendingOrder(song);
    r.messages = got.size();
    // Equal counts come first, so the loop can index both lists; it stops at the first message
    // that differs.
    r.matched = got.size() == expected.size();
    for (size_t i = 0; r.matched && i < got.size(); ++i)
        r.matched = got[i].msg == hexOf(expected[i]);
    // Past this point message i is compared with event i, which means nothing if the lists differ.
    if (!r.matched)
        return true;

    // The first message gets an error of 0, so a constant delay at the start is not counted. With
    // it captured at 1,000,000 us, one due 500,000 us later and captured at 1,500,300 has an error
    // of 0.3 ms.
    const double origin = got[0].micros - map.micros(expected[0].time);
    std::vector<double> error(got.size()), magnitude(got.size());
    for (size_t i = 0; i < got.size(); ++i) {
        error[i] = (got[i].micros - origin - map.micros(expected[i].time)) / 1000.0;
        magnitude[i] = std::fabs(error[i]);
    }
    const double length = map.micros(expected.back().time);
    double first = 0, last = 0;
    int nFirst = 0, nLast = 0;
    for (size_t i = 0; i < got.size(); ++i) {
        const double when = map.micros(expected[i].time);
        // The tenths go by ideal time, not by message count. The first message is due at 0 and the
        // last at length, so neither mean divides by zero.
        if (when <= length / 10)
            first += error[i], ++nFirst;
        if (when >= length * 9 / 10)
            last += error[i], ++nLast;
    }
    // Taken from signed errors, so early and late jitter cancel and a steady slip remains;
    // positive means the end runs later than the start.
    r.drift = last / nLast - first / nFirst;
    const Spread spread = spreadOf(magnitude);
    r.median = spread.median;
    r.p99 = spread.p99;
    r.max = spread.max;
    r.seconds = length / 1e6;
    return true;
}

// Separate processes, not threads, so that their time stays out of cpuSeconds, which counts this
// process alone.
std::vector<pid_t> busyCores(int n)
{
    std::vector<pid_t> children;
    for (int i = 0; i < n; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            // volatile keeps the compiler from removing the work of the loop; the child stays in
            // it until it is killed.
            volatile unsigned long spin = 0;
            for (;;)
                spin = spin + 1;
        }
        children.push_back(pid);
    }
    return children;
}

// All are killed before any is waited for, so none spins on meanwhile; the wait then clears their
// process entries.
void stop(const std::vector<pid_t> &children)
{
    for (pid_t pid : children)
        kill(pid, SIGKILL);
    for (pid_t pid : children)
        waitpid(pid, nullptr, 0);
}

} // namespace

int main()
{
    const std::string capture = "/tmp/qorvina_bench_timing_" + std::to_string(getpid()) + ".txt";
    // Set before the first MIDI call below, so that the capture device is there when the devices
    // are counted.
    setenv("QORVINA_MIDI_CAPTURE", capture.c_str(), 1);
    if (midiOutGetNumDevs() != 1 || MIDIPLAYERINIT() != ZX_OK) {
        std::fprintf(stderr, "playback timing: cannot set up the capture device and the player\n");
        return 1;
    }
    std::printf("Playback timing against the capture device, real timer (goals: median <= 0.5 ms, "
                "p99 <= 1.5 ms, drift <= 0.5 ms, CPU <= 2 %%)\n");
    std::printf("%-16s %8s %6s %8s %9s %9s %9s %9s %7s\n", "load", "division", "song s", "messages",
                "median ms", "p99 ms", "max ms", "drift ms", "CPU %");
    int status = 0;
    for (int busy : {0, 2}) {
        for (int division : {96, 480}) {
            const auto children = busyCores(busy);
            // Zeroed, so the failure line shows 0 captured when run gives up before reading the
            // capture.
            Result r{};
            const bool ok = run(division, capture, r);
            stop(children);
            const char *load = busy ? "two busy cores" : "idle";
            if (!ok || !r.matched) {
                std::printf("%-16s %8d  the captured messages do not follow the song (%zu captured)\n", load,
                            division, r.messages);
                // A mismatch makes the exit code 1 but the other runs still go ahead. A missed
                // goal shows only in the table.
                status = 1;
                continue;
            }
            std::printf("%-16s %8d %6.1f %8zu %9.3f %9.3f %9.3f %9.3f %7.2f\n", load, division, r.seconds,
                        r.messages, r.median, r.p99, r.max, r.drift, r.cpu * 100);
            std::fflush(stdout);
        }
    }
    MIDIPLAYEREND();
    std::remove(capture.c_str());
    return status;
}
