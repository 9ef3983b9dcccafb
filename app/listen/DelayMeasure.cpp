#include "DelayMeasure.h"

#include "ListenSettings.h"

#include <algorithm>
#include <cmath>

namespace qorvina::listen {

namespace {

double median(std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

} // namespace

// aubio's onset detectors were tried first: on clean clicks they report none, and on noisy
// ones 50 ms late. A click or a note begun after a rest is a plain rise of the level.
std::vector<double> onsetsInLevels(const std::vector<std::pair<double, double>> &levels, double silenceDb)
{
    std::vector<double> out;
    double last = -1e12;
    std::size_t from = 0; // the first level of the 50 ms before the one looked at
    for (std::size_t k = 1; k < levels.size(); ++k) {
        const auto [ms, db] = levels[k];
        while (from < k && levels[from].first < ms - 50.0)
            ++from;
        if (db < silenceDb || ms - last < 50.0 || from >= k)
            continue;
        double quietest = db;
        for (std::size_t q = from; q < k; ++q)
            quietest = std::min(quietest, levels[q].second);
        if (db >= quietest + 20.0) {
            out.push_back(ms);
            last = ms;
        }
    }
    return out;
}

std::vector<double> detectOnsets(const float *samples, std::size_t count, int rate, double silenceDb)
{
    if (rate <= 0)
        return {};
    const std::size_t frame = std::max<std::size_t>(1, static_cast<std::size_t>(rate) / 400);
    std::vector<std::pair<double, double>> levels;
    for (std::size_t at = 0; at + frame <= count; at += frame) {
        double sum = 0.0;
        for (std::size_t i = at; i < at + frame; ++i)
            sum += double{samples[i]} * samples[i];
        const double rms = std::sqrt(sum / static_cast<double>(frame));
        levels.emplace_back(1000.0 * static_cast<double>(at) / rate, rms > 1e-5 ? 20.0 * std::log10(rms) : -100.0);
    }
    return onsetsInLevels(levels, silenceDb);
}

DelayMeasurement measureDelay(const std::vector<LiveHeard> &heard, SteadyClock::time_point origin,
                              const std::vector<double> &clicksMs, double beatMs)
{
    std::vector<std::pair<double, double>> levels;
    levels.reserve(heard.size());
    for (const LiveHeard &h : heard)
        levels.emplace_back(std::chrono::duration<double, std::milli>(h.levelAt - origin).count(), h.levelDb);
    return measureDelay(onsetsInLevels(levels), clicksMs, beatMs);
}

std::string DelayMeasurement::text() const
{
    const std::string counted =
        std::to_string(heard) + " of " + std::to_string(clicks) + " clicks heard";
    if (!ok())
        return "No delay measured: only " + counted + ". Play a short note with each click.";
    return std::to_string(std::lround(delayMs)) + " ms, even to within " + std::to_string(std::lround(spreadMs)) +
           " ms (" + counted + ")";
}

std::vector<double> delayClickTimes()
{
    std::vector<double> out;
    for (int i = 0; i < kDelayClicks; ++i)
        out.push_back(kDelayLeadInMs + i * kDelayBeatMs);
    return out;
}

DelayMeasurement measureDelay(const std::vector<double> &onsetsMs, const std::vector<double> &clicksMs,
                              double beatMs)
{
    DelayMeasurement m;
    m.clicks = static_cast<int>(clicksMs.size());
    const double early = std::min(kDelayEarlyMs, beatMs / 4.0);
    std::vector<double> delays;
    for (double click : clicksMs) {
        // The first onset from shortly before this click to shortly before the next.
        const auto it = std::lower_bound(onsetsMs.begin(), onsetsMs.end(), click - early);
        if (it != onsetsMs.end() && *it < click + beatMs - early)
            delays.push_back(*it - click);
    }
    m.heard = static_cast<int>(delays.size());
    if (delays.empty())
        return m;
    const double mid = median(delays);
    std::vector<double> off;
    for (double d : delays)
        off.push_back(std::fabs(d - mid));
    m.delayMs = std::clamp(mid, 0.0, double{ListenSettings::kMaxLatencyMs});
    m.spreadMs = median(off);
    return m;
}

DelayMeasurement measureDelay(const float *samples, std::size_t count, int rate, const std::vector<double> &clicksMs,
                              double beatMs)
{
    return measureDelay(detectOnsets(samples, count, rate), clicksMs, beatMs);
}

} // namespace qorvina::listen
