#include "SoundSetup.h"

#include "NumberText.h"
#include "ProfileFile.h"
#include "XdgDirs.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

namespace qorvina::midiout {
namespace {

const char *const kOutputKeys[] = {"auto", "pulseaudio", "alsa", "jack"};

/// A number written by writeSoundSetup: digits with an optional sign and decimal point,
/// nothing else around them but blanks. Earlier versions wrote the numbers through the
/// user's locale, so a German or French user's file may hold "0,35": a lone comma reads as
/// the point, so that their setup is kept instead of replaced by the defaults.
bool parseNumber(const std::string &text, double &out)
{
    auto v = settings::decimalNumber(text);
    if (!v && std::count(text.begin(), text.end(), ',') == 1 && text.find('.') == std::string::npos) {
        std::string point = text;
        point[point.find(',')] = '.';
        v = settings::decimalNumber(point);
    }
    if (v)
        out = *v;
    return v.has_value();
}

std::string formatNumber(double v) { return settings::decimalText(v, 2); }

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

struct Worker {
    std::mutex mutex;
    std::thread thread;
};

Worker &worker()
{
    static Worker *w = new Worker; // joined by waitForSoundSetup, never by static destruction
    return *w;
}

} // namespace

MMSYNTHSETUP readSoundSetup(const settings::ProfileFile &file, int *repaired)
{
    MMSYNTHSETUP s;
    mmSynthDefaultSetup(&s);
    int damaged = 0;
    auto number = [&](const char *key, double &into) {
        if (auto v = file.getString(SoundSetupSection, key)) {
            double d;
            if (parseNumber(*v, d))
                into = d;
            else
                ++damaged;
        }
    };
    auto integer = [&](const char *key, int &into) {
        double d = into;
        number(key, d);
        if (d != std::floor(d) || std::fabs(d) > 1e9) {
            ++damaged;
            return;
        }
        into = static_cast<int>(d);
    };
    if (auto font = file.getString(SoundSetupSection, "SoundFont")) {
        if (font->size() < sizeof s.soundFont)
            std::snprintf(s.soundFont, sizeof s.soundFont, "%s", font->c_str());
        else
            ++damaged;
    }
    number("Gain", s.gain);
    integer("Reverb", s.reverbOn);
    number("ReverbRoomSize", s.reverbRoom);
    number("ReverbLevel", s.reverbLevel);
    integer("Chorus", s.chorusOn);
    number("ChorusLevel", s.chorusLevel);
    integer("Polyphony", s.polyphony);
    integer("SampleRate", s.sampleRate);
    if (auto output = file.getString(SoundSetupSection, "AudioOutput")) {
        const auto *it = std::find_if(std::begin(kOutputKeys), std::end(kOutputKeys),
                                      [&](const char *k) { return *output == k; });
        if (it != std::end(kOutputKeys))
            s.audioOutput = static_cast<int>(it - std::begin(kOutputKeys));
        else
            ++damaged;
    }
    damaged += mmSynthCheckSetup(&s);
    if (repaired)
        *repaired = damaged;
    return s;
}

bool writeSoundSetup(settings::ProfileFile &file, const MMSYNTHSETUP &s)
{
    const std::pair<const char *, std::string> values[] = {
        {"SoundFont", s.soundFont},
        {"Gain", formatNumber(s.gain)},
        {"Reverb", settings::integerText(s.reverbOn)},
        {"ReverbRoomSize", formatNumber(s.reverbRoom)},
        {"ReverbLevel", formatNumber(s.reverbLevel)},
        {"Chorus", settings::integerText(s.chorusOn)},
        {"ChorusLevel", formatNumber(s.chorusLevel)},
        {"Polyphony", settings::integerText(s.polyphony)},
        {"AudioOutput", audioOutputKey(s.audioOutput)},
        {"SampleRate", settings::integerText(s.sampleRate)},
    };
    bool ok = true;
    for (const auto &[key, value] : values)
        ok = file.writeString(SoundSetupSection, key, value) && ok;
    return ok;
}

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
    Worker &w = worker();
    std::lock_guard lock(w.mutex);
    if (w.thread.joinable())
        w.thread.join();
    QPointer<QCoreApplication> app = QCoreApplication::instance();
    w.thread = std::thread([setup, done = std::move(done), app] {
        char message[2048];
        const MMRESULT r = mmSynthApplySetup(&setup, message, sizeof message);
        if (!done || !app)
            return;
        const std::string text = message;
        QMetaObject::invokeMethod(app, [done, r, text] { done(r, text); }, Qt::QueuedConnection);
    });
}

void waitForSoundSetup()
{
    Worker &w = worker();
    std::lock_guard lock(w.mutex);
    if (w.thread.joinable())
        w.thread.join();
}

} // namespace qorvina::midiout
