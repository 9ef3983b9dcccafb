#include "LiveListener.h"

#include "WavReader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <string>

namespace qorvina::listen {

namespace {

/// A WAV file played at the pace of the steady clock on a thread of its own, in blocks of 512
/// frames. Each block is stamped from the schedule, not from when the thread woke, so a
/// loaded machine delays the pitches but does not skew their times.
class WavInput final : public AudioInput {
public:
    WavInput(std::vector<float> samples, int rate, std::size_t from)
        : samples_(std::move(samples)), rate_(rate), from_(from)
    {
    }
    ~WavInput() override { stop(); }
    bool start(Sink sink, std::string &) override
    {
        stop();
        stopAsked_ = false;
        running_ = true;
        worker_ = std::thread(&WavInput::run, this, std::move(sink));
        return true;
    }
    void stop() override
    {
        stopAsked_ = true;
        if (worker_.joinable())
            worker_.join();
        running_ = false;
    }
    bool running() const override { return running_.load(); }

private:
    void run(Sink sink)
    {
        constexpr std::size_t block = 512;
        const auto start = SteadyClock::now();
        std::vector<float> buffer(block);
        for (std::size_t at = from_; at < samples_.size() && !stopAsked_; at += block) {
            // The block is complete when its last frame has sounded.
            const auto due = start + std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(
                                         static_cast<double>(at + block - from_) / rate_));
            std::this_thread::sleep_until(due);
            std::fill(buffer.begin(), buffer.end(), 0.0f);
            std::copy(samples_.begin() + static_cast<long>(at),
                      samples_.begin() + static_cast<long>(std::min(samples_.size(), at + block)), buffer.begin());
            sink(buffer.data(), block, rate_, due);
        }
        running_ = false;
    }
    std::vector<float> samples_;
    int rate_;
    std::size_t from_;
    std::thread worker_;
    std::atomic<bool> stopAsked_{false};
    std::atomic<bool> running_{false};
};

} // namespace

std::unique_ptr<AudioInput> wavInput(const std::string &path, std::string &error, double fromMs)
{
    WavAudio audio = readWav(path);
    if (!audio.ok()) {
        error = path + ": " + audio.error;
        return nullptr;
    }
    const auto from = static_cast<std::size_t>(std::max(0.0, fromMs) * audio.rate / 1000.0);
    return std::make_unique<WavInput>(std::move(audio.samples), audio.rate, from);
}

LiveListener::~LiveListener() { stop(); }

bool LiveListener::start(std::unique_ptr<AudioInput> input, std::string &error)
{
    stop();
    detector_.reset();
    filled_ = 0;
    levelDb_ = -100.0;
    if (!input) {
        error = "there is no input";
        return false;
    }
    auto sink = [this](const float *mono, std::size_t frames, int rate, SteadyClock::time_point endsAt) {
        hear(mono, frames, rate, endsAt);
    };
    if (!input->start(sink, error))
        return false;
    input_ = std::move(input);
    return true;
}

bool LiveListener::startWav(const std::string &path, std::string &error, double fromMs)
{
    stop();
    std::unique_ptr<AudioInput> input = wavInput(path, error, fromMs);
    return input && start(std::move(input), error);
}

void LiveListener::stop()
{
    if (input_)
        input_->stop();
    input_.reset();
}

bool LiveListener::running() const { return input_ && input_->running(); }

void LiveListener::setGainDb(double db)
{
    gainDb_ = db;
    gain_ = static_cast<float>(std::pow(10.0, db / 20.0));
}

std::vector<LiveHeard> LiveListener::take()
{
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<LiveHeard> out;
    out.swap(heard_);
    return out;
}

void LiveListener::setOnHeard(std::function<void()> onHeard)
{
    std::lock_guard<std::mutex> guard(lock_);
    onHeard_ = std::move(onHeard);
}

void LiveListener::keep(const float *mono, std::size_t frames, int rate, SteadyClock::time_point endsAt)
{
    const float gain = gain_.load();
    std::lock_guard<std::mutex> guard(lock_);
    if (ringRate_ != rate) {
        ring_.assign(static_cast<std::size_t>(kKeptAudioSeconds * rate), 0.0f);
        ringFrames_ = 0;
        ringRate_ = rate;
    }
    if (ring_.empty())
        return;
    for (std::size_t i = 0; i < frames; ++i)
        ring_[(ringFrames_ + i) % ring_.size()] = std::clamp(mono[i] * gain, -1.0f, 1.0f);
    ringFrames_ += frames;
    ringEndsAt_ = endsAt;
}

