#include "WavReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace qorvina::listen {

namespace {

uint32_t le(const uint8_t *p, int width)
{
    uint32_t v = 0;
    for (int i = width - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

/// One sample of the given width and format as -1..1.
float sampleAt(const uint8_t *p, int bytes, bool isFloat)
{
    if (isFloat) {
        if (bytes == 4) {
            float f;
            std::memcpy(&f, p, 4);
            return std::isfinite(f) ? f : 0.0f;
        }
        double d;
        std::memcpy(&d, p, 8);
        return std::isfinite(d) ? static_cast<float>(d) : 0.0f;
    }
    switch (bytes) {
    case 1: return (static_cast<int>(p[0]) - 128) / 128.0f;
    case 2: return static_cast<int16_t>(le(p, 2)) / 32768.0f;
    case 3: {
        int32_t v = static_cast<int32_t>(le(p, 3) << 8) >> 8;
        return static_cast<float>(v / 8388608.0);
    }
    default: return static_cast<float>(static_cast<int32_t>(le(p, 4)) / 2147483648.0);
    }
}

} // namespace

WavAudio parseWav(const std::vector<uint8_t> &bytes)
{
    WavAudio audio;
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        audio.error = "not a WAV file (no RIFF WAVE header)";
        return audio;
    }
    bool haveFormat = false;
    uint16_t format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    std::size_t p = 12;
    while (p + 8 <= bytes.size()) {
        const uint32_t size = le(bytes.data() + p + 4, 4);
        const std::size_t body = p + 8;
        const std::size_t avail = std::min<std::size_t>(size, bytes.size() - body);
        if (!std::memcmp(bytes.data() + p, "fmt ", 4)) {
            if (avail < 16) {
                audio.error = "the WAV format chunk is too short";
                return audio;
            }
            format = static_cast<uint16_t>(le(bytes.data() + body, 2));
            channels = static_cast<uint16_t>(le(bytes.data() + body + 2, 2));
            rate = le(bytes.data() + body + 4, 4);
            bits = static_cast<uint16_t>(le(bytes.data() + body + 14, 2));
            if (format == kFormatExtensible && avail >= 26)
                format = static_cast<uint16_t>(le(bytes.data() + body + 24, 2));
            haveFormat = true;
        } else if (!std::memcmp(bytes.data() + p, "data", 4)) {
            if (!haveFormat) {
                audio.error = "the WAV file has no format chunk before its data";
                return audio;
            }
            const bool isFloat = format == kFormatFloat;
            if (format != kFormatPcm && !isFloat) {
                audio.error = "the WAV file is compressed (format " + std::to_string(format) +
                              "); only PCM and float samples can be read";
                return audio;
            }
            if ((isFloat && bits != 32 && bits != 64) ||
                (!isFloat && bits != 8 && bits != 16 && bits != 24 && bits != 32)) {
                audio.error = "the WAV file has " + std::to_string(bits) +
                              "-bit samples; 8, 16, 24 and 32 bits can be read";
                return audio;
            }
            if (channels < 1 || channels > 8) {
                audio.error = "the WAV file has " + std::to_string(channels) + " channels";
                return audio;
            }
            if (rate < 8000 || rate > 192000) {
                audio.error = "the WAV file's rate of " + std::to_string(rate) +
                              " Hz is not one of the common rates (8 to 192 kHz)";
                return audio;
            }
            const int width = bits / 8;
            const std::size_t frameBytes = static_cast<std::size_t>(width) * channels;
            const std::size_t frames = avail / frameBytes;
            audio.rate = static_cast<int>(rate);
            audio.channels = channels;
            audio.samples.resize(frames);
            const uint8_t *d = bytes.data() + body;
            for (std::size_t f = 0; f < frames; ++f) {
                float sum = 0.0f;
                for (int c = 0; c < channels; ++c)
                    sum += sampleAt(d + f * frameBytes + static_cast<std::size_t>(c) * width, width,
                                    isFloat);
                audio.samples[f] = sum / channels;
            }
            return audio;
        }
        p = body + size + (size & 1);
    }
    audio.error = haveFormat ? "the WAV file has no data chunk" : "the WAV file has no format chunk";
    return audio;
}

WavAudio readWav(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        WavAudio audio;
        audio.error = "cannot open '" + path + "'";
        return audio;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    return parseWav(bytes);
}

std::vector<uint8_t> makeWav16(const std::vector<float> &samples, int rate)
{
    std::vector<uint8_t> out;
    auto put = [&out](uint32_t v, int width) {
        for (int i = 0; i < width; ++i)
            out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    put(36 + dataBytes, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put(16, 4);
    put(kFormatPcm, 2);
    put(1, 2);
    put(static_cast<uint32_t>(rate), 4);
    put(static_cast<uint32_t>(rate) * 2, 4);
    put(2, 2);
    put(16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put(dataBytes, 4);
    for (float s : samples) {
        const float c = std::clamp(s, -1.0f, 1.0f);
        put(static_cast<uint16_t>(static_cast<int16_t>(std::lround(c * 32767.0f))), 2);
    }
    return out;
}

} // namespace qorvina::listen
