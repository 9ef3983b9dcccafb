#include "SoundSetup.h"

#include "MidiOut.h"
#include "Settings.h"
#include "SoundPlan.h"
#include "XdgDirs.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

namespace qorvina::midiout {
namespace {

const char *const kOutputKeys[] = {"auto", "pulseaudio", "alsa", "jack"};

/// [SoundSetup], with the synthesizer's defaults and ranges. A value out of its range, or
/// one that is no number, reads as its default. Earlier versions wrote the numbers through
/// the user's locale, so a German or French user's file may hold "0,35": a lone comma reads
/// as the point, so that their setup is kept instead of replaced by the defaults. The
/// switches and counts are read the same way and must be whole ("1.0" is 1).
struct SoundKeys {
    settings::TextSetting soundFont, audioOutput;
    settings::DecimalSetting gain, reverbRoom, reverbLevel, chorusLevel;
    settings::WholeSetting reverb, chorus, polyphony, sampleRate;
};

const SoundKeys &soundKeys()
{
    static const SoundKeys keys = [] {
        MMSYNTHSETUP d;
        mmSynthDefaultSetup(&d);
        const char *section = SoundSetupSection;
        const auto decimal = [&](const char *key, double def, double hi) {
            return settings::DecimalSetting{section, key, def, 0.0, hi, 2, true};
        };
        const auto whole = [&](const char *key, int def, int lo, int hi) {
            return settings::WholeSetting{section, key, def, lo, hi, settings::WholeText::Decimal};
        };
        return SoundKeys{
            {section, "SoundFont", ""},
            {section, "AudioOutput", kOutputKeys[MM_AUDIO_AUTO]},
            decimal("Gain", d.gain, MM_SYNTH_GAIN_MAX),
            decimal("ReverbRoomSize", d.reverbRoom, 1.0),
            decimal("ReverbLevel", d.reverbLevel, 1.0),
            decimal("ChorusLevel", d.chorusLevel, MM_SYNTH_CHORUS_LEVEL_MAX),
            whole("Reverb", d.reverbOn, 0, 1),
            whole("Chorus", d.chorusOn, 0, 1),
            whole("Polyphony", d.polyphony, MM_SYNTH_POLYPHONY_MIN, MM_SYNTH_POLYPHONY_MAX),
            whole("SampleRate", d.sampleRate, MM_SYNTH_RATE_MIN, MM_SYNTH_RATE_MAX),
        };
    }();
    return keys;
}

bool hasSoundFontEnding(const std::filesystem::path &p)
{
    std::string ext = p.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".sf2" || ext == ".sf3";
}

std::vector<std::filesystem::path> splitDirs(const char *value, std::vector<std::filesystem::path> fallback)
{
    if (!value || !*value)
        return fallback;
    std::vector<std::filesystem::path> out;
    std::stringstream in(value);
    for (std::string part; std::getline(in, part, ':');)
        if (!part.empty() && part.front() == '/')
            out.emplace_back(part);
    return out.empty() ? fallback : out;
}

/// The one thread that builds synthesizers and loads their samples: jobs run in order.
struct Worker {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    bool stopping = false;
    std::thread thread;
    // Kept on the user interface's thread only:
    int unfinished = 0; ///< jobs queued or running whose done has not been called
    std::vector<std::function<void()>> whenIdle;
    std::optional<MMSYNTHPLAN> prepared; ///< the plan last handed to the worker
};

Worker &worker()
{
    static Worker *w = new Worker; // joined by waitForSoundSetup, never by static destruction
    return *w;
}

void runJobs(Worker &w)
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(w.mutex);
            w.wake.wait(lock, [&w] { return w.stopping || !w.jobs.empty(); });
            if (w.jobs.empty())
                return; // stopping, and nothing left
            job = std::move(w.jobs.front());
            w.jobs.pop_front();
        }
        job();
    }
}

/// Runs work on the worker, then done (with its result) on the user interface's thread.
void queue(std::function<MMRESULT(std::string &message)> work, SoundSetupDone done)
{
    Worker &w = worker();
    QPointer<QCoreApplication> app = QCoreApplication::instance();
    ++w.unfinished;
    auto job = [work = std::move(work), done = std::move(done), app] {
        std::string message;
        const MMRESULT r = work(message);
        if (!app)
            return;
        QMetaObject::invokeMethod(
            app,
            [done, r, message] {
                // Counted until done has returned: a box it shows waits for its OK in an
                // event loop of its own, and a Play waiting for the worker must not start
                // (or open its own box) under it.
                struct Finished {
                    ~Finished() { --worker().unfinished; }
                };
                {
                    const Finished finished;
                    if (done)
                        done(r, message);
                }
                Worker &w = worker();
                if (w.unfinished > 0)
                    return;
                auto ready = std::move(w.whenIdle);
                w.whenIdle.clear();
                for (auto &f : ready)
                    f();
            },
            Qt::QueuedConnection);
    };
    std::lock_guard lock(w.mutex);
    w.jobs.push_back(std::move(job));
    if (!w.thread.joinable()) {
        w.stopping = false;
        w.thread = std::thread([&w] { runJobs(w); });
    }
    w.wake.notify_one();
}

} // namespace

