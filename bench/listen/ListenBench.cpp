// Listening benchmark. Renders a tune of 120 notes across holes 1 to 10 of a C harp, bends,
// overblows and overdraws included, on the synthesizer's harmonica (General MIDI program 22,
// bends by pitch bend), then:
//   - times the detector on every hop of audio at 48 kHz (median, 99th percentile, most),
//     and the judge of one note, so that the latency from a buffer to its judged pitch is the
//     hop's own 5.3 ms plus these;
//   - the share of one core that listening takes (detector time per second of audio);
//   - the share of notes judged right, and of the same tune played a semitone sharp and
//     flat judged right (goal: none);
//   - the tune heard 300 ms late, judged without and with the delay taken off;
//   - the tune played 12 % slower and swaying, judged plainly and followed (--follow), and
//     the time --follow's work takes on a take of five minutes (goal < 2 s);
//   - the follower of Follow Me: its time per heard note and per update, as a share of a
//     core at the rate listening feeds it (goal < 2 %);
//   - the delay measured on a take of clicks heard 237 ms late.
#include "Chords.h"
#include "DelayMeasure.h"
#include "Follow.h"
#include "HarpAudio.h"
#include "HarpModel.h"
#include "Judge.h"
#include "LiveListener.h"
#include "PitchDetector.h"
#include "TempoFollower.h"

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

// How many notes of the tune played a semitone sharp and flat are judged right, and how many
// of them Listen would have marked right for a moment (of how many).
struct OffTune {
    int right = 0, provisional = 0, total = 0;
};

OffTune offTuneRight(const Tune &tune, int rate, const listen::JudgeSettings &settings)
{
    OffTune out;
    for (const auto *off : {&tune.sharp, &tune.flat}) {
        const auto offAudio = test::renderHarmonica(*off, tune.totalMs, rate);
        const auto offHeard = listen::detectPitches(offAudio.data(), offAudio.size(), rate);
        const listen::Score s = listen::scoreOf(listen::judgeNotes(tune.notes, offHeard, settings));
        listen::LiveJudge live(tune.notes, settings);
        live.hear(offHeard);
        out.provisional += static_cast<int>(live.provisionallyRight().size());
        out.right += s.right;
        out.total += s.total;
    }
    return out;
}

// From a note's start to its right mark as Listen makes it: the heard pitches arrive when
// their window has been heard (the detector's delay after their time), the judge runs when
// one arrives (the listener wakes Listen) and at every tick of Listen's timer. The medians over the notes judged right of the first
// mark (provisional or judged) and of the judged one, and how many provisional right marks
// their judgement turned to wrong or missed.
struct MarkTimes {
    double firstMs = 0, judgedMs = 0, firstP90Ms = 0;
    int turned = 0;
};

MarkTimes onsetToMark(const Tune &tune, const Detection &d, double detectorDelayMs)
{
    listen::LiveJudge judge(tune.notes, listen::JudgeSettings{});
    std::vector<double> first(tune.notes.size(), -1), judged(tune.notes.size(), -1);
    // Listen looks when the listener wakes it (a pitch arrived) and at every tick.
    std::vector<double> looks;
    for (double now = 0; now < tune.totalMs + 1000; now += listen::kLivePollMs)
        looks.push_back(now);
    for (const listen::TimedPitch &t : d.heard)
        looks.push_back(t.ms + detectorDelayMs);
    std::sort(looks.begin(), looks.end());
    std::size_t fed = 0;
    for (double now : looks) {
        std::vector<listen::TimedPitch> arrived;
        for (; fed < d.heard.size() && d.heard[fed].ms + detectorDelayMs <= now; ++fed)
            arrived.push_back(d.heard[fed]);
        judge.hear(arrived);
        std::vector<std::size_t> marked = judge.judgeUpTo(now);
        for (std::size_t i : marked)
            judged[i] = now - tune.notes[i].startMs;
        for (std::size_t i : judge.provisionallyRight())
            marked.push_back(i);
        for (std::size_t i : marked)
            if (first[i] < 0)
                first[i] = now - tune.notes[i].startMs;
    }
    MarkTimes m;
    std::vector<double> firsts, judgeds;
    for (std::size_t i = 0; i < tune.notes.size(); ++i) {
        const bool right = judge.judgements()[i].verdict == listen::Verdict::Right;
        if (right) {
            firsts.push_back(first[i]);
            judgeds.push_back(judged[i]);
        } else if (first[i] >= 0 && first[i] < judged[i]) {
            ++m.turned;
        }
    }
    std::sort(firsts.begin(), firsts.end());
    std::sort(judgeds.begin(), judgeds.end());
    if (!firsts.empty()) {
        m.firstMs = firsts[firsts.size() / 2];
        m.firstP90Ms = firsts[firsts.size() * 9 / 10];
        m.judgedMs = judgeds[judgeds.size() / 2];
    }
    return m;
}

