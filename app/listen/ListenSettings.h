// What the user chose for listening, kept in the settings file's [Listen] section: the input
// device, its level, the judge's two tolerances and the input's delay. Reading is tolerant: a missing value, one
// that is not a whole number or one out of its range reads as the default.
#pragma once

#include "Judge.h"

#include <string>

namespace qorvina::settings {
class Settings;
}

namespace qorvina::listen {

inline constexpr const char *ListenSection = "Listen";

struct ListenSettings {
    /// The input device's id as the sound system names it; empty for the default input.
    std::string device;
    int gainDb = 0;
    int toleranceMs = kDefaultToleranceMs;
    int toleranceCents = kDefaultToleranceCents;
    /// How late the input hears what is played (sound card and audio server), as measured
    /// in Listen Setup: taken off every heard time before judging.
    int latencyMs = 0;

    static constexpr int kMaxLatencyMs = 1000;
    static constexpr int kMinGainDb = -20, kMaxGainDb = 30;
    static constexpr int kMaxToleranceMs = 2000;
    static constexpr int kMinToleranceCents = 5, kMaxToleranceCents = 50;

    /// The judge's settings with these tolerances and this delay.
    JudgeSettings judgeSettings() const;
    bool operator==(const ListenSettings &) const = default;
};

/// The settings kept in file; repaired, when not null, counts the values that were there but
/// unusable (missing ones are not counted).
ListenSettings readListenSettings(const settings::Settings &file, int *repaired = nullptr);
/// The same from the program's settings.
ListenSettings readListenSettings();
/// Writes every value; false when the file cannot be written.
bool writeListenSettings(settings::Settings &file, const ListenSettings &settings);
bool writeListenSettings(const ListenSettings &settings);

} // namespace qorvina::listen
