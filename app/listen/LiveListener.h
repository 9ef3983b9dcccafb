// Listening while a song plays. LiveListener runs the pitch detector on the thread of its
// input (never the player's timer thread or the user-interface thread, which only starts and
// stops it). An input delivers mono audio in real time from a thread of its own: a WAV file
// played at the pace of the clock (how QORVINA_LISTEN_WAV stands in for a microphone, see
// wavInput) or the microphone (MicInput.h). The heard pitches wait, stamped with the steady
// clock, until the user-interface thread takes them. LiveJudge turns them into song time (the
// song clock is anchored at a known position and runs at the practice speed) and judges each
// note of the shown track once its widened window has passed.
#pragma once

#include "Judge.h"
#include "PitchDetector.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace qorvina::listen {

using SteadyClock = std::chrono::steady_clock;

/// How often Listen takes the heard pitches and judges them, in milliseconds, besides when the
/// listener wakes it (LiveListener::setOnHeard): the windows of notes close as the song goes.
inline constexpr int kLivePollMs = 10;

/// One heard pitch stamped with the moment its analysis window was centred on.
struct LiveHeard {
    SteadyClock::time_point at;
    HeardPitch pitch;
    /// The loudness of the hop just analysed (after the gain) in dB full scale, -100 for
    /// silence, and the middle of that hop: where sounds begin, for measuring the delay.
    double levelDb = -100.0;
    SteadyClock::time_point levelAt;
};

/// Where the listener's audio comes from. start() makes the input call sink, from a thread
/// of its own, with each block of mono samples (-1..1) as it arrives: the block's frames, the
/// sample rate and the moment its last frame sounded. stop() returns once no call runs or
/// will follow.
class AudioInput {
public:
    using Sink = std::function<void(const float *mono, std::size_t frames, int rate,
                                    SteadyClock::time_point endsAt)>;
    virtual ~AudioInput() = default;
    /// False, nothing started, with error saying why, when the input cannot deliver.
    virtual bool start(Sink sink, std::string &error) = 0;
    virtual void stop() = 0;
    /// Whether it still delivers (a file ends by itself; a device runs until stopped).
    virtual bool running() const = 0;
};

/// The WAV file at path played in real time from fromMs on, as if a microphone heard it. Null,
/// with error saying why, when the file cannot be read.
std::unique_ptr<AudioInput> wavInput(const std::string &path, std::string &error, double fromMs = 0.0);

class LiveListener {
public:
    LiveListener() = default;
    ~LiveListener();
    LiveListener(const LiveListener &) = delete;
    LiveListener &operator=(const LiveListener &) = delete;

    /// Starts hearing input: the detector runs on the input's thread. False, nothing started,
    /// with error saying why, when it cannot deliver.
    bool start(std::unique_ptr<AudioInput> input, std::string &error);
    /// Starts playing the WAV file at path in real time (from fromMs on) into the detector.
    /// False, nothing started, with error saying why, when the file cannot be read.
    bool startWav(const std::string &path, std::string &error, double fromMs = 0.0);
    /// Stops the input and waits for it; what was heard stays to be taken.
    void stop();
    bool running() const;
    /// The pitches heard since the last call, oldest first.
    std::vector<LiveHeard> take();
    /// Called on the input's thread when a pitch has been heard and none waited to be taken,
    /// so once until the next take(): a wake-up for the taker, which must only pass it on (a
    /// queued call to its own thread). Null for none; may be set while the input runs.
    void setOnHeard(std::function<void()> onHeard);
    /// The loudness of the last buffer (after the gain) in dB full scale (-100 for silence),
    /// for a level meter.
    double levelDb() const { return levelDb_.load(); }
    /// The input level: a gain in dB applied to the samples before the meter and the detector.
    void setGainDb(double db);
    double gainDb() const { return gainDb_.load(); }
    /// The samples heard (after the gain) from from to to, as far as the last few seconds
    /// still hold them, and their rate; empty when none are kept. For judging chords.
    std::vector<float> heardAudio(SteadyClock::time_point from, SteadyClock::time_point to, int &rate) const;
    /// How much audio the listener keeps for heardAudio.
    static constexpr double kKeptAudioSeconds = 4.0;

private:
    /// On the input's thread: gathers hops, measures them and runs the detector.
    void hear(const float *mono, std::size_t frames, int rate, SteadyClock::time_point endsAt);
    std::unique_ptr<AudioInput> input_;
    // Touched only on the input's thread while it runs.
    std::unique_ptr<PitchDetector> detector_;
    std::vector<float> hop_;
    std::size_t filled_ = 0;
    std::atomic<double> levelDb_{-100.0};
    std::atomic<double> gainDb_{0.0};
    std::atomic<float> gain_{1.0f};
    /// Keeps a block's samples in ring_ (under lock_).
    void keep(const float *mono, std::size_t frames, int rate, SteadyClock::time_point endsAt);
    mutable std::mutex lock_;   ///< guards heard_, onHeard_ and the ring (the input's thread writes, the UI thread reads)
    std::vector<LiveHeard> heard_;
    std::function<void()> onHeard_;
    std::vector<float> ring_;   ///< the last kKeptAudioSeconds of samples, after the gain
    std::size_t ringFrames_ = 0;  ///< frames written in all (the next goes to ringFrames_ % size)
    SteadyClock::time_point ringEndsAt_;
    int ringRate_ = 0;
};

