#include "ListenSettings.h"

#include "ProfileFile.h"

#include <charconv>
#include <optional>

namespace qorvina::listen {

namespace {

/// value as a whole number from lo to hi (blanks around it allowed), or nothing.
std::optional<int> wholeNumber(const std::string &value, int lo, int hi)
{
    const std::size_t b = value.find_first_not_of(" \t");
    const std::size_t e = value.find_last_not_of(" \t");
    if (b == std::string::npos)
        return std::nullopt;
    const char *first = value.data() + b, *last = value.data() + e + 1;
    if (*first == '+')
        ++first;
    int out = 0;
    const auto [p, ec] = std::from_chars(first, last, out);
    if (ec != std::errc() || p != last || out < lo || out > hi)
        return std::nullopt;
    return out;
}

} // namespace

JudgeSettings ListenSettings::judgeSettings() const
{
    JudgeSettings s;
    s.toleranceMs = toleranceMs;
    s.toleranceCents = toleranceCents;
    return s;
}

ListenSettings readListenSettings(const settings::ProfileFile &file, int *repaired)
{
    ListenSettings s;
    int damaged = 0;
    auto number = [&](const char *key, int lo, int hi, int &into) {
        if (auto v = file.getString(ListenSection, key)) {
            if (auto n = wholeNumber(*v, lo, hi))
                into = *n;
            else
                ++damaged;
        }
    };
    if (auto device = file.getString(ListenSection, "InputDevice"))
        s.device = *device;
    number("InputGainDb", ListenSettings::kMinGainDb, ListenSettings::kMaxGainDb, s.gainDb);
    number("ToleranceMs", 0, ListenSettings::kMaxToleranceMs, s.toleranceMs);
    number("ToleranceCents", ListenSettings::kMinToleranceCents, ListenSettings::kMaxToleranceCents,
           s.toleranceCents);
    if (repaired)
        *repaired = damaged;
    return s;
}

bool writeListenSettings(settings::ProfileFile &file, const ListenSettings &s)
{
    return file.writeString(ListenSection, "InputDevice", s.device) &&
           file.writeInt(ListenSection, "InputGainDb", s.gainDb) &&
           file.writeInt(ListenSection, "ToleranceMs", s.toleranceMs) &&
           file.writeInt(ListenSection, "ToleranceCents", s.toleranceCents);
}

} // namespace qorvina::listen
