#include "ListenSettings.h"

#include "NumberText.h"
#include "ProfileFile.h"

#include <optional>

namespace qorvina::listen {

namespace {

/// value as a whole number from lo to hi (blanks around it allowed), or nothing.
std::optional<int> wholeNumber(const std::string &value, int lo, int hi)
{
    if (const auto v = settings::wholeNumberIn(value, lo, hi))
        return static_cast<int>(*v);
    return std::nullopt;
}

} // namespace

JudgeSettings ListenSettings::judgeSettings() const
{
    JudgeSettings s;
    s.toleranceMs = toleranceMs;
    s.toleranceCents = toleranceCents;
    s.latencyMs = latencyMs;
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
    number("LatencyMs", 0, ListenSettings::kMaxLatencyMs, s.latencyMs);
    if (repaired)
        *repaired = damaged;
    return s;
}

bool writeListenSettings(settings::ProfileFile &file, const ListenSettings &s)
{
    return file.writeString(ListenSection, "InputDevice", s.device) &&
           file.writeInt(ListenSection, "InputGainDb", s.gainDb) &&
           file.writeInt(ListenSection, "ToleranceMs", s.toleranceMs) &&
           file.writeInt(ListenSection, "ToleranceCents", s.toleranceCents) &&
           file.writeInt(ListenSection, "LatencyMs", s.latencyMs);
}

} // namespace qorvina::listen
