// Practice playback with the real timer: a loop over the generated song (across one of its
// tempo changes) played ten times at 50, 100 and 150 % with a one-bar count-in and the
// metronome, to the capture device. Every captured note-on (the song's, the count-in's and
// the metronome's clicks) is compared with its ideal time on the scaled tempo map, the loop
// joints included, from the offset most of them share. Reports the median, 99th
// percentile and largest |error|, the drift (mean error of the last pass minus that of the
// first), the CPU time of the process while playing as a share of one core, and whether
// every note-on has its note-off in the capture.
//
// QORVINA_BENCH_LOOP_BARS sets the loop's length in bars from bar 4 on (default 2, about
// 4.7 s a pass at 100 %); 8 loops bars 4 to 11 (about 17 s a pass at 100 %, over three
// tempos), as long as one wants to wait (the three speeds then take some eleven minutes).
#include "BenchSong.h"
#include "CaptureTiming.h"
#include "zentrax.h"

#include <WindowRegistry.h>
#include <mmsystem.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace benchsong;

namespace {

constexpr int kDivision = 96;
constexpr int kPasses = 10;
constexpr int kCountInBeats = 4;

struct Result {
    double median = 0, p99 = 0, max = 0, drift = 0, cpu = 0, seconds = 0;
    size_t noteOns = 0, expected = 0;
    bool matched = false, allEnded = false;
};


struct Expected {
    double micros; ///< ideal time from the first click
    std::string msg;
    int pass;      ///< -1 for the count-in
};

std::string noteOn(int channel, int key, int velocity)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02x %02x %02x", 0x90 | channel, key, velocity);
    return text;
}

/// The note-ons the player should send, at their ideal times: the count-in at the tempo in
/// force at A, then each pass of the loop with the metronome's clicks on its beats (a click
/// before the song's events of its tick, as the pass sends them).
std::vector<Expected> expectedNoteOns(const std::vector<Event> &song, const TempoMap &map, int32_t a, int32_t b,
                                      int speed)
{
    const double scale = 100.0 / speed;
    int32_t tempoAtA = map.firstTempo();
    for (const Event &e : song)
        if (e.isTempo() && e.time <= a)
            tempoAtA = e.tempo();
    const double beat = double(tempoAtA) * scale;
    std::vector<Expected> out;
    for (int k = 0; k < kCountInBeats; ++k)
        out.push_back({k * beat, noteOn(ZX_CLICK_CHANNEL, k == 0 ? ZX_CLICK_ACCENT : ZX_CLICK_BEAT, 100), -1});
    const double songStart = kCountInBeats * beat;
    const double passLength = (map.micros(b) - map.micros(a)) * scale;
    std::vector<Event> inLoop;
    for (const Event &e : sendingOrder(song))
        if (e.time >= a && e.time < b && e.status == 0x90 && e.data2 > 0)
            inLoop.push_back(e);
    for (int p = 0; p < kPasses; ++p) {
        const double passStart = songStart + p * passLength;
        auto at = [&](int32_t t) { return passStart + (map.micros(t) - map.micros(a)) * scale; };
        size_t i = 0;
        for (int32_t beatTick = a; beatTick < b; beatTick += kDivision) {
            for (; i < inLoop.size() && inLoop[i].time < beatTick; ++i)
                out.push_back({at(inLoop[i].time), noteOn(inLoop[i].channel, inLoop[i].data1, inLoop[i].data2), p});
            const bool accent = beatTick % (4 * kDivision) == 0;
            out.push_back({at(beatTick), noteOn(ZX_CLICK_CHANNEL, accent ? ZX_CLICK_ACCENT : ZX_CLICK_BEAT, 100), p});
        }
        for (; i < inLoop.size(); ++i)
            out.push_back({at(inLoop[i].time), noteOn(inLoop[i].channel, inLoop[i].data1, inLoop[i].data2), p});
    }
    return out;
}

// Plays the stored song looped from a to b at speed with the count-in and the metronome,
// until total microseconds and a little more have passed, then stops in the loop and puts
// the player's settings back. The share of one core the process took, or -1 when the
// player would not start.
double playLooped(const TempoMap &map, int speed, int32_t a, int32_t b, double total)
{
    MIDISETSPEED(int16_t(speed));
    MIDISETLOOP(a, b);
    MIDISETCOUNTIN(kCountInBeats, 4, kDivision);
    MIDISETMETRONOME(1);
    const HWND window = registerWindow([](void *, HWND, UINT, WPARAM, LPARAM) {}, nullptr);
    const double cpu0 = cpuSeconds();
    const auto wall0 = std::chrono::steady_clock::now();
    if (MIDISTARTPLAY(window, 4, map.firstTempo(), int16_t(kDivision), 0, MIDI_MAPPER, a, 1) != ZX_OK)
        return -1;
    std::this_thread::sleep_for(std::chrono::microseconds(int64_t(total) + 200000));
    MIDISTOPPLAY(0);
    const double cpu = (cpuSeconds() - cpu0) /
                       std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    unregisterWindow(window);
    MIDISETLOOP(-1, -1);
    MIDISETMETRONOME(0);
    MIDISETCOUNTIN(0, 4, kDivision);
    MIDISETSPEED(100);
    return cpu;
}

