// The built-in synthesizer: FluidSynth with a General MIDI SoundFont. The SoundFont is
// loaded once per process and the synthesizer and its audio output stay up, so that
// opening and closing the device (the player does it on every change of play mode) is cheap.
// FluidSynth itself is reached through the device module (FluidModule.h), loaded when a
// synthesizer is first built: listing the device and reading its name need no FluidSynth.
// Finding the SoundFont and building a synthesizer for it are in SynthEngine.cpp.
#include "Devices.h"
#include "CopyOut.h"
#include "SynthSetup.h"
#include "SynthParts.h"
#include "mmsystem.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <string>

namespace qorvina::mm {
using namespace synth;
namespace {

class Synth {
public:
    static Synth &instance()
    {
        static Synth *s = new Synth; // torn down by the exit hook, never by static destruction
        return *s;
    }

    /// The SoundFont a synthesizer would start with now: the environment's, the setup's, or
    /// the first one found at the usual places.
    std::string chosenSoundFont()
    {
        std::lock_guard lock(mutex_);
        return chosenSoundFontLocked();
    }

    /// The running synthesizer, started on first use, for a port that is being opened;
    /// null when it cannot sound. A synthesizer built aside takes over here.
    QorvinaFluidSynth *start()
    {
        std::unique_lock lock(mutex_);
        std::string error;
        if (!soundingLocked(lock, error))
            return nullptr;
        ++openPorts_;
        return current_.synth;
    }

    MMRESULT prepare(const MMSYNTHPLAN *plan, std::string &error)
    {
        std::unique_lock lock(mutex_);
        if (plan) {
            plan_ = *plan;
            plan_.count = std::min<uint16_t>(plan_.count, MM_SYNTH_HELD_PRESETS);
            ++planGeneration_;
        }
        if (!soundingLocked(lock, error)) {
            if (error.empty())
                error = "The built-in synthesizer cannot open an audio output.";
            return MMSYSERR_ERROR;
        }
        for (Engine *e : {&current_, &pending_})
            if (*e && e->planGeneration != planGeneration_)
                holdLocked(*e);
        return MMSYSERR_NOERROR;
    }

    void portClosed()
    {
        std::lock_guard lock(mutex_);
        if (openPorts_ > 0)
            --openPorts_;
    }

    MMRESULT apply(const MMSYNTHSETUP &wanted, std::string &error)
    {
        std::unique_lock lock(mutex_);
        const std::string oldFont = chosenSoundFontLocked();
        const int oldOutput = setup_.audioOutput;
        // Everything but the SoundFont holds at once; the SoundFont once a new one is whole.
        char keptFont[sizeof setup_.soundFont];
        std::memcpy(keptFont, setup_.soundFont, sizeof keptFont);
        setup_ = wanted;
        std::memcpy(setup_.soundFont, keptFont, sizeof keptFont);
        for (Engine *e : {&current_, &pending_})
            if (*e)
                applyLive(e->synth, setup_);
        if (oldOutput != setup_.audioOutput && driver_ && openPorts_ == 0)
            closeDriverLocked(); // the next open opens the new output

        const std::string font = fontFor(wanted.soundFont);
        const Engine &newest = pending_ ? pending_ : current_;
        const bool rebuild = newest ? (font != newest.soundFont || effectiveRate(setup_) != newest.sampleRate)
                                    : font != oldFont;
        if (!rebuild) {
            std::memcpy(setup_.soundFont, wanted.soundFont, sizeof setup_.soundFont);
            return MMSYSERR_NOERROR;
        }
        // Built without the lock: a large SoundFont takes long, and the running
        // synthesizer keeps sounding meanwhile.
        const MMSYNTHSETUP s = setup_;
        const MMSYNTHPLAN plan = plan_;
        const unsigned generation = planGeneration_;
        lock.unlock();
        Engine built = buildEngine(font, s, error);
        if (built)
            hold(built, plan, generation); // the song's sound is whole before it takes over
        lock.lock();
        if (!built)
            return MMSYSERR_ERROR;
        applyLive(built.synth, setup_); // in case the setup changed while it was built
        if (built.planGeneration != planGeneration_)
            holdLocked(built);
        std::memcpy(setup_.soundFont, wanted.soundFont, sizeof setup_.soundFont);
        if (!current_) {
            current_ = built;
            return MMSYSERR_NOERROR;
        }
        pending_.destroy();
        pending_ = built;
        if (openPorts_ == 0)
            swapLocked();
        return MMSYSERR_NOERROR;
    }