std::vector<float> LiveListener::heardAudio(SteadyClock::time_point from, SteadyClock::time_point to, int &rate) const
{
    std::lock_guard<std::mutex> guard(lock_);
    rate = ringRate_;
    std::vector<float> out;
    if (ring_.empty() || to <= from)
        return out;
    // Frames back from the last one written.
    const auto back = [&](SteadyClock::time_point t) {
        return std::chrono::duration<double>(ringEndsAt_ - t).count() * ringRate_;
    };
    const double kept = static_cast<double>(std::min(ringFrames_, ring_.size()));
    const double first = std::clamp(back(from), 0.0, kept), last = std::clamp(back(to), 0.0, kept);
    const auto n = static_cast<std::size_t>(first - last);
    const std::size_t start = ringFrames_ - static_cast<std::size_t>(first);
    for (std::size_t i = 0; i < n; ++i)
        out.push_back(ring_[(start + i) % ring_.size()]);
    return out;
}

void LiveListener::hear(const float *mono, std::size_t frames, int rate, SteadyClock::time_point endsAt)
{
    keep(mono, frames, rate, endsAt);
    if (!detector_ || detector_->sampleRate() != rate) {
        detector_ = std::make_unique<PitchDetector>(rate);
        static std::once_flag told;
        if (const std::string why = pitchDetectorProblem(); !why.empty())
            std::call_once(told, [&why] { std::fprintf(stderr, "%s\n", why.c_str()); });
        hop_.assign(static_cast<std::size_t>(detector_->hopSize()), 0.0f);
        filled_ = 0;
    }
    const float gain = gain_.load();
    const auto frameTime = [rate](std::size_t n) {
        return std::chrono::duration_cast<SteadyClock::duration>(
            std::chrono::duration<double>(static_cast<double>(n) / rate));
    };
    const auto delay = std::chrono::duration_cast<SteadyClock::duration>(
        std::chrono::duration<double>(detector_->delaySeconds()));
    for (std::size_t i = 0; i < frames; ++i) {
        hop_[filled_++] = std::clamp(mono[i] * gain, -1.0f, 1.0f);
        if (filled_ < hop_.size())
            continue;
        filled_ = 0;
        double sum = 0.0;
        for (float s : hop_)
            sum += double{s} * s;
        const double rms = std::sqrt(sum / static_cast<double>(hop_.size()));
        levelDb_ = rms > 1e-5 ? 20.0 * std::log10(rms) : -100.0;
        LiveHeard h;
        h.pitch = detector_->process(hop_.data());
        // This hop ended where frame i sounded: frames - 1 - i frames before the block's end.
        const SteadyClock::time_point hopEnd = endsAt - frameTime(frames - 1 - i);
        h.at = hopEnd - delay;
        h.levelDb = levelDb_.load();
        h.levelAt = hopEnd - frameTime(hop_.size() / 2);
        std::lock_guard<std::mutex> guard(lock_);
        heard_.push_back(h);
        if (heard_.size() == 1 && onHeard_)
            onHeard_();
    }
}

std::optional<SteadyClock::time_point> heldNoteStart(const std::vector<LiveHeard> &heard,
                                                     const std::vector<int> &keys, SteadyClock::time_point heldAt,
                                                     SteadyClock::duration earlier, double toleranceCents,
                                                     int framesNeeded)
{
    const SteadyClock::time_point from = heldAt - earlier;
    bool inRun = false, begunBefore = false;
    SteadyClock::time_point begin;
    int counted = 0;
    for (const LiveHeard &h : heard) {
        bool match = false;
        if (h.pitch.voiced)
            for (int key : keys)
                match = match || std::fabs(h.pitch.midi - key) * 100.0 <= toleranceCents;
        if (!match) {
            inRun = false;
            continue;
        }
        if (!inRun) {
            inRun = true;
            begin = h.at;
            begunBefore = h.at < from;
            counted = 0;
        }
        if (!begunBefore || h.at >= heldAt)
            ++counted;
        if (counted >= framesNeeded)
            return begunBefore ? heldAt : begin;
    }
    return std::nullopt;
}