// The captured note-ons in order, and whether every note that was started also ended.
std::vector<CapturedMessage> capturedNoteOns(const std::string &capture, bool &allEnded)
{
    std::vector<CapturedMessage> ons;
    std::map<std::string, int> sounding;
    for (const CapturedMessage &m : capturedMessages(capture)) {
        if (m.msg.size() < 8)
            continue;
        const int status = std::stoi(m.msg.substr(0, 2), nullptr, 16);
        const std::string key = m.msg.substr(1, 4); // channel and key
        const bool on = (status & 0xF0) == 0x90 && m.msg.substr(6, 2) != "00";
        const bool off = (status & 0xF0) == 0x80 || (status & 0xF0) == 0x90;
        if (on) {
            ++sounding[key];
            ons.push_back(m);
        } else if (off) {
            sounding[key] = std::max(0, sounding[key] - 1);
        }
    }
    allEnded = true;
    for (const auto &[key, n] : sounding)
        allEnded = allEnded && n == 0;
    return ons;
}

// The timing errors of the expected note-ons: the spread of their magnitudes and the
// drift (mean error of the last pass minus that of the first), from the offset that most
// note-ons share. The first click alone would put the whole run off by its own wake-up
// latency (the passes after it keep to the schedule).
void scoreTiming(const std::vector<Expected> &expected, const std::vector<CapturedMessage> &ons, Result &r)
{
    std::vector<double> offsets;
    for (size_t i = 0; i < expected.size(); ++i)
        offsets.push_back(ons[i].micros - expected[i].micros);
    std::nth_element(offsets.begin(), offsets.begin() + offsets.size() / 2, offsets.end());
    const double origin = offsets[offsets.size() / 2];
    std::vector<double> magnitude;
    double first = 0, last = 0;
    int nFirst = 0, nLast = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        const double error = (ons[i].micros - origin - expected[i].micros) / 1000.0;
        magnitude.push_back(std::fabs(error));
        if (expected[i].pass == 0)
            first += error, ++nFirst;
        if (expected[i].pass == kPasses - 1)
            last += error, ++nLast;
    }
    r.drift = last / nLast - first / nFirst;
    const Spread spread = spreadOf(magnitude);
    r.median = spread.median;
    r.p99 = spread.p99;
    r.max = spread.max;
}

bool run(int speed, int32_t a, int32_t b, const std::string &capture, Result &r)
{
    std::remove(capture.c_str());
    const std::vector<Event> song = makeSong(kDivision);
    if (!store(song))
        return false;
    const TempoMap map(song, kDivision);
    const std::vector<Expected> expected = expectedNoteOns(song, map, a, b, speed);
    const double total = expected.back().micros;
    // Until the last expected note-on and a little more, then stop in the loop.
    r.cpu = playLooped(map, speed, a, b, total);
    if (r.cpu < 0)
        return false;

    const std::vector<CapturedMessage> ons = capturedNoteOns(capture, r.allEnded);
    r.noteOns = ons.size();
    r.expected = expected.size();
    // Stopping after the last expected note-on may let one or two more in: compare the
    // expected ones.
    r.matched = ons.size() >= expected.size();
    for (size_t i = 0; r.matched && i < expected.size(); ++i)
        r.matched = ons[i].msg == expected[i].msg;
    if (!r.matched)
        return true;
    scoreTiming(expected, ons, r);
    r.seconds = total / 1e6;
    return true;
}

} // namespace

int main()
{
    const std::string capture = "/tmp/qorvina_bench_practice_" + std::to_string(getpid()) + ".txt";
    setenv("QORVINA_MIDI_CAPTURE", capture.c_str(), 1);
    if (midiOutGetNumDevs() != 1 || MIDIPLAYERINIT() != ZX_OK) {
        std::fprintf(stderr, "practice timing: cannot set up the capture device and the player\n");
        return 1;
    }
    int bars = 2;
    if (const char *b = std::getenv("QORVINA_BENCH_LOOP_BARS"))
        bars = std::clamp(std::atoi(b), 1, 8);
    // From bar 4 (the last bar at 120 bpm) into the 90 bpm triplets and on: the loop holds a
    // tempo change and returns to the tempo of its start.
    const int32_t a = 3 * 4 * kDivision;
    const int32_t b = a + bars * 4 * kDivision;
    std::printf("Practice playback against the capture device, real timer: a %d-bar loop across a tempo change "
                "played %d times, a one-bar count-in, the metronome on (goals: median <= 0.5 ms, p99 <= 1.5 ms, "
                "drift <= 0.5 ms, CPU <= 2 %%)\n",
                bars, kPasses);
    std::printf("%7s %7s %9s %9s %9s %9s %9s %7s %s\n", "speed %", "run s", "note-ons", "median ms", "p99 ms",
                "max ms", "drift ms", "CPU %", "every note ended");
    int status = 0;
    for (int speed : {50, 100, 150}) {
        Result r{};
        const bool ok = run(speed, a, b, capture, r);
        if (!ok || !r.matched) {
            std::printf("%7d  the captured note-ons do not follow the loop (%zu captured, %zu expected)\n", speed,
                        r.noteOns, r.expected);
            status = 1;
            continue;
        }
        std::printf("%7d %7.1f %9zu %9.3f %9.3f %9.3f %9.3f %7.2f %s\n", speed, r.seconds, r.expected, r.median,
                    r.p99, r.max, r.drift, r.cpu * 100, r.allEnded ? "yes" : "NO");
        if (!r.allEnded)
            status = 1;
        std::fflush(stdout);
    }
    MIDIPLAYEREND();
    std::remove(capture.c_str());
    return status;
}
