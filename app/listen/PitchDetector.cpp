#include "PitchDetector.h"

#include <aubio/aubio.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>

namespace qorvina::listen {
namespace {

// aubio is loaded when the first detector is made, not when the program starts: it pulls in
// FFmpeg's libraries (well over a hundred shared objects), which a run that never listens
// (the window until Listen is chosen, --tab, --rank ...) should not pay for.
struct AubioCalls {
    decltype(&new_aubio_pitch) newPitch = nullptr;
    decltype(&del_aubio_pitch) delPitch = nullptr;
    decltype(&aubio_pitch_set_unit) setUnit = nullptr;
    decltype(&aubio_pitch_set_silence) setSilence = nullptr;
    decltype(&aubio_pitch_set_tolerance) setTolerance = nullptr;
    decltype(&aubio_pitch_do) pitchDo = nullptr;
    decltype(&aubio_pitch_get_confidence) confidence = nullptr;
    decltype(&new_fvec) newVec = nullptr;
    decltype(&del_fvec) delVec = nullptr;
};

template <typename F> bool bind(void *library, const char *name, F &f)
{
    f = reinterpret_cast<F>(dlsym(library, name));
    return f != nullptr;
}

struct LoadedAubio {
    AubioCalls calls;
    bool ok = false;
    std::string problem;
};

LoadedAubio loadAubio()
{
    LoadedAubio r;
    // Never closed: detectors may live until the exit.
    void *lib = dlopen(QORVINA_AUBIO_SONAME, RTLD_NOW | RTLD_LOCAL);
    AubioCalls &c = r.calls;
    if (!lib) {
        const char *why = dlerror();
        r.problem = std::string("The pitch detector cannot start: ") + (why ? why : QORVINA_AUBIO_SONAME);
    } else if (!bind(lib, "new_aubio_pitch", c.newPitch) || !bind(lib, "del_aubio_pitch", c.delPitch) ||
               !bind(lib, "aubio_pitch_set_unit", c.setUnit) ||
               !bind(lib, "aubio_pitch_set_silence", c.setSilence) ||
               !bind(lib, "aubio_pitch_set_tolerance", c.setTolerance) ||
               !bind(lib, "aubio_pitch_do", c.pitchDo) ||
               !bind(lib, "aubio_pitch_get_confidence", c.confidence) ||
               !bind(lib, "new_fvec", c.newVec) || !bind(lib, "del_fvec", c.delVec)) {
        r.problem = "The pitch detector cannot start: " QORVINA_AUBIO_SONAME " lacks the calls it needs.";
    } else {
        r.ok = true;
    }
    return r;
}

const LoadedAubio &aubio()
{
    static std::once_flag once;
    static LoadedAubio loaded;
    std::call_once(once, [] { loaded = loadAubio(); });
    return loaded;
}

} // namespace

std::string pitchDetectorProblem()
{
    return aubio().problem;
}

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
        const AubioCalls &c = aubio().calls;
        if (pitch)
            c.delPitch(pitch);
        if (in)
            c.delVec(in);
        if (out)
            c.delVec(out);
    }
};

PitchDetector::PitchDetector(int sampleRate, DetectorSettings settings)
    : aubio_(std::make_unique<Aubio>()), settings_(settings), rate_(sampleRate)
{
    // YIN compares the first half of the window with itself a period later, so the half
    // must hold a period of the lowest note, no more: the shortest power of two that does at
    // this rate (1024 at 44.1 and 48 kHz, 512 at 22.05 kHz, 2048 at 96 kHz). A hop of a
    // quarter window at most.
    const double period = rate_ / settings_.lowHz;
    int window = settings_.windowSize;
    while (window > 256 && window / 4 >= period)
        window /= 2;
    while (window / 2 < period && window < 16384)
        window *= 2;
    settings_.windowSize = window;
    settings_.hopSize = std::min(settings_.hopSize, window / 4);
    if (!aubio().ok)
        return; // hears nothing: process() reports every hop unvoiced
    const AubioCalls &c = aubio().calls;
    aubio_->pitch = c.newPitch("yinfast", static_cast<uint_t>(window),
                               static_cast<uint_t>(settings_.hopSize), static_cast<uint_t>(rate_));
    aubio_->in = c.newVec(static_cast<uint_t>(settings_.hopSize));
    aubio_->out = c.newVec(1);
    if (aubio_->pitch) {
        c.setUnit(aubio_->pitch, "Hz");
        c.setSilence(aubio_->pitch, static_cast<smpl_t>(settings_.silenceDb));
        c.setTolerance(aubio_->pitch, static_cast<smpl_t>(settings_.yinThreshold));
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
    const AubioCalls &c = aubio().calls;
    std::copy(hop, hop + settings_.hopSize, aubio_->in->data);
    c.pitchDo(aubio_->pitch, aubio_->in, aubio_->out);
    const double hz = aubio_->out->data[0];
    heard.confidence = c.confidence(aubio_->pitch);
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
