#include "WavReader.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The format chunk's fields that reading the samples needs.
struct WavFormat {
    uint16_t format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    bool isFloat() const { return format == kFormatFloat; }
};

WavFormat readFormat(const uint8_t *body, std::size_t avail)
{
    WavFormat f;
    f.format = static_cast<uint16_t>(le(body, 2));
    f.channels = static_cast<uint16_t>(le(body + 2, 2));
    f.rate = le(body + 4, 4);
    f.bits = static_cast<uint16_t>(le(body + 14, 2));
    if (f.format == kFormatExtensible && avail >= 26)
        f.format = static_cast<uint16_t>(le(body + 24, 2));
    return f;
}

// Why samples of this format cannot be read, or nothing when they can.
std::string formatProblem(const WavFormat &f)
{
    if (f.format != kFormatPcm && !f.isFloat())
        return "the WAV file is compressed (format " + std::to_string(f.format) +
               "); only PCM and float samples can be read";
    if ((f.isFloat() && f.bits != 32 && f.bits != 64) ||
        (!f.isFloat() && f.bits != 8 && f.bits != 16 && f.bits != 24 && f.bits != 32))
        return "the WAV file has " + std::to_string(f.bits) + "-bit samples; 8, 16, 24 and 32 bits can be read";
    if (f.channels < 1 || f.channels > 8)
        return "the WAV file has " + std::to_string(f.channels) + " channels";
    if (f.rate < 8000 || f.rate > 192000)
        return "the WAV file's rate of " + std::to_string(f.rate) +
               " Hz is not one of the common rates (8 to 192 kHz)";
    return {};
}

// The data chunk's whole frames, each the mean of its channels.
void readSamples(WavAudio &audio, const WavFormat &f, const uint8_t *d, std::size_t avail)
{
    const int width = f.bits / 8;
    const std::size_t frameBytes = static_cast<std::size_t>(width) * f.channels;
    const std::size_t frames = avail / frameBytes;
    audio.rate = static_cast<int>(f.rate);
    audio.channels = f.channels;
    audio.samples.resize(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        float sum = 0.0f;
        for (int c = 0; c < f.channels; ++c)
            sum += sampleAt(d + i * frameBytes + static_cast<std::size_t>(c) * width, width, f.isFloat());
        audio.samples[i] = sum / f.channels;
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
    WavFormat format;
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
            format = readFormat(bytes.data() + body, avail);
            haveFormat = true;
        } else if (!std::memcmp(bytes.data() + p, "data", 4)) {
            if (!haveFormat)
                audio.error = "the WAV file has no format chunk before its data";
            else if (audio.error = formatProblem(format); audio.error.empty())
                readSamples(audio, format, bytes.data() + body, avail);
            return audio;
        }
        p = body + size + (size & 1);
    }
    audio.error = haveFormat ? "the WAV file has no data chunk" : "the WAV file has no format chunk";
    return audio;
}

namespace {

/// What a path that is not a regular file is, for the message that refuses it.
std::string kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

/// The bytes of the regular file at path, or an error saying why not. Opened without
/// blocking, so that a FIFO with no writer or a device is refused instead of read forever.
std::string readRegularFile(const std::string &path, std::vector<uint8_t> &bytes)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return "cannot open '" + path + "': " + std::strerror(errno);
    struct stat st {};
    std::string error;
    if (::fstat(fd, &st) != 0)
        error = "cannot open '" + path + "': " + std::strerror(errno);
    else if (!S_ISREG(st.st_mode))
        error = "'" + path + "' is " + kindOf(st.st_mode) + ", not a WAV file";
    uint8_t chunk[65536];
    while (error.empty()) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n > 0)
            bytes.insert(bytes.end(), chunk, chunk + n);
        else if (n == 0)
            break;
        else if (errno != EINTR)
            error = "cannot read '" + path + "': " + std::strerror(errno);
    }
    ::close(fd);
    return error;
}

} // namespace

WavAudio readWav(const std::string &path)
{
    WavAudio audio;
    std::vector<uint8_t> bytes;
    try {
        audio.error = readRegularFile(path, bytes);
        if (audio.error.empty())
            return parseWav(bytes);
    } catch (const std::bad_alloc &) {
        audio.error = "'" + path + "' is too large to be read into memory";
    }
    bytes.clear();
    return audio;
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