LiveJudge::LiveJudge(std::vector<JudgeNote> notes, JudgeSettings settings)
    : notes_(std::move(notes)), settings_(settings), judged_(notes_.size()), done_(notes_.size(), false),
      provisional_(notes_.size(), false)
{
}

void LiveJudge::hear(const std::vector<LiveHeard> &heard, const SongClock &clock)
{
    const auto delay = std::chrono::duration_cast<SteadyClock::duration>(
        std::chrono::duration<double, std::milli>(settings_.latencyMs));
    std::vector<TimedPitch> timed;
    for (const LiveHeard &h : heard)
        timed.push_back({clock.songMs(h.at - delay), h.pitch}); // played the input's delay before it was heard
    hear(timed);
}

void LiveJudge::hear(const std::vector<TimedPitch> &heard)
{
    for (const TimedPitch &t : heard) {
        // Kept in time order for the judge, also across a change of the clock's anchor.
        if (heard_.empty() || heard_.back().ms <= t.ms)
            heard_.push_back(t);
        else
            heard_.insert(std::upper_bound(heard_.begin(), heard_.end(), t.ms,
                                           [](double v, const TimedPitch &p) { return v < p.ms; }),
                          t);
    }
}

std::vector<std::size_t> LiveJudge::judgeUpTo(double nowSongMs, int speedPercent)
{
    // What was played up to now reaches the judge only the input's delay later.
    const double heardUpTo = nowSongMs - settings_.latencyMs * std::max(1, speedPercent) / 100.0;
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < notes_.size(); ++i) {
        if (done_[i] || notes_[i].startMs - settings_.toleranceMs > heardUpTo)
            continue;
        // A note heard right long enough is right for good: it is marked at once, not when
        // its window closes. Wrong or missed waits for the window's end.
        // A chord waits for its end too: all its pitches are heard on the spectrum then.
        const bool closed = notes_[i].endMs + settings_.toleranceMs <= heardUpTo;
        if (!closed && inChord(i))
            continue;
        const NoteJudgement j = judgeNote(notes_, i, heard_, settings_);
        if (j.verdict != Verdict::Right && !closed)
            continue;
        judged_[i] = j;
        done_[i] = true;
        out.push_back(i);
    }
    return out;
}

std::vector<std::size_t> LiveJudge::provisionallyRight()
{
    std::vector<std::size_t> out;
    if (heard_.empty())
        return out;
    const double lastHeard = heard_.back().ms;
    for (std::size_t i = 0; i < notes_.size() && notes_[i].startMs - settings_.toleranceMs <= lastHeard; ++i) {
        if (done_[i] || provisional_[i] || inChord(i) || !heardSteadily(notes_, i, heard_, settings_, kSteadyHops))
            continue;
        provisional_[i] = true;
        out.push_back(i);
    }
    return out;
}

bool LiveJudge::inChord(std::size_t i) const
{
    return (i > 0 && notes_[i - 1].startMs == notes_[i].startMs) ||
           (i + 1 < notes_.size() && notes_[i + 1].startMs == notes_[i].startMs);
}

void LiveJudge::rejudge(std::size_t i, NoteJudgement j)
{
    if (i < judged_.size() && done_[i])
        judged_[i] = j;
}

void LiveJudge::restartAt(double fromMs)
{
    for (std::size_t i = 0; i < notes_.size(); ++i)
        if (notes_[i].startMs >= fromMs) {
            done_[i] = false;
            provisional_[i] = false;
            judged_[i] = {};
        }
    heard_.erase(std::remove_if(heard_.begin(), heard_.end(),
                                [fromMs](const TimedPitch &t) { return t.ms >= fromMs - 500.0; }),
                 heard_.end());
}

Score LiveJudge::score() const
{
    Score s;
    for (std::size_t i = 0; i < notes_.size(); ++i)
        if (done_[i]) {
            ++s.total;
            s.right += judged_[i].verdict == Verdict::Right;
        }
    return s;
}

} // namespace qorvina::listen
