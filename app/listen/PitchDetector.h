// The pitch detector: aubio's YIN method (its "yinfast" form, the same difference function
// computed through an FFT) on a window just long enough for the lowest note a harp the program
// knows can sound, moved a quarter of it at a time: at 48 kHz a window of 1024 samples (21 ms,
// YIN's longest period half of it, 10.7 ms: Low G's hole 1 blow, G2 at 98 Hz, a little flat
// included) and a hop of 256 (5.3 ms). A longer window would only make a note wait longer for
// its pitch to be heard. YIN looks for the period, not the loudest partial, and takes the first
// dip under its threshold, so the harp's strong second and third harmonics do not read as the
// note an octave or a twelfth up. (aubio 0.4.9's YIN-FFT reports no confidence and reads a few
// cents sharp, so it is not used.) Pitches outside the harp's range (about 95 Hz to 2.6 kHz)
// count as unvoiced.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace qorvina::listen {

/// What one hop of audio sounded like.
struct HeardPitch {
    bool voiced = false;   ///< a pitch was heard with enough confidence above the silence gate
    double midi = 0.0;     ///< the pitch as a fractional MIDI key (69 = A 440 Hz); 0 when unvoiced
    double confidence = 0.0;
    /// The nearest MIDI key and the cents off it (-50..50).
    int key() const;
    double cents() const;
};

/// The detector's settings.
struct DetectorSettings {
    int windowSize = 1024;
    int hopSize = 256;
    double silenceDb = -50.0;      ///< quieter than this is silence
    double minConfidence = 0.80;   ///< YIN confidence below this is noise, not a note
    /// YIN's threshold: the first period whose difference dips below it wins. Lower than
    /// aubio's 0.15 so that a strong second harmonic (the half period) does not.
    double yinThreshold = 0.10;
    /// The lowest pitch heard: G2 (98 Hz) half a semitone flat. The window is sized for it.
    double lowHz = 95.0;
    double highHz = 2600.0;
};

class PitchDetector {
public:
    PitchDetector(int sampleRate, DetectorSettings settings = {});
    ~PitchDetector();
    PitchDetector(const PitchDetector &) = delete;
    PitchDetector &operator=(const PitchDetector &) = delete;

    /// Detects the pitch of the window that ends with these hopSize() samples.
    HeardPitch process(const float *hop);
    int hopSize() const { return settings_.hopSize; }
    int sampleRate() const { return rate_; }
    /// How far the middle of the analysed window lies behind the end of the last hop, in
    /// seconds: the time a heard pitch belongs to is the hop's end minus this.
    double delaySeconds() const;

private:
    struct Aubio;
    std::unique_ptr<Aubio> aubio_;
    DetectorSettings settings_;
    int rate_;
};

/// Why no detector can hear anything (aubio, loaded with the first detector, is missing);
/// empty when detectors work. Loads aubio if no detector has yet.
std::string pitchDetectorProblem();

/// One heard pitch with its time in milliseconds from the start of the recording.
struct TimedPitch {
    double ms = 0.0;
    HeardPitch pitch;
};

/// Runs a detector over a whole recording (mono samples at rate): one entry per hop.
std::vector<TimedPitch> detectPitches(const float *samples, std::size_t count, int rate,
                                      DetectorSettings settings = {});

} // namespace qorvina::listen