    MMSYNTHSETUP setup()
    {
        std::lock_guard lock(mutex_);
        return setup_;
    }

    std::string soundFontInUse()
    {
        std::lock_guard lock(mutex_);
        return current_.soundFont;
    }

    int activeVoices()
    {
        std::lock_guard lock(mutex_);
        return current_ ? fluid()->activeVoices(current_.synth) : 0;
    }

    bool swapPending()
    {
        std::lock_guard lock(mutex_);
        return static_cast<bool>(pending_);
    }

    void setNotice(MMSYNTHNOTICE callback, void *context)
    {
        std::lock_guard lock(mutex_);
        notice_ = callback;
        noticeContext_ = context;
    }

    void stopAudio()
    {
        std::lock_guard lock(mutex_);
        closeDriverLocked();
    }

    void teardown()
    {
        std::lock_guard lock(mutex_);
        closeDriverLocked();
        current_.destroy();
        pending_.destroy();
    }

private:
    Synth() { mmSynthDefaultSetup(&setup_); }

    static void hold(Engine &e, const MMSYNTHPLAN &plan, unsigned generation)
    {
        fluid()->hold(e.synth, &plan);
        e.planGeneration = generation;
    }

    void holdLocked(Engine &e) { hold(e, plan_, planGeneration_); }

    /// A synthesizer built and its audio output open, a waiting one taking over when no
    /// port holds the old one. The SoundFont is read without the lock (a large one takes
    /// long; the setup's calls and the device list must not wait for it), one build at a
    /// time: a second caller waits for the first one's.
    bool soundingLocked(std::unique_lock<std::mutex> &lock, std::string &error)
    {
        built_.wait(lock, [this] { return !building_; });
        if (pending_ && openPorts_ == 0)
            swapLocked();
        if (!current_) {
            building_ = true;
            const std::string font = chosenSoundFontLocked();
            const MMSYNTHSETUP s = setup_;
            const MMSYNTHPLAN plan = plan_;
            const unsigned generation = planGeneration_;
            lock.unlock();
            Engine e = buildEngine(font, s, error);
            if (e)
                hold(e, plan, generation);
            lock.lock();
            building_ = false;
            built_.notify_all();
            if (!e)
                return false;
            if (current_) { // set by an apply meanwhile
                e.destroy();
            } else {
                current_ = e;
                applyLive(current_.synth, setup_);
            }
            if (current_.planGeneration != planGeneration_)
                holdLocked(current_);
        }
        if (driver_ && driverOutput_ != setup_.audioOutput && openPorts_ == 0)
            closeDriverLocked();
        if (!driver_)
            openDriverLocked();
        return driver_ != nullptr;
    }

    std::string fontFor(const char *setupFont) const
    {
        if (const char *env = environmentSoundFont())
            return env;
        return *setupFont ? std::string(setupFont) : systemSoundFont();
    }

    std::string chosenSoundFontLocked() const { return fontFor(setup_.soundFont); }

    void swapLocked()
    {
        closeDriverLocked();
        current_.destroy();
        current_ = pending_;
        pending_ = Engine{};
    }

    void closeDriverLocked()
    {
        if (driver_)
            fluid()->closeDriver(driver_);
        driver_ = nullptr;
    }

    void openDriverLocked()
    {
        const char *wav = std::getenv("QORVINA_SYNTH_WAV");
        driverOutput_ = setup_.audioOutput;
        if (wav && *wav) {
            // Written in real time, at 48 kHz in 10 ms periods (see effectiveRate).
            driver_ = fluid()->openDriver(current_.synth, "file", wav);
            return;
        }
        if (const char *name = driverName(setup_.audioOutput)) {
            if ((driver_ = fluid()->openDriver(current_.synth, name, nullptr)))
                return;
            if (notice_)
                notice_((std::string("The audio output ") + name +
                         " cannot be opened; the synthesizer sounds through the automatic choice.")
                            .c_str(),
                        noticeContext_);
        }
        for (const char *name : {"pulseaudio", "alsa", "jack"})
            if ((driver_ = fluid()->openDriver(current_.synth, name, nullptr)))
                return;
    }