/// The song's clock: songMs at a moment is the anchor's song time plus the time since the
/// anchor scaled by the speed (percent). While the song holds (Wait for Me) the clock stands
/// at the anchor: every later moment is the anchor's song time.
struct SongClock {
    SteadyClock::time_point anchor;
    double anchorSongMs = 0.0;
    int speedPercent = 100;
    bool stands = false;
    double songMs(SteadyClock::time_point t) const
    {
        if (stands && t > anchor)
            return anchorSongMs;
        return anchorSongMs +
               std::chrono::duration<double, std::milli>(t - anchor).count() * speedPercent / 100.0;
    }
};

/// Where the note the song holds for (heldAt on) was heard to begin, for Wait for Me: the
/// first of at least framesNeeded pitches in a row within toleranceCents of one of keys.
/// A note begun at most earlier before the hold counts (the player was a little ahead of
/// the song); one begun before that counts only with framesNeeded pitches from heldAt on (a
/// note still sounding when the song came to it, such as a repeated key held through), and
/// then begins at heldAt. Nothing when no such note was heard. heard in time order.
std::optional<SteadyClock::time_point> heldNoteStart(const std::vector<LiveHeard> &heard,
                                                     const std::vector<int> &keys, SteadyClock::time_point heldAt,
                                                     SteadyClock::duration earlier, double toleranceCents,
                                                     int framesNeeded);

/// Judges the notes of a pass as the song goes.
class LiveJudge {
public:
    LiveJudge(std::vector<JudgeNote> notes, JudgeSettings settings);
    /// Adds heard pitches (the input's delay taken off their times, then turned into song
    /// time by clock).
    void hear(const std::vector<LiveHeard> &heard, const SongClock &clock);
    /// Adds heard pitches already in song time (the input's delay taken off), kept in time
    /// order with those heard before.
    void hear(const std::vector<TimedPitch> &heard);
    /// Judges every not yet judged note whose widened window has closed by nowSongMs and
    /// been heard (the input's delay later, in song time at speedPercent), and every note
    /// but a chord's already heard right long enough; returns their indices.
    std::vector<std::size_t> judgeUpTo(double nowSongMs, int speedPercent = 100);
    /// The notes, not yet judged nor marked so, whose pitch has been heard steadily for
    /// kSteadyHops hops: the live view marks them right at once, as a mark its judgement from
    /// judgeUpTo later confirms or turns to wrong or missed. Not a chord's notes (they wait for
    /// the spectrum). Returns their indices; the judgements and the score do not change.
    std::vector<std::size_t> provisionallyRight();
    /// How long a pitch must be heard unbroken for a provisional right mark, in hops.
    static constexpr int kSteadyHops = 2;
    /// Starts a new pass from song time fromMs (a loop's return, a seek): notes from there
    /// on are judged afresh; the heard pitches before it are dropped.
    void restartAt(double fromMs);
    const std::vector<NoteJudgement> &judgements() const { return judged_; }
    /// New tolerances for the notes not yet judged.
    void setSettings(JudgeSettings settings) { settings_ = settings; }
    const std::vector<JudgeNote> &notes() const { return notes_; }
    /// Which notes have been judged in this pass, by index.
    const std::vector<bool> &judged() const { return done_; }
    /// Note i's judgement as heard otherwise (a chord on the spectrum), once it is judged.
    void rejudge(std::size_t i, NoteJudgement j);
    /// Whether note i starts with another (they are a chord).
    bool inChord(std::size_t i) const;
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
    std::vector<bool> provisional_;   ///< marked right by provisionallyRight in this pass
};

} // namespace qorvina::listen
