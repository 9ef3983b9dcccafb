// Listening while a song plays. LiveListener runs the pitch detector on a worker thread of
// its own (never the player's timer thread or the user-interface thread) over an input that
// delivers audio in real time: here a WAV file played at the pace of the clock, which is how
// QORVINA_LISTEN_WAV stands in for a microphone. The heard pitches wait, stamped with the
// steady clock, until the user-interface thread takes them. LiveJudge turns them into song
// time (the song clock is anchored at a known position and runs at the practice speed) and
// judges each note of the shown track once its widened window has passed.
#pragma once

#include "Judge.h"
#include "PitchDetector.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qorvina::listen {

using SteadyClock = std::chrono::steady_clock;

/// One heard pitch stamped with the moment its analysis window was centred on.
struct LiveHeard {
    SteadyClock::time_point at;
    HeardPitch pitch;
};

class LiveListener {
public:
    LiveListener() = default;
    ~LiveListener();
    LiveListener(const LiveListener &) = delete;
    LiveListener &operator=(const LiveListener &) = delete;

    /// Starts playing the WAV file at path in real time into the detector on the worker
    /// thread. False, nothing started, with error saying why, when the file cannot be read.
    bool startWav(const std::string &path, std::string &error);
    /// Stops the worker and waits for it; what was heard stays to be taken.
    void stop();
    bool running() const { return running_.load(); }
    /// The pitches heard since the last call, oldest first.
    std::vector<LiveHeard> take();
    /// The loudness of the last buffer in dB full scale (-100 for silence), for a level meter.
    double levelDb() const { return levelDb_.load(); }

private:
    void run(std::vector<float> samples, int rate);
    std::thread worker_;
    std::atomic<bool> stopAsked_{false};
    std::atomic<bool> running_{false};
    std::atomic<double> levelDb_{-100.0};
    std::mutex lock_;   ///< guards heard_ (worker appends, the UI thread takes)
    std::vector<LiveHeard> heard_;
};

/// The song's clock: songMs at a moment is the anchor's song time plus the time since the
/// anchor scaled by the speed (percent).
struct SongClock {
    SteadyClock::time_point anchor;
    double anchorSongMs = 0.0;
    int speedPercent = 100;
    double songMs(SteadyClock::time_point t) const
    {
        return anchorSongMs +
               std::chrono::duration<double, std::milli>(t - anchor).count() * speedPercent / 100.0;
    }
};

/// Judges the notes of a pass as the song goes.
class LiveJudge {
public:
    LiveJudge(std::vector<JudgeNote> notes, JudgeSettings settings);
    /// Adds heard pitches (their times turned into song time by clock).
    void hear(const std::vector<LiveHeard> &heard, const SongClock &clock);
    /// Adds heard pitches already in song time (sorted).
    void hear(const std::vector<TimedPitch> &heard);
    /// Judges every not yet judged note whose widened window has closed by nowSongMs;
    /// returns their indices.
    std::vector<std::size_t> judgeUpTo(double nowSongMs);
    /// Starts a new pass from song time fromMs (a loop's return, a seek): notes from there
    /// on are judged afresh; the heard pitches before it are dropped.
    void restartAt(double fromMs);
    const std::vector<NoteJudgement> &judgements() const { return judged_; }
    /// Whether note i has been judged in this pass.
    bool isJudged(std::size_t i) const { return i < done_.size() && done_[i]; }
    /// The score of the notes judged in this pass.
    Score score() const;

private:
    std::vector<JudgeNote> notes_;
    JudgeSettings settings_;
    std::vector<TimedPitch> heard_;
    std::vector<NoteJudgement> judged_;
    std::vector<bool> done_;
};

} // namespace qorvina::listen
