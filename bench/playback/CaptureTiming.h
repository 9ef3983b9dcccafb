// What the playback benchmarks share: the process's CPU time, the messages of the capture
// file with their times, and the spread of timing errors.
#pragma once

#include "CaptureFile.h"

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

namespace benchsong {

/// The process's user and system time so far, in seconds.
inline double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

/// One "msg" line of the capture: its time in microseconds and its bytes as written
/// ("90 3c 64").
struct CapturedMessage {
    double micros;
    std::string msg;
};

inline std::vector<CapturedMessage> capturedMessages(const std::string &capture)
{
    std::vector<CapturedMessage> out;
    for (const qorvina::testing::Captured &line : qorvina::testing::readCapture(capture))
        if (line.what.rfind("msg ", 0) == 0)
            out.push_back({static_cast<double>(line.micros), line.what.substr(4)});
    return out;
}

/// The median, 99th percentile and largest of some error magnitudes (not empty).
struct Spread {
    double median, p99, max;
};

inline Spread spreadOf(std::vector<double> magnitude)
{
    std::sort(magnitude.begin(), magnitude.end());
    return {magnitude[magnitude.size() / 2],
            magnitude[std::min(magnitude.size() - 1, std::size_t(std::ceil(magnitude.size() * 0.99)) - 1)],
            magnitude.back()};
}

} // namespace benchsong
