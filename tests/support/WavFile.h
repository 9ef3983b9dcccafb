// Reading back the 16-bit PCM WAV files that the built-in synthesizer renders through
// QORVINA_SYNTH_WAV, and measuring them.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace qorvina::test {

/// The 16-bit samples of the data chunk of a PCM WAV file (interleaved), with its rate and
/// channel count; empty when the file is not such a WAV file.
inline std::vector<int16_t> wavSamples(const std::string &path, int &rate, int &channels)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<int16_t> out;
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) || std::memcmp(bytes.data() + 8, "WAVE", 4))
        return out;
    size_t p = 12;
    while (p + 8 <= bytes.size()) {
        uint32_t size;
        std::memcpy(&size, bytes.data() + p + 4, 4);
        if (!std::memcmp(bytes.data() + p, "fmt ", 4)) {
            uint16_t ch;
            uint32_t r;
            std::memcpy(&ch, bytes.data() + p + 10, 2);
            std::memcpy(&r, bytes.data() + p + 12, 4);
            channels = ch;
            rate = static_cast<int>(r);
        } else if (!std::memcmp(bytes.data() + p, "data", 4)) {
            const size_t n = std::min<size_t>(size, bytes.size() - p - 8) / 2;
            out.resize(n);
            std::memcpy(out.data(), bytes.data() + p + 8, n * 2);
            return out;
        }
        p += 8 + size + (size & 1);
    }
    return out;
}

/// The root mean square of samples [from, to) (indices into the interleaved samples,
/// clamped to the data); 0 for an empty range.
inline double rms(const std::vector<int16_t> &samples, size_t from, size_t to)
{
    to = std::min(to, samples.size());
    if (from >= to)
        return 0.0;
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += static_cast<double>(samples[i]) * samples[i];
    return std::sqrt(sum / static_cast<double>(to - from));
}

} // namespace qorvina::test
