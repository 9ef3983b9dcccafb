// Plays a short song through the built-in synthesizer into a WAV file (QORVINA_SYNTH_WAV)
// with the real timer and finds each note's onset in the audio. The onsets should follow
// the song within the synthesizer's period (10 ms) plus a constant offset.
#include "BenchSong.h"
#include "SoundPlan.h"
#include "zentrax.h"

#include <ManualClock.h>
#include <DeviceServices.h>
#include <mmsystem.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

using namespace benchsong;

namespace {

// Turns a list of known hit ticks into audio and measures how far each sound lands from its tick.
// main fills the song and its tick list with makeHits, stores it before starting playback, and
// waits for the player to finish. It then ends the player and shuts the synthesizer down before
// readWav loads the file. onsets turns the samples into times, which main pairs with the ticks by
// index, so both lists must have the same length and order.
constexpr int kDivision = 96;

/// Short wood-block hits on the drum channel, unevenly spaced, with a tempo change: each
/// dies away before the next, so its onset stands out of silence.
std::vector<Event> makeHits(std::vector<int32_t> &hitTicks)
{
    std::vector<Event> ev;
    auto add = [&](int slot, int32_t t, int ch, int st, int d1, int d2) {
        ev.push_back({slot, t, uint16_t(ch), uint16_t(st), uint16_t(d1), uint16_t(d2)});
    };
    // A tempo's microseconds per beat are split over two 16-bit fields, high half first: 0x0007
    // and 0xA120 make 0x7A120, or 500000.
    add(0, 0, ZX_TEMPO_MARK, ZX_TEMPO_MARK, 0x0007, 0xA120);      // 120 bpm
    // At tick 768, between the sixth hit (696) and the seventh (792), so both tempos are measured.
    add(0, 96 * 8, ZX_TEMPO_MARK, ZX_TEMPO_MARK, 0x000A, 0x2C2B); // 90 bpm (666667 µs)
    const int32_t gaps[] = {96, 144, 96, 120, 192, 96, 160, 96, 128, 144, 96, 192, 112, 96, 160, 120};
    int32_t t = 48;
    for (int32_t gap : gaps) {
        hitTicks.push_back(t);
        add(1, t, 9, 0x90, 76, 127); // hi wood block
        add(1, t + 24, 9, 0x80, 76, 0);
        t += gap;
    }
    return ev;
}

// Walks the chunks until the sample data. A file that cannot be read gives no samples and leaves
// rate and channels as the caller set them; main passes 0 and then skips the onset search.
std::vector<int16_t> readWav(const std::string &path, int &rate, int &channels)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> b((std::istreambuf_iterator<char>(in)), {});
    std::vector<int16_t> out;
    size_t p = 12;
    while (b.size() >= 12 && p + 8 <= b.size()) {
        uint32_t size;
        std::memcpy(&size, &b[p + 4], 4);
        if (!std::memcmp(&b[p], "fmt ", 4)) {
            uint16_t ch;
            uint32_t r;
            std::memcpy(&ch, &b[p + 10], 2);
            std::memcpy(&r, &b[p + 12], 4);
            channels = ch;
            rate = int(r);
        } else if (!std::memcmp(&b[p], "data", 4)) {
            // The size in the header may exceed what the file holds, so the copy is capped at the
            // bytes present and rounded down to whole samples.
            const size_t n = std::min<size_t>(size, b.size() - p - 8) / 2;
            out.resize(n);
            std::memcpy(out.data(), &b[p + 8], n * 2);
            break;
        }
        // Chunks are padded to an even length: a size of 5 advances 8 + 5 + 1 = 14 bytes.
        p += 8 + size + (size & 1);
    }
    return out;
}