// The tune's notes as a player in their own tempo plays them: after lead ms of silence, each
// gap and length stretched by 1 / percent, swaying by sway around it over eight notes.
std::vector<test::AudioNote> playedInOwnTempo(const Tune &tune, double percent, double sway, double lead)
{
    std::vector<test::AudioNote> out;
    double at = lead, songAt = tune.notes.front().startMs;
    for (std::size_t i = 0; i < tune.notes.size(); ++i) {
        const double stretch = 100.0 / percent * (1.0 + sway * std::sin(2 * M_PI * static_cast<double>(i) / 8.0));
        at += (tune.notes[i].startMs - songAt) * stretch;
        songAt = tune.notes[i].startMs;
        test::AudioNote n = tune.inTune[i];
        n.startMs = at;
        n.lengthMs *= stretch;
        out.push_back(n);
    }
    return out;
}

double seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

void benchDelay(const Tune &tune, const std::vector<float> &audio, int rate)
{
    std::vector<float> late(static_cast<std::size_t>(0.3 * rate), 0.0f);
    late.insert(late.end(), audio.begin(), audio.end());
    const auto heard = listen::detectPitches(late.data(), late.size(), rate);
    listen::JudgeSettings settings;
    const listen::Score plain = listen::scoreOf(listen::judgeNotes(tune.notes, heard, settings));
    settings.latencyMs = 300;
    const auto judged = listen::judgeNotes(tune.notes, heard, settings);
    std::printf("heard 300 ms late: %s; with --latency 300: %s, %s\n", plain.text().c_str(),
                listen::scoreOf(judged).text().c_str(), listen::timingOf(judged).text().c_str());
}

void benchFollow(const Tune &tune, int rate)
{
    const auto take = playedInOwnTempo(tune, 88.0, 0.06, 500.0);
    const auto audio = test::renderHarmonica(take, take.back().startMs + take.back().lengthMs + 500, rate);
    const auto heard = listen::detectPitches(audio.data(), audio.size(), rate);
    const listen::JudgeSettings settings;
    const listen::Score plain = listen::scoreOf(listen::judgeNotes(tune.notes, heard, settings));
    const listen::FollowedTake followed = listen::followAndJudge(tune.notes, heard, settings);
    std::printf("12 %% slower, swaying 6 %%, after 0.5 s of silence: %s; followed: %s (%zu extra)\n",
                plain.text().c_str(), listen::scoreOf(followed.judged).text().c_str(), followed.extra.size());
}

