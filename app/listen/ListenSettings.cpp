#include "ListenSettings.h"

#include "Settings.h"

namespace qorvina::listen {

namespace {

// A number that is not a whole number, or one out of its range, reads as its default.
using Limits = ListenSettings;
constexpr settings::TextSetting kDevice{ListenSection, "InputDevice"};
constexpr settings::WholeSetting kGainDb{ListenSection, "InputGainDb", 0, Limits::kMinGainDb, Limits::kMaxGainDb};
constexpr settings::WholeSetting kToleranceMs{ListenSection, "ToleranceMs", kDefaultToleranceMs, 0,
                                              Limits::kMaxToleranceMs};
constexpr settings::WholeSetting kToleranceCents{ListenSection, "ToleranceCents", kDefaultToleranceCents,
                                                 Limits::kMinToleranceCents, Limits::kMaxToleranceCents};
constexpr settings::WholeSetting kLatencyMs{ListenSection, "LatencyMs", 0, 0, Limits::kMaxLatencyMs};

} // namespace

JudgeSettings ListenSettings::judgeSettings() const
{
    JudgeSettings s;
    s.toleranceMs = toleranceMs;
    s.toleranceCents = toleranceCents;
    s.latencyMs = latencyMs;
    return s;
}

ListenSettings readListenSettings(const settings::Settings &file, int *repaired)
{
    ListenSettings s;
    int damaged = 0;
    s.device = file.get(kDevice);
    s.gainDb = file.get(kGainDb, &damaged);
    s.toleranceMs = file.get(kToleranceMs, &damaged);
    s.toleranceCents = file.get(kToleranceCents, &damaged);
    s.latencyMs = file.get(kLatencyMs, &damaged);
    if (repaired)
        *repaired = damaged;
    return s;
}

ListenSettings readListenSettings() { return readListenSettings(settings::programSettings()); }

bool writeListenSettings(settings::Settings &file, const ListenSettings &s)
{
    return file.set(kDevice, s.device) && file.set(kGainDb, s.gainDb) && file.set(kToleranceMs, s.toleranceMs) &&
           file.set(kToleranceCents, s.toleranceCents) && file.set(kLatencyMs, s.latencyMs);
}

bool writeListenSettings(const ListenSettings &s) { return writeListenSettings(settings::programSettings(), s); }

} // namespace qorvina::listen
