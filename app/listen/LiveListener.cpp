#include "LiveListener.h"

#include "WavReader.h"

#include <algorithm>
#include <cmath>

namespace qorvina::listen {

LiveListener::~LiveListener() { stop(); }

bool LiveListener::startWav(const std::string &path, std::string &error)
{
    stop();
    WavAudio audio = readWav(path);
    if (!audio.ok()) {
        error = path + ": " + audio.error;
        return false;
    }
    stopAsked_ = false;
    running_ = true;
    worker_ = std::thread(&LiveListener::run, this, std::move(audio.samples), audio.rate);
    return true;
}

void LiveListener::stop()
{
    stopAsked_ = true;
    if (worker_.joinable())
        worker_.join();
    running_ = false;
}

std::vector<LiveHeard> LiveListener::take()
{
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<LiveHeard> out;
    out.swap(heard_);
    return out;
}

void LiveListener::run(std::vector<float> samples, int rate)
{
    PitchDetector detector(rate);
    const std::size_t hop = static_cast<std::size_t>(detector.hopSize());
    const auto start = SteadyClock::now();
    const auto delay = std::chrono::duration_cast<SteadyClock::duration>(
        std::chrono::duration<double>(detector.delaySeconds()));
    std::vector<float> buffer(hop);
    for (std::size_t at = 0; at < samples.size() && !stopAsked_; at += hop) {
        // The buffer is complete when its last frame has sounded.
        const auto due = start + std::chrono::duration_cast<SteadyClock::duration>(
                                     std::chrono::duration<double>((at + hop) / static_cast<double>(rate)));
        std::this_thread::sleep_until(due);
        std::fill(buffer.begin(), buffer.end(), 0.0f);
        std::copy(samples.begin() + static_cast<long>(at),
                  samples.begin() + static_cast<long>(std::min(samples.size(), at + hop)), buffer.begin());
        double sum = 0.0;
        for (float s : buffer)
            sum += double{s} * s;
        const double rms = std::sqrt(sum / static_cast<double>(hop));
        levelDb_ = rms > 1e-5 ? 20.0 * std::log10(rms) : -100.0;
        LiveHeard h;
        h.pitch = detector.process(buffer.data());
        h.at = due - delay;
        std::lock_guard<std::mutex> guard(lock_);
        heard_.push_back(h);
    }
    running_ = false;
}

LiveJudge::LiveJudge(std::vector<JudgeNote> notes, JudgeSettings settings)
    : notes_(std::move(notes)), settings_(settings), judged_(notes_.size()), done_(notes_.size(), false)
{
}

void LiveJudge::hear(const std::vector<LiveHeard> &heard, const SongClock &clock)
{
    for (const LiveHeard &h : heard) {
        const TimedPitch t{clock.songMs(h.at), h.pitch};
        // Kept in time order for the judge, also across a change of the clock's anchor.
        if (heard_.empty() || heard_.back().ms <= t.ms)
            heard_.push_back(t);
        else
            heard_.insert(std::upper_bound(heard_.begin(), heard_.end(), t.ms,
                                           [](double v, const TimedPitch &p) { return v < p.ms; }),
                          t);
    }
}

void LiveJudge::hear(const std::vector<TimedPitch> &heard)
{
    heard_.insert(heard_.end(), heard.begin(), heard.end());
}

std::vector<std::size_t> LiveJudge::judgeUpTo(double nowSongMs)
{
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < notes_.size(); ++i) {
        if (done_[i] || notes_[i].endMs + settings_.toleranceMs > nowSongMs)
            continue;
        judged_[i] = judgeNote(notes_, i, heard_, settings_);
        done_[i] = true;
        out.push_back(i);
    }
    return out;
}

void LiveJudge::restartAt(double fromMs)
{
    for (std::size_t i = 0; i < notes_.size(); ++i)
        if (notes_[i].startMs >= fromMs) {
            done_[i] = false;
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
