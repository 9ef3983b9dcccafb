#include "SongSettings.h"

#include "HarpModel.h"
#include "NumberText.h"

#include <optional>
#include <strings.h>

namespace qorvina::shell {
namespace {

std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

bool equalsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

/// The whole of s as a decimal integer within lo..hi, or nothing.
std::optional<int32_t> intIn(std::string_view s, int32_t lo, int32_t hi)
{
    if (const auto v = settings::wholeNumberIn(s, lo, hi))
        return static_cast<int32_t>(*v);
    return std::nullopt;
}

void apply(SongSettings &s, std::string_view name, std::string_view value)
{
    if (equalsNoCase(name, "key")) {
        if (const int k = harp::harpKeyIndex(value); k >= 0) // also Db, Gb, A#, D#, G#
            s.key = k;
    } else if (equalsNoCase(name, "octave")) {
        if (auto v = intIn(value, 0, 10))
            s.octave = *v;
    } else if (equalsNoCase(name, "tuning")) {
        const int t = harp::tuningIndex(value);
        s.tuning = t >= 0 ? t : harp::Richter;
        s.goneTuning = t >= 0 ? std::string() : std::string(value);
    } else if (equalsNoCase(name, "track")) {
        if (auto v = intIn(value, 0, 15))
            s.track = *v;
    } else if (equalsNoCase(name, "speed")) {
        if (auto v = intIn(value, kMinSpeed, kMaxSpeed))
            s.speed = *v;
    } else if (equalsNoCase(name, "transpose")) {
        if (auto v = intIn(value, kMinTranspose, kMaxTranspose))
            s.transpose = *v;
    } else if (equalsNoCase(name, "loop")) {
        const auto dash = value.find('-');
        if (dash == std::string_view::npos)
            return;
        const auto a = intIn(trim(value.substr(0, dash)), 0, INT32_MAX);
        const auto b = intIn(trim(value.substr(dash + 1)), 0, INT32_MAX);
        if (a && b && *b > *a) {
            s.loopStart = *a;
            s.loopEnd = *b;
        }
    } else if (equalsNoCase(name, "notes")) {
        if (auto v = intIn(value, 0, 1))
            s.notes = *v == 1;
    }
}

} // namespace

std::string formatSongSettings(const SongSettings &s)
{
    const SongSettings d;
    std::string out;
    auto add = [&out](const char *name, const std::string &value) {
        if (!out.empty())
            out += ';';
        out += name;
        out += '=';
        out += value;
    };
    if (s.key != d.key && s.key >= 0 && s.key < harp::kAllKeyCount)
        add("key", harp::harpKeyTable[s.key].name);
    if (s.octave != d.octave)
        add("octave", settings::integerText(s.octave));
    if (s.tuning != d.tuning && s.tuning >= 0 && s.tuning < harp::tuningCount())
        add("tuning", harp::tuningAt(s.tuning).name);
    if (s.track != d.track && s.track >= 0)
        add("track", settings::integerText(s.track));
    if (s.speed != d.speed)
        add("speed", settings::integerText(s.speed));
    if (s.transpose != d.transpose)
        add("transpose", settings::integerText(s.transpose));
    if (s.hasLoop())
        add("loop", settings::integerText(s.loopStart) + "-" + settings::integerText(s.loopEnd));
    if (s.notes != d.notes)
        add("notes", s.notes ? "1" : "0");
    return out;
}

SongSettings parseSongSettings(std::string_view text)
{
    SongSettings s;
    while (!text.empty()) {
        const auto semi = text.find(';');
        std::string_view field = text.substr(0, semi);
        text = semi == std::string_view::npos ? std::string_view() : text.substr(semi + 1);
        const auto eq = field.find('=');
        if (eq == std::string_view::npos)
            continue;
        apply(s, trim(field.substr(0, eq)), trim(field.substr(eq + 1)));
    }
    return s;
}

} // namespace qorvina::shell