/// Onsets in milliseconds: the first frame above the threshold after 50 ms below a
/// quarter of it.
std::vector<double> onsets(const std::vector<int16_t> &s, int rate, int channels)
{
    int peak = 0;
    for (int16_t v : s)
        peak = std::max(peak, std::abs(int(v)));
    // Relative to the loudest sample, so the synthesizer's volume does not matter: a peak of 16000
    // gives an onset level of 2000 and a quiet level of 500. In pure silence nothing exceeds 0 and
    // no onset is found.
    const int threshold = peak / 8;
    const size_t quietFrames = size_t(rate) / 20;
    std::vector<double> out;
    size_t quiet = quietFrames;
    bool armed = true; // after enough quiet, the next loud frame is an onset
    for (size_t f = 0; f * channels < s.size(); ++f) {
        int level = 0;
        for (int c = 0; c < channels; ++c)
            level = std::max(level, std::abs(int(s[f * channels + c])));
        if (level > threshold && armed) {
            out.push_back(f * 1000.0 / rate);
            armed = false;
        }
        // One frame at or above the quiet level restarts the count, so the brief zero crossings of
        // a ringing note cannot arm the detector again.
        quiet = level < threshold / 4 ? quiet + 1 : 0;
        if (quiet >= quietFrames)
            armed = true;
    }
    return out;
}

} // namespace

int main()
{
    const std::string wav = "/tmp/qorvina_bench_onsets_" + std::to_string(getpid()) + ".wav";
    setenv("QORVINA_SYNTH_WAV", wav.c_str(), 1);
    unsetenv("QORVINA_MIDI_CAPTURE");
    if (midiOutGetNumDevs() < 1 || MIDIPLAYERINIT() != ZX_OK) {
        std::fprintf(stderr, "synth onsets: no built-in synthesizer (no SoundFont?)\n");
        return 1;
    }
    std::vector<int32_t> hits;
    const std::vector<Event> song = makeHits(hits);
    const TempoMap map(song, kDivision);
    // As the program does before it plays: the synthesizer loads what the song needs (the
    // drum kit) first, so that the first hits are timed like the others.
    const bool stored = store(song);
    const MMSYNTHPLAN plan = qorvina::midiout::storedSongSoundPlan(-1);
    if (!stored || mmSynthPrepare(&plan, nullptr, 0) != MMSYSERR_NOERROR ||
        MIDISTARTPLAY(0, 2, map.firstTempo(), kDivision, 0, 0, 0, 1) != ZX_OK) {
        std::fprintf(stderr, "synth onsets: the built-in synthesizer cannot be opened\n");
        return 1;
    }
    while (MIDIISPLAYING())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    MIDIPLAYEREND();
    mmShutdownSynth();

    int rate = 0, channels = 0;
    const auto samples = readWav(wav, rate, channels);
    if (!std::getenv("QORVINA_KEEP_WAV"))
        std::remove(wav.c_str());
    const auto found = rate > 0 ? onsets(samples, rate, channels) : std::vector<double>{};
    std::printf("Built-in synthesizer into a WAV file: onsets against the song (goal: spread within 10 ms)\n");
    if (found.size() != hits.size()) {
        std::printf("found %zu onsets for %zu notes\n", found.size(), hits.size());
        return 1;
    }
    std::vector<double> offset;
    for (size_t i = 0; i < hits.size(); ++i)
        offset.push_back(found[i] - map.micros(hits[i]) / 1000.0);
    std::vector<double> sorted = offset;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    double worst = 0;
    for (double o : offset)
        worst = std::max(worst, std::fabs(o - median));
    std::printf("%5s %10s %10s %10s\n", "note", "song ms", "audio ms", "offset ms");
    for (size_t i = 0; i < hits.size(); ++i)
        std::printf("%5zu %10.1f %10.1f %10.1f\n", i + 1, map.micros(hits[i]) / 1000.0, found[i], offset[i]);
    std::printf("notes %zu, constant offset %.1f ms, largest deviation from it %.1f ms, spread %.1f ms\n",
                hits.size(), median, worst, sorted.back() - sorted.front());
    return 0;
}