MMSYNTHSETUP readSoundSetup(const settings::Settings &file, int *repaired)
{
    const SoundKeys &k = soundKeys();
    MMSYNTHSETUP s;
    mmSynthDefaultSetup(&s);
    int damaged = 0;
    if (const std::string font = file.get(k.soundFont); font.size() < sizeof s.soundFont)
        std::snprintf(s.soundFont, sizeof s.soundFont, "%s", font.c_str());
    else
        ++damaged;
    s.gain = file.get(k.gain, &damaged);
    s.reverbOn = file.get(k.reverb, &damaged);
    s.reverbRoom = file.get(k.reverbRoom, &damaged);
    s.reverbLevel = file.get(k.reverbLevel, &damaged);
    s.chorusOn = file.get(k.chorus, &damaged);
    s.chorusLevel = file.get(k.chorusLevel, &damaged);
    s.polyphony = file.get(k.polyphony, &damaged);
    s.sampleRate = file.get(k.sampleRate, &damaged);
    const std::string output = file.get(k.audioOutput);
    const auto *it = std::find(std::begin(kOutputKeys), std::end(kOutputKeys), output);
    if (it != std::end(kOutputKeys))
        s.audioOutput = static_cast<int>(it - std::begin(kOutputKeys));
    else
        ++damaged;
    damaged += mmSynthCheckSetup(&s);
    if (repaired)
        *repaired = damaged;
    return s;
}

bool writeSoundSetup(settings::Settings &file, const MMSYNTHSETUP &s)
{
    const SoundKeys &k = soundKeys();
    bool ok = file.set(k.soundFont, s.soundFont);
    ok = file.set(k.gain, s.gain) && ok;
    ok = file.set(k.reverb, s.reverbOn) && ok;
    ok = file.set(k.reverbRoom, s.reverbRoom) && ok;
    ok = file.set(k.reverbLevel, s.reverbLevel) && ok;
    ok = file.set(k.chorus, s.chorusOn) && ok;
    ok = file.set(k.chorusLevel, s.chorusLevel) && ok;
    ok = file.set(k.polyphony, s.polyphony) && ok;
    ok = file.set(k.audioOutput, audioOutputKey(s.audioOutput)) && ok;
    ok = file.set(k.sampleRate, s.sampleRate) && ok;
    return ok;
}

MMSYNTHSETUP readSoundSetup(int *repaired) { return readSoundSetup(settings::programSettings(), repaired); }

bool writeSoundSetup(const MMSYNTHSETUP &setup) { return writeSoundSetup(settings::programSettings(), setup); }

const char *audioOutputKey(int output)
{
    return output >= 0 && output < static_cast<int>(std::size(kOutputKeys)) ? kOutputKeys[output] : "auto";
}

std::vector<std::filesystem::path> findSoundFonts()
{
    namespace fs = std::filesystem;
    std::vector<fs::path> found;
    std::set<fs::path> seen;
    auto add = [&](const fs::path &p) {
        std::error_code ec;
        const fs::path real = fs::canonical(p, ec);
        if (ec || !fs::is_regular_file(real, ec) || !seen.insert(real).second)
            return;
        found.push_back(p);
    };
    if (const char *env = std::getenv("QORVINA_SOUNDFONT"); env && *env)
        add(env);
    auto scan = [&](const fs::path &dir) {
        std::error_code ec;
        std::vector<fs::path> here;
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
            if (hasSoundFontEnding(it->path()))
                here.push_back(it->path());
        std::sort(here.begin(), here.end());
        for (const fs::path &p : here)
            add(p);
    };
    for (const fs::path &base : splitDirs(std::getenv("XDG_DATA_DIRS"), {"/usr/local/share", "/usr/share"}))
        for (const char *sub : {"sounds/sf2", "sounds/sf3", "soundfonts"})
            scan(base / sub);
    scan(settings::xdgBaseDir("XDG_DATA_HOME", ".local/share") / "soundfonts");
    return found;
}

void applySoundSetupInBackground(const MMSYNTHSETUP &setup, SoundSetupDone done)
{
    queue(
        [setup](std::string &message) {
            char text[2048];
            const MMRESULT r = mmSynthApplySetup(&setup, text, sizeof text);
            message = text;
            return r;
        },
        std::move(done));
}

void prepareSoundInBackground(const MMSYNTHPLAN *plan, SoundSetupDone done)
{
    std::optional<MMSYNTHPLAN> copy;
    if (plan)
        worker().prepared = copy = *plan;
    queue(
        [copy](std::string &message) {
            char text[2048];
            const MMRESULT r = mmSynthPrepare(copy ? &*copy : nullptr, text, sizeof text);
            message = text;
            return r;
        },
        std::move(done));
}

bool isSynthDevice(int id)
{
    const int synth = mmSynthDeviceId();
    if (synth < 0 || id >= theMidiOut.m_nDevices)
        return false;
    return (id == MIDI_MAPPER ? 0 : id) == synth;
}

bool chosenDeviceIsSynth() { return isSynthDevice(theMidiOut.m_nDeviceId); }

bool soundSetupBusy() { return worker().unfinished > 0; }

void whenSoundSetupIdle(std::function<void()> ready)
{
    Worker &w = worker();
    if (w.unfinished == 0)
        ready();
    else
        w.whenIdle.push_back(std::move(ready));
}

bool soundReadyFor(const MMSYNTHPLAN &plan)
{
    Worker &w = worker();
    if (!w.prepared || !(*w.prepared == plan))
        prepareSoundInBackground(&plan, {});
    return w.unfinished == 0;
}

void waitForSoundSetup()
{
    Worker &w = worker();
    std::unique_lock lock(w.mutex);
    if (!w.thread.joinable())
        return;
    w.stopping = true;
    w.wake.notify_one();
    std::thread t = std::move(w.thread);
    lock.unlock();
    t.join();
}

} // namespace qorvina::midiout
