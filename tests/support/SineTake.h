// A player's take made of sines: each key sounds 400 ms (or noteMs) from its start time, in a
// 16-bit 48 kHz WAV file, for the tests that listen to a recording instead of a microphone.
#pragma once

#include "WavReader.h"

#include <cmath>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace qorvina::testing {

/// Writes keys at start times (ms) into a WAV file of the given length; false if it could
/// not be written.
inline bool writeSineTake(const std::string &path, const std::vector<std::pair<int, double>> &notes, double seconds,
                          double noteMs = 400)
{
    std::vector<float> s(static_cast<std::size_t>(48000 * seconds), 0.0f);
    for (const auto &[key, startMs] : notes) {
        const double hz = 440.0 * std::pow(2.0, (key - 69) / 12.0);
        const auto from = static_cast<std::size_t>(startMs * 48);
        for (std::size_t i = 0; i < static_cast<std::size_t>(48 * noteMs) && from + i < s.size(); ++i)
            s[from + i] = 0.4f * static_cast<float>(std::sin(2 * M_PI * hz * i / 48000.0));
    }
    const auto bytes = qorvina::listen::makeWav16(s, 48000);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace qorvina::testing
