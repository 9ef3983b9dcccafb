// The input's delay: how long after a sound is made the input hears it (the sound card's
// buffers, the audio server, a wireless headset). Measured with clicks on known beats: the
// player plays any note with each click (or the input hears the clicks themselves through
// the speakers, the loop-back) and the delay is the median time from a click to the first
// onset heard after it.
#pragma once

#include "LiveListener.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace qorvina::listen {

/// The clicks of a measurement: this many, this far apart, the first this long after the
/// input starts (time to get ready).
inline constexpr int kDelayClicks = 8;
inline constexpr double kDelayBeatMs = 1200.0;
inline constexpr double kDelayLeadInMs = 1200.0;
/// A note played up to this long before its click still belongs to it (players anticipate).
inline constexpr double kDelayEarlyMs = 150.0;

struct DelayMeasurement {
    int clicks = 0;          ///< clicks sounded
    int heard = 0;           ///< clicks with an onset heard after them
    double delayMs = 0.0;    ///< the median delay, 0 to 1000
    double spreadMs = 0.0;   ///< the median distance of a click's delay from that median
    /// Enough clicks were answered (at least three quarters) to trust the delay.
    bool ok() const { return clicks > 0 && heard * 4 >= clicks * 3; }
    /// "312 ms, even to within 6 ms (8 of 8 clicks heard)"; or why there is none.
    std::string text() const;
};

/// The click times (ms from the input's start) of a measurement.
std::vector<double> delayClickTimes();
/// Where sounds begin in a series of levels (ms, dB full scale; in time order): where the
/// level first rises above silenceDb and 20 dB above the quietest of the 50 ms before; two
/// onsets at least 50 ms apart.
std::vector<double> onsetsInLevels(const std::vector<std::pair<double, double>> &levels, double silenceDb = -50.0);
/// Where sounds begin in a recording (mono samples at rate), in milliseconds from its start:
/// the onsets of its level in frames of 2.5 ms.
std::vector<double> detectOnsets(const float *samples, std::size_t count, int rate, double silenceDb = -50.0);
/// The delay from onsets heard (ms, sorted) after clicks sounded at clicksMs, beatMs apart.
DelayMeasurement measureDelay(const std::vector<double> &onsetsMs, const std::vector<double> &clicksMs,
                              double beatMs = kDelayBeatMs);
/// The delay heard by a live input (its levels, timed from origin) after clicks at clicksMs.
DelayMeasurement measureDelay(const std::vector<LiveHeard> &heard, SteadyClock::time_point origin,
                              const std::vector<double> &clicksMs, double beatMs = kDelayBeatMs);
/// The delay heard in a recording (mono samples at rate) of a measurement's clicks.
DelayMeasurement measureDelay(const float *samples, std::size_t count, int rate,
                              const std::vector<double> &clicksMs, double beatMs = kDelayBeatMs);

} // namespace qorvina::listen