    std::mutex mutex_;
    std::condition_variable built_; ///< a build has ended
    bool building_ = false;
    MMSYNTHSETUP setup_{};
    MMSYNTHPLAN plan_{};            ///< what the song needs loaded, for every synthesizer
    unsigned planGeneration_ = 1;   ///< counts the plans; a new engine has held none
    Engine current_;
    Engine pending_;
    QorvinaFluidDriver *driver_ = nullptr;
    int driverOutput_ = MM_AUDIO_AUTO;
    int openPorts_ = 0;
    MMSYNTHNOTICE notice_ = nullptr;
    void *noticeContext_ = nullptr;
};

/// QORVINA_STARTUP_STAMP names a file that gets the line "note NANOSECONDS" (the monotonic
/// clock) when the first note-on of the process reaches the synthesizer: the start-up
/// benchmark (bench/startup) times a song named on the command line to its first note.
void stampFirstNote(uint32_t message)
{
    static std::atomic<bool> done{false};
    if (done.load(std::memory_order_relaxed) || (message & 0xF0) != 0x90 || ((message >> 16) & 0x7F) == 0 ||
        done.exchange(true))
        return;
    const char *file = std::getenv("QORVINA_STARTUP_STAMP");
    if (!file || !*file)
        return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    char line[64];
    const int n = std::snprintf(line, sizeof line, "note %lld\n",
                                static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    const int fd = ::open(file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    [[maybe_unused]] const ssize_t written = ::write(fd, line, static_cast<size_t>(n)); // one line at once
    ::close(fd);
}

class SynthPort : public Port {
public:
    explicit SynthPort(QorvinaFluidSynth *synth) : synth_(synth) {}
    ~SynthPort() override { Synth::instance().portClosed(); }

    void send(uint32_t message, int) override
    {
        stampFirstNote(message);
        fluid()->send(synth_, message);
    }

    void reset(const std::vector<uint32_t> &messages) override
    {
        // FluidSynth takes the pedals, All Sound Off and All Notes Off as controllers.
        for (uint32_t m : messages)
            send(m, 3);
    }

private:
    QorvinaFluidSynth *synth_;
};

class SynthDevice : public Device {
public:
    std::string name() const override { return "Built-in Synth (FluidSynth)"; }
    std::string key() const override { return "synth"; }
    uint16_t technology() const override { return MOD_SWSYNTH; }
    std::unique_ptr<Port> open() override
    {
        QorvinaFluidSynth *synth = Synth::instance().start();
        if (!synth)
            return nullptr;
        return std::make_unique<SynthPort>(synth);
    }
};

} // namespace

std::shared_ptr<Device> makeSynthDevice()
{
    if (Synth::instance().chosenSoundFont().empty())
        return nullptr;
    return std::make_shared<SynthDevice>();
}

void shutdownSynth()
{
    Synth::instance().stopAudio();
}

void teardownSynth()
{
    Synth::instance().teardown();
}

} // namespace qorvina::mm

using namespace qorvina::mm;

extern "C" {

void mmSynthGetSetup(MMSYNTHSETUP *setup)
{
    if (setup)
        *setup = Synth::instance().setup();
}

MMRESULT mmSynthApplySetup(const MMSYNTHSETUP *setup, char *message, uint32_t size)
{
    copyOut({}, message, size);
    if (!setup)
        return MMSYSERR_INVALPARAM;
    MMSYNTHSETUP checked = *setup;
    mmSynthCheckSetup(&checked);
    std::string error;
    const MMRESULT r = Synth::instance().apply(checked, error);
    copyOut(error, message, size);
    return r;
}

MMRESULT mmSynthPrepare(const MMSYNTHPLAN *plan, char *message, uint32_t size)
{
    copyOut({}, message, size);
    std::string error;
    const MMRESULT r = Synth::instance().prepare(plan, error);
    copyOut(error, message, size);
    return r;
}

uint32_t mmSynthSoundFontInUse(char *path, uint32_t size)
{
    const std::string font = Synth::instance().soundFontInUse();
    copyOut(font, path, size);
    return static_cast<uint32_t>(font.size());
}

int mmSynthActiveVoiceCount(void)
{
    return Synth::instance().activeVoices();
}

int mmSynthSwapPending(void)
{
    return Synth::instance().swapPending() ? 1 : 0;
}

void mmSynthSetNoticeCallback(MMSYNTHNOTICE callback, void *context)
{
    Synth::instance().setNotice(callback, context);
}

} // extern "C"
