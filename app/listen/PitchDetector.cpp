#include "PitchDetector.h"

#include <aubio/aubio.h>

#include <algorithm>
#include <cmath>

namespace qorvina::listen {

int HeardPitch::key() const
{
    return static_cast<int>(std::lround(midi));
}

double HeardPitch::cents() const
{
    return (midi - key()) * 100.0;
}

struct PitchDetector::Aubio {
    aubio_pitch_t *pitch = nullptr;
    fvec_t *in = nullptr;
    fvec_t *out = nullptr;
    ~Aubio()
    {
        if (pitch)
            del_aubio_pitch(pitch);
        if (in)
            del_fvec(in);
        if (out)
            del_fvec(out);
    }
};

PitchDetector::PitchDetector(int sampleRate, DetectorSettings settings)
    : aubio_(std::make_unique<Aubio>()), settings_(settings), rate_(sampleRate)
{
    // The window holds two periods of the lowest note at any rate: 2048 at 48 kHz, 1024
    // at 22.05 kHz and below, 4096 at 96 kHz and above.
    int window = settings_.windowSize;
    while (window > 512 && window / 2 >= 2.2 * rate_ / settings_.lowHz)
        window /= 2;
    while (window < 2.2 * rate_ / settings_.lowHz && window < 16384)
        window *= 2;
    settings_.windowSize = window;
    settings_.hopSize = std::min(settings_.hopSize, window);
    aubio_->pitch = new_aubio_pitch("yinfast", static_cast<uint_t>(window),
                                    static_cast<uint_t>(settings_.hopSize),
                                    static_cast<uint_t>(rate_));
    aubio_->in = new_fvec(static_cast<uint_t>(settings_.hopSize));
    aubio_->out = new_fvec(1);
    if (aubio_->pitch) {
        aubio_pitch_set_unit(aubio_->pitch, "Hz");
        aubio_pitch_set_silence(aubio_->pitch, static_cast<smpl_t>(settings_.silenceDb));
        aubio_pitch_set_tolerance(aubio_->pitch, static_cast<smpl_t>(settings_.yinThreshold));
    }
}

PitchDetector::~PitchDetector() = default;

double PitchDetector::delaySeconds() const
{
    return settings_.windowSize / 2.0 / rate_;
}

HeardPitch PitchDetector::process(const float *hop)
{
    HeardPitch heard;
    if (!aubio_->pitch)
        return heard;
    std::copy(hop, hop + settings_.hopSize, aubio_->in->data);
    aubio_pitch_do(aubio_->pitch, aubio_->in, aubio_->out);
    const double hz = aubio_->out->data[0];
    heard.confidence = aubio_pitch_get_confidence(aubio_->pitch);
    if (hz >= settings_.lowHz && hz <= settings_.highHz && heard.confidence >= settings_.minConfidence) {
        heard.voiced = true;
        heard.midi = 69.0 + 12.0 * std::log2(hz / 440.0);
    }
    return heard;
}

std::vector<TimedPitch> detectPitches(const float *samples, std::size_t count, int rate,
                                      DetectorSettings settings)
{
    PitchDetector detector(rate, settings);
    const std::size_t hop = static_cast<std::size_t>(detector.hopSize());
    std::vector<TimedPitch> out;
    out.reserve(count / hop + 1);
    std::vector<float> last(hop, 0.0f);
    for (std::size_t at = 0; at < count; at += hop) {
        const float *p = samples + at;
        if (at + hop > count) {
            std::fill(last.begin(), last.end(), 0.0f);
            std::copy(samples + at, samples + count, last.begin());
            p = last.data();
        }
        TimedPitch t;
        t.pitch = detector.process(p);
        t.ms = ((at + hop) / static_cast<double>(rate) - detector.delaySeconds()) * 1000.0;
        out.push_back(t);
    }
    return out;
}

} // namespace qorvina::listen