// Five minutes of the tune over and over, played 10 % slower: what --judge --follow does.
void benchFollowFiveMinutes(const std::vector<test::HarpNote> &keys, int rate)
{
    Tune tune;
    std::mt19937 gen(5);
    double at = 200;
    while (at < 5 * 60 * 1000.0 * 0.9) {
        const test::HarpNote h = keys[std::uniform_int_distribution<std::size_t>(0, keys.size() - 1)(gen)];
        const double length = std::uniform_real_distribution<double>(250, 500)(gen);
        tune.notes.push_back({at, at + length, static_cast<int>(h.midi)});
        tune.inTune.push_back({h.midi, at, length, h.reedKey});
        at += length + 40;
    }
    const auto take = playedInOwnTempo(tune, 90.0, 0.0, 300.0);
    const auto audio = test::renderHarmonica(take, take.back().startMs + take.back().lengthMs + 500, rate);
    const auto t0 = Clock::now();
    const auto heard = listen::detectPitches(audio.data(), audio.size(), rate);
    const double detect = seconds(t0);
    const auto t1 = Clock::now();
    listen::FollowedTake followed = listen::followAndJudge(tune.notes, heard, listen::JudgeSettings{});
    std::vector<listen::ChordHearing> faults;
    listen::judgeChords(followed.inTake, audio.data(), audio.size(), rate, followed.judged, faults);
    const double follow = seconds(t1);
    std::printf("--follow on %.1f min (%zu notes): detector %.2f s + alignment and judging %.2f s = %.2f s "
                "(goal < 2 s); %s\n",
                audio.size() / static_cast<double>(rate) / 60.0, tune.notes.size(), detect, follow, detect + follow,
                listen::scoreOf(followed.judged).text().c_str());
}

// The follower as Follow Me drives it: an update every 20 ms poll, a heard note a beat.
void benchFollower(const Tune &tune)
{
    listen::TempoFollower follower(tune.notes, 500.0, 100.0);
    const int polls = 200000;
    const auto t0 = Clock::now();
    double songMs = 0;
    std::size_t next = 0;
    for (int i = 0; i < polls; ++i) {
        const double now = i * 20.0;
        if (next < tune.notes.size() && now >= tune.notes[next].startMs / 0.9) {
            follower.heard(now, songMs, tune.notes[next].key);
            ++next;
        }
        songMs += 20.0 * follower.update(now, songMs) / 100.0;
    }
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / polls;
    std::printf("follower: %.3f us a poll, %.4f %% of a core at 50 polls a second (goal < 2 %%)\n", us,
                100.0 * us * 50 / 1e6);
}

void benchDelayMeasure(int rate)
{
    const std::vector<double> clicks = listen::delayClickTimes();
    std::vector<float> take(static_cast<std::size_t>((clicks.back() + 2000) * rate / 1000), 0.0f);
    for (double click : clicks) {
        const auto from = static_cast<std::size_t>((click + 237) * rate / 1000);
        for (std::size_t i = 0; i < static_cast<std::size_t>(rate / 33) && from + i < take.size(); ++i)
            take[from + i] += 0.5f * static_cast<float>(std::exp(-(double)i / 240.0) * std::sin(2 * M_PI * 2000.0 * i / rate));
    }
    const listen::DelayMeasurement m = listen::measureDelay(take.data(), take.size(), rate, clicks);
    std::printf("delay measured on clicks heard 237 ms late: %s\n", m.text().c_str());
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
    const OffTune offTune = offTuneRight(tune, rate, settings);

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
    std::printf("a semitone off: %d of %d notes judged right (goal 0), %d marked right for a moment\n",
                offTune.right, offTune.total, offTune.provisional);
    const MarkTimes marks = onsetToMark(tune, d, detector.delaySeconds() * 1000.0);
    std::printf("note start -> its right mark while listening (woken, %d ms ticks): median %.1f ms, 90%% %.1f ms "
                "(goal <= 40); judged right: median %.1f ms; %d provisional marks turned wrong or missed\n",
                listen::kLivePollMs, marks.firstMs, marks.firstP90Ms, marks.judgedMs, marks.turned);
    benchDelay(tune, audio, rate);
    benchFollow(tune, rate);
    benchFollowFiveMinutes(test::cHarpNotes(), rate);
    benchFollower(tune);
    benchDelayMeasure(rate);
    return 0;
}
