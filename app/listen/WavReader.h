// Reading WAV files into mono float samples: PCM of 8, 16, 24 or 32 bits, 32- or 64-bit
// float (also in a WAVE_FORMAT_EXTENSIBLE header), one channel or more (mixed down), at any
// rate from 8 kHz to 192 kHz. Whatever else the file holds is refused with a reason.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qorvina::listen {

/// A recording as the detector reads it.
struct WavAudio {
    int rate = 0;                 ///< frames per second
    int channels = 0;             ///< channels in the file (the samples are mixed to one)
    std::vector<float> samples;   ///< mono samples, -1..1
    std::string error;            ///< why the file could not be read; empty when it was
    bool ok() const { return error.empty(); }
};

/// Reads the file at path; on failure error says why and samples stays empty.
WavAudio readWav(const std::string &path);
/// The same from the bytes of a file.
WavAudio parseWav(const std::vector<uint8_t> &bytes);

/// The 16-bit PCM WAV file of mono samples at rate (tests, benchmarks, the level meter's
/// recordings); clipped to -1..1.
std::vector<uint8_t> makeWav16(const std::vector<float> &samples, int rate);

} // namespace qorvina::listen
