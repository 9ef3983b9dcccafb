// The WAV reader: every sample format it takes, mono and stereo, and the files it refuses.
#include "WavReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace qorvina::listen;

/// A WAV file of the given format holding the frames (channels interleaved, -1..1).
std::vector<uint8_t> wav(int format, int bits, int channels, int rate, const std::vector<double> &frames,
                         bool extensible = false)
{
    std::vector<uint8_t> data;
    for (double v : frames) {
        if (format == 3 && bits == 32) {
            float f = static_cast<float>(v);
            uint8_t b[4];
            std::memcpy(b, &f, 4);
            data.insert(data.end(), b, b + 4);
        } else if (format == 3) {
            uint8_t b[8];
            std::memcpy(b, &v, 8);
            data.insert(data.end(), b, b + 8);
        } else if (bits == 8) {
            data.push_back(static_cast<uint8_t>(std::lround(v * 127) + 128));
        } else {
            const int64_t i = std::llround(v * (std::pow(2.0, bits - 1) - 1));
            for (int k = 0; k < bits / 8; ++k)
                data.push_back(static_cast<uint8_t>(i >> (8 * k)));
        }
    }
    std::vector<uint8_t> out;
    auto put = [&out](uint32_t v, int width) {
        for (int i = 0; i < width; ++i)
            out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    const uint32_t fmtSize = extensible ? 40 : 16;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    put(4 + 8 + fmtSize + 8 + 8 + static_cast<uint32_t>(data.size()), 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put(fmtSize, 4);
    put(extensible ? 0xFFFE : format, 2);
    put(channels, 2);
    put(rate, 4);
    put(rate * channels * bits / 8, 4);
    put(channels * bits / 8, 2);
    put(bits, 2);
    if (extensible) {
        put(22, 2);
        put(bits, 2);
        put(0, 4);
        put(format, 2);
        out.insert(out.end(), 14, 0);
    }
    out.insert(out.end(), {'L', 'I', 'S', 'T'});   // a chunk to step over
    put(0, 4);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put(static_cast<uint32_t>(data.size()), 4);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

TEST(WavReader, ReadsEveryCommonFormatMixedToMono)
{
    struct Case {
        int format, bits, channels, rate;
        bool extensible;
    } cases[] = {
        {1, 16, 1, 48000, false}, {1, 16, 2, 44100, false}, {1, 24, 1, 96000, false},
        {1, 24, 2, 48000, true},  {1, 32, 1, 22050, false}, {3, 32, 2, 48000, false},
        {3, 64, 1, 8000, false},  {3, 32, 1, 192000, true}, {1, 8, 1, 16000, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits, format " + std::to_string(c.format) + ", " +
                     std::to_string(c.channels) + " channels");
        std::vector<double> frames;
        for (int i = 0; i < 4; ++i)
            for (int ch = 0; ch < c.channels; ++ch)
                frames.push_back(ch == 0 ? 0.5 - 0.25 * i : 0.1);   // right channel 0.1
        const WavAudio a = parseWav(wav(c.format, c.bits, c.channels, c.rate, frames, c.extensible));
        ASSERT_TRUE(a.ok()) << a.error;
        EXPECT_EQ(a.rate, c.rate);
        EXPECT_EQ(a.channels, c.channels);
        ASSERT_EQ(a.samples.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            const double want = c.channels == 2 ? (0.5 - 0.25 * i + 0.1) / 2 : 0.5 - 0.25 * i;
            EXPECT_NEAR(a.samples[static_cast<std::size_t>(i)], want, c.bits == 8 ? 0.01 : 1e-4);
        }
    }
    // makeWav16 writes what readWav reads.
    const WavAudio back = parseWav(makeWav16({0.0f, 0.5f, -0.5f}, 48000));
    ASSERT_TRUE(back.ok());
    EXPECT_NEAR(back.samples[1], 0.5f, 1e-4);
}

TEST(WavReader, RefusesWhatItCannotReadAndSaysWhy)
{
    const std::vector<double> one{0.0};
    std::vector<uint8_t> noData = wav(1, 16, 1, 48000, one);
    noData.resize(36);
    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
        const char *says;
    } cases[] = {
        {"a MIDI file", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96}, "not a WAV file"},
        {"empty", {}, "not a WAV file"},
        {"compressed", wav(2, 16, 1, 48000, one), "compressed"},
        {"12-bit", wav(1, 12, 1, 48000, {}), "12-bit"},
        {"rate 4 kHz", wav(1, 16, 1, 4000, one), "4000 Hz"},
        {"no data", noData, "no data chunk"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const WavAudio a = parseWav(c.bytes);
        EXPECT_FALSE(a.ok());
        EXPECT_NE(a.error.find(c.says), std::string::npos) << a.error;
        EXPECT_TRUE(a.samples.empty());
    }
    EXPECT_NE(readWav("/nonexistent/take.wav").error.find("cannot open"), std::string::npos);
}

TEST(WavReader, RefusesWhatIsNoFileToReadWithAMessageInsteadOfAnException)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("qorvina-wavreader-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "folder.wav");
    ASSERT_EQ(::mkfifo((dir / "fifo.wav").c_str(), 0600), 0);   // no writer: opening it must not wait
    const fs::path locked = dir / "locked.wav";
    {
        const std::vector<uint8_t> bytes = makeWav16({0.0f}, 48000);
        std::ofstream(locked, std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    fs::permissions(locked, fs::perms::none);
    struct Case {
        std::string path;
        const char *says;
    } cases[] = {
        {(dir / "folder.wav").string(), "is a folder, not a WAV file"},
        {(dir / "fifo.wav").string(), "is a FIFO, not a WAV file"},
        {"/dev/null", "is a device, not a WAV file"},
        // A regular file whose reading fails (this process's memory at address 0).
        {"/proc/self/mem", "cannot read '/proc/self/mem'"},
        {locked.string(), "cannot open"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        if (c.path == locked.string() && ::geteuid() == 0)
            continue; // permissions do not keep the superuser out
        WavAudio a;
        EXPECT_NO_THROW(a = readWav(c.path));
        EXPECT_FALSE(a.ok());
        EXPECT_NE(a.error.find(c.says), std::string::npos) << a.error;
        EXPECT_TRUE(a.samples.empty());
    }
    fs::permissions(locked, fs::perms::owner_all);
    fs::remove_all(dir);
}

} // namespace
