// The [Listen] section of the settings file: what Listen Setup keeps comes back as it was, and
// a value that is not a whole number in its range reads as the default.
#include "ListenSettings.h"
#include "Settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using namespace qorvina;
using namespace qorvina::listen;
namespace fs = std::filesystem;

class ListenSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = fs::temp_directory_path() / ("qorvina-listen-settings-" + std::to_string(::getpid()) + ".ini");
        fs::remove(path);
    }
    void TearDown() override { fs::remove(path); }
    void writeFile(const std::string &text) { std::ofstream(path) << text; }
    fs::path path;
};

TEST_F(ListenSettingsTest, WhatIsKeptComesBack)
{
    settings::Settings file(path);
    // No file: the defaults, nothing to repair.
    int repaired = -1;
    EXPECT_EQ(readListenSettings(file, &repaired), ListenSettings{});
    EXPECT_EQ(repaired, 0);
    EXPECT_EQ(ListenSettings{}.toleranceMs, 80);
    EXPECT_EQ(ListenSettings{}.toleranceCents, 35);

    ListenSettings chosen;
    chosen.device = "alsa_input.usb-Mic-00.analog-stereo";
    chosen.gainDb = -7;
    chosen.toleranceMs = 120;
    chosen.toleranceCents = 20;
    chosen.latencyMs = 312;
    ASSERT_TRUE(writeListenSettings(file, chosen));
    EXPECT_EQ(readListenSettings(file, &repaired), chosen);
    EXPECT_EQ(repaired, 0);
    const JudgeSettings judge = chosen.judgeSettings();
    EXPECT_EQ(judge.toleranceMs, 120.0);
    EXPECT_EQ(judge.toleranceCents, 20.0);
    EXPECT_EQ(judge.latencyMs, 312.0);
    EXPECT_EQ(judge.minMatchMs, JudgeSettings{}.minMatchMs);
}

TEST_F(ListenSettingsTest, ADamagedValueReadsAsItsDefault)
{
    struct Case {
        const char *line;
        int gainDb, toleranceMs, toleranceCents;
        int repaired;
        int latencyMs = 0;
    };
    const Case cases[] = {
        {"ToleranceMs= 150 ", 0, 150, 35, 0},
        {"ToleranceMs=+0", 0, 0, 35, 0},
        {"ToleranceMs=80ms", 0, 80, 35, 1},
        {"ToleranceMs=-1", 0, 80, 35, 1},
        {"ToleranceMs=2001", 0, 80, 35, 1},
        {"ToleranceMs=", 0, 80, 35, 1},
        {"ToleranceCents=4", 0, 80, 35, 1},
        {"ToleranceCents=50", 0, 80, 50, 0},
        {"ToleranceCents=12.5", 0, 80, 35, 1},
        {"InputGainDb=-20", -20, 80, 35, 0},
        {"InputGainDb=31", 0, 80, 35, 1},
        {"InputGainDb=loud", 0, 80, 35, 1},
        {"ToleranceCents=99999999999999", 0, 80, 35, 1},
        {"LatencyMs=450", 0, 80, 35, 0, 450},
        {"LatencyMs=1000", 0, 80, 35, 0, 1000},
        {"LatencyMs=1001", 0, 80, 35, 1, 0},
        {"LatencyMs=-20", 0, 80, 35, 1, 0},
    };
    for (const Case &c : cases) {
        writeFile(std::string("[Listen]\n") + c.line + "\n");
        int repaired = -1;
        const ListenSettings s = readListenSettings(settings::Settings(path), &repaired);
        EXPECT_EQ(s.gainDb, c.gainDb) << c.line;
        EXPECT_EQ(s.toleranceMs, c.toleranceMs) << c.line;
        EXPECT_EQ(s.toleranceCents, c.toleranceCents) << c.line;
        EXPECT_EQ(s.latencyMs, c.latencyMs) << c.line;
        EXPECT_EQ(repaired, c.repaired) << c.line;
    }
}

} // namespace
