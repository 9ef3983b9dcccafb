// Listening benchmark. Renders a tune of 120 notes across holes 1 to 10 of a C harp, bends,
// overblows and overdraws included, on the synthesizer's harmonica (General MIDI program 22,
// bends by pitch bend), then:
//   - times the detector on every 512-frame buffer at 48 kHz (median, 99th percentile, most),
//     and the judge of one note, so that the latency from a buffer to its judged pitch is the
//     buffer's own 10.7 ms plus these;
//   - the share of one core that listening takes (detector time per second of audio);
//   - the share of notes judged right, and of the same tune played a semitone sharp and
//     flat judged right (goal: none).
#include "HarpAudio.h"
#include "HarpModel.h"
#include "Judge.h"
#include "PitchDetector.h"

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <random>
#include <utility>
#include <vector>

using namespace qorvina;
using Clock = std::chrono::steady_clock;

namespace {

// The tune as the judge expects it, and as it is rendered in tune, a semitone sharp and flat.
struct Tune {
    std::vector<listen::JudgeNote> notes;
    std::vector<test::AudioNote> inTune, sharp, flat;
    double totalMs = 0;
};

// A tune: random notes of the harp, 250 to 500 ms long, legato or 40 ms apart.
Tune makeTune(const std::vector<test::HarpNote> &keys)
{
    std::mt19937 gen(20);
    Tune tune;
    double at = 200;
    for (int n = 0; n < 120; ++n) {
        const test::HarpNote h = keys[std::uniform_int_distribution<std::size_t>(0, keys.size() - 1)(gen)];
        const double length = std::uniform_real_distribution<double>(250, 500)(gen);
        tune.notes.push_back({at, at + length, static_cast<int>(h.midi)});
        tune.inTune.push_back({h.midi, at, length, h.reedKey});
        tune.sharp.push_back({h.midi + 1.0, at, length, h.reedKey});
        tune.flat.push_back({h.midi - 1.0, at, length, h.reedKey});
        at += length + (gen() % 2 ? 40 : 0);
    }
    tune.totalMs = at + 300;
    return tune;
}

// The detector buffer by buffer, as the listening thread runs it: the pitches heard, the
// time of each buffer and the whole time taken.
struct Detection {
    std::vector<listen::TimedPitch> heard;
    std::vector<double> us;
    double busySeconds = 0;
};

Detection detectBuffers(listen::PitchDetector &detector, const std::vector<float> &audio, int rate)
{
    const std::size_t hop = static_cast<std::size_t>(detector.hopSize());
    Detection d;
    const auto started = Clock::now();
    for (std::size_t i = 0; i + hop <= audio.size(); i += hop) {
        const auto t0 = Clock::now();
        listen::TimedPitch p;
        p.pitch = detector.process(audio.data() + i);
        p.ms = ((i + hop) / static_cast<double>(rate) - detector.delaySeconds()) * 1000.0;
        d.us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        d.heard.push_back(p);
    }
    d.busySeconds = std::chrono::duration<double>(Clock::now() - started).count();
    return d;
}

// From a note's first sound to the first buffer whose pitch is that note, counting the
// time the buffer takes to fill: what the analysis window costs on top of the detector.
std::vector<double> onsetDelays(const Tune &tune, const Detection &d, double arrivalOffset)
{
    std::vector<double> onset;
    for (const listen::JudgeNote &n : tune.notes)
        for (const listen::TimedPitch &t : d.heard)
            if (t.ms + arrivalOffset >= n.startMs && t.pitch.voiced &&
                std::fabs(t.pitch.midi - n.key) * 100.0 <= 35.0) {
                onset.push_back(t.ms + arrivalOffset - n.startMs);
                break;
            }
    std::sort(onset.begin(), onset.end());
    return onset;
}

// How many notes of the tune played a semitone sharp and flat are judged right (of how many).
std::pair<int, int> offTuneRight(const Tune &tune, int rate, const listen::JudgeSettings &settings)
{
    int right = 0, total = 0;
    for (const auto *off : {&tune.sharp, &tune.flat}) {
        const auto offAudio = test::renderHarmonica(*off, tune.totalMs, rate);
        const auto offHeard = listen::detectPitches(offAudio.data(), offAudio.size(), rate);
        const listen::Score s = listen::scoreOf(listen::judgeNotes(tune.notes, offHeard, settings));
        right += s.right;
        total += s.total;
    }
    return {right, total};
}

} // namespace

int main()
{
    if (!test::harpSoundFont()) {
        std::puts("bench_listen: no General MIDI SoundFont; nothing measured");
        return 0;
    }
    const Tune tune = makeTune(test::cHarpNotes());
    const int rate = 48000;
    const auto audio = test::renderHarmonica(tune.inTune, tune.totalMs, rate);

    listen::PitchDetector detector(rate);
    const std::size_t hop = static_cast<std::size_t>(detector.hopSize());
    const Detection d = detectBuffers(detector, audio, rate);
    const std::vector<double> onset = onsetDelays(tune, d, detector.delaySeconds() * 1000.0);
    std::vector<double> sorted = d.us;
    std::sort(sorted.begin(), sorted.end());
    const auto pct = [&](double q) { return sorted[static_cast<std::size_t>(q * (sorted.size() - 1))]; };

    const listen::JudgeSettings settings;
    const auto j0 = Clock::now();
    const auto judged = listen::judgeNotes(tune.notes, d.heard, settings);
    const double judgeUs =
        std::chrono::duration<double, std::micro>(Clock::now() - j0).count() / tune.notes.size();
    const listen::Score score = listen::scoreOf(judged);
    const auto [offRight, offTotal] = offTuneRight(tune, rate, settings);

    const double audioSeconds = audio.size() / static_cast<double>(rate);
    const double bufferMs = hop * 1000.0 / rate;
    std::printf("buffers of %zu frames at %d Hz (%.1f ms), window %.1f ms, %zu buffers\n", hop, rate,
                bufferMs, detector.delaySeconds() * 2000.0, d.us.size());
    std::printf("detector per buffer: median %.1f us, 99%% %.1f us, most %.1f us\n", pct(0.5), pct(0.99),
                sorted.back());
    std::printf("judge per note: %.2f us\n", judgeUs);
    std::printf("latency buffer -> judged pitch: %.2f ms (buffer) + %.3f ms (detector, 99%%) = %.2f ms (goal < 30)\n",
                bufferMs, pct(0.99) / 1000.0, bufferMs + pct(0.99) / 1000.0);
    if (!onset.empty())
        std::printf("note start -> its pitch heard (window included): median %.1f ms, 90%% %.1f ms (%zu notes)\n",
                    onset[onset.size() / 2], onset[onset.size() * 9 / 10], onset.size());
    std::printf("CPU while listening: %.2f %% of a core (goal < 5 %%)\n", 100.0 * d.busySeconds / audioSeconds);
    std::printf("in tune: %s (goal >= 95 %%)\n", score.text().c_str());
    std::printf("a semitone off: %d of %d notes judged right (goal 0)\n", offRight, offTotal);
    return 0;
}
