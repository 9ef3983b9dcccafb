// The typed settings: each kind's default for a missing or unusable value, its range rule,
// its written text, a round trip, a numbered list, and the same texts under a comma locale.
#include "CommaLocale.h"
#include "Settings.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace qorvina::settings;
namespace fs = std::filesystem;

namespace {

class SettingsTest : public ::testing::Test
{
protected:
    void SetUp() override { dir = qorvina::testing::freshTestFolder("settings"); }
    void TearDown() override { fs::remove_all(dir); }

    /// Settings over a file holding "[S]" and the one line, or no file when line is null.
    Settings with(const char *line) const
    {
        if (line)
            std::ofstream(path(), std::ios::binary) << "[S]\n" << line << "\n";
        else
            fs::remove(path());
        return Settings(path());
    }
    std::string content() const
    {
        std::ifstream in(path(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path path() const { return dir / "QORVINA.INI"; }

    fs::path dir;
};

constexpr WholeSetting kExact{"S", "N", 100, 25, 200};
constexpr WholeSetting kLeading{"S", "N", 100, 25, 200, WholeText::Leading};
constexpr WholeSetting kFromDecimal{"S", "N", 100, 25, 200, WholeText::Decimal};
constexpr WholeSetting kClamped{"S", "N", 100, 25, 200, WholeText::Exact, OutOfRange::Clamp};
constexpr DecimalSetting kDecimal{"S", "N", 0.7, 0.0, 2.0};
constexpr DecimalSetting kDecimalComma{"S", "N", 0.7, 0.0, 2.0, 2, true};
constexpr BoolSetting kOffByDefault{"S", "N", false};
constexpr BoolSetting kOnByDefault{"S", "N", true};

TEST_F(SettingsTest, NumbersReadByTheirRulesAndCountWhatIsDamaged)
{
    struct Case {
        const char *line; // nullptr: no file at all
        int exact, leading, fromDecimal, clamped;
        int damagedExact; // how many of one read of kExact count as damaged
    } cases[] = {
        {nullptr, 100, 100, 100, 100, 0},   {"Other=150", 100, 100, 100, 100, 0},
        {"N=150", 150, 150, 150, 150, 0},   {"N = +150 ", 150, 150, 150, 150, 0},
        {"N=25", 25, 25, 25, 25, 0},        {"N=200", 200, 200, 200, 200, 0},
        {"N=24", 100, 100, 100, 25, 1},     {"N=201", 100, 100, 100, 200, 1},
        {"N=-5", 100, 100, 100, 25, 1},     {"N=150abc", 100, 150, 100, 100, 1},
        {"N=150.0", 100, 150, 150, 100, 1}, {"N=150,0", 100, 150, 150, 100, 1},
        {"N=150.5", 100, 150, 100, 100, 1}, {"N=", 100, 100, 100, 100, 1},
        {"N=abc", 100, 100, 100, 100, 1},   {"N=99999999999", 100, 100, 100, 200, 1},
        {"N=0x96", 100, 100, 100, 100, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line ? c.line : "(no file)");
        const Settings s = with(c.line);
        int damaged = 0;
        EXPECT_EQ(s.get(kExact, &damaged), c.exact);
        EXPECT_EQ(damaged, c.damagedExact);
        EXPECT_EQ(s.get(kLeading), c.leading);
        EXPECT_EQ(s.get(kFromDecimal), c.fromDecimal);
        EXPECT_EQ(s.get(kClamped), c.clamped);
    }
}

TEST_F(SettingsTest, DecimalsAndSwitchesReadByTheirRules)
{
    struct Case {
        const char *line;
        double decimal, decimalComma;
        bool offByDefault, onByDefault;
    } cases[] = {
        {nullptr, 0.7, 0.7, false, true},      {"N=0.35", 0.35, 0.35, false, true},
        {"N=0,35", 0.7, 0.35, false, true},    {"N=1,000.5", 0.7, 0.7, false, true},
        {"N=2.5", 0.7, 0.7, false, true},      {"N=inf", 0.7, 0.7, false, true},
        {"N=1", 1.0, 1.0, true, true},         {"N=0", 0.0, 0.0, false, false},
        {"N=2", 2.0, 2.0, false, true},        {"N=yes", 0.7, 0.7, false, true},
        {"N=1abc", 0.7, 0.7, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line ? c.line : "(no file)");
        const Settings s = with(c.line);
        EXPECT_DOUBLE_EQ(s.get(kDecimal), c.decimal);
        EXPECT_DOUBLE_EQ(s.get(kDecimalComma), c.decimalComma);
        EXPECT_EQ(s.get(kOffByDefault), c.offByDefault);
        EXPECT_EQ(s.get(kOnByDefault), c.onByDefault);
    }
    // A switch read as the profile integers are takes the digits a text starts with.
    EXPECT_TRUE(with("N=1abc").get(BoolSetting{"S", "N", false, WholeText::Leading}));
}

TEST_F(SettingsTest, EachKindWritesItsTextAndReadsItBack)
{
    QORVINA_USE_COMMA_LOCALE(german);
    Settings s = with(nullptr);
    constexpr TextSetting text{"T", "Name", "pdf"};
    EXPECT_EQ(s.get(text), "pdf") << "a missing text is its default";

    ASSERT_TRUE(s.set(WholeSetting{"S", "Whole", 0}, -7));
    ASSERT_TRUE(s.set(DecimalSetting{"D", "Gain", 0.7, 0.0, 2.0}, 0.35));
    ASSERT_TRUE(s.set(DecimalSetting{"D", "Level", 0.7, 0.0, 2.0, 3}, 1.0));
    ASSERT_TRUE(s.set(kOffByDefault, true));
    ASSERT_TRUE(s.set(BoolSetting{"S", "Off", true}, false));
    ASSERT_TRUE(s.set(text, "/music/a b.mid"));
    EXPECT_EQ(content(), "[S]\nWhole=-7\nN=1\nOff=0\n\n[D]\nGain=0.35\nLevel=1.000\n\n[T]\nName=/music/a b.mid\n")
        << "the point, never the locale's comma; switches as 1 and 0";

    EXPECT_EQ(s.get(WholeSetting{"S", "Whole", 0}), -7);
    EXPECT_EQ(s.get(DecimalSetting{"D", "Gain", 0.7, 0.0, 2.0}), 0.35);
    EXPECT_TRUE(s.get(kOffByDefault));
    EXPECT_FALSE(s.get(BoolSetting{"S", "Off", true}));
    EXPECT_EQ(s.get(text), "/music/a b.mid");
    ASSERT_TRUE(s.set(kExact, 150));
    EXPECT_EQ(s.get(kExact), 150);
    EXPECT_TRUE(s.has("S", "N"));
    EXPECT_FALSE(s.has("S", "Missing"));

    EXPECT_FALSE(s.set(text, "two\nlines")) << "a line break cannot be written";
    EXPECT_EQ(s.get(text), "/music/a b.mid") << "and the value before it stays";
}

TEST_F(SettingsTest, AListWritesEveryKeyOfItsFamilyAndReadsTheNonEmptyOnes)
{
    constexpr ListSetting recent{"RecentFiles", "File", 3};
    Settings s = with(nullptr);
    EXPECT_TRUE(s.get(recent).empty());

    ASSERT_TRUE(s.set(recent, {"/a.mid", "/b.mid"}));
    EXPECT_EQ(content(), "[RecentFiles]\nFile1=/a.mid\nFile2=/b.mid\nFile3=\n");
    EXPECT_EQ(s.get(recent), (std::vector<std::string>{"/a.mid", "/b.mid"}));

    ASSERT_TRUE(s.set(recent, {"/c.mid", "/d.mid", "/e.mid", "/f.mid"}));
    EXPECT_EQ(s.get(recent), (std::vector<std::string>{"/c.mid", "/d.mid", "/e.mid"})) << "no more than its count";

    // A gap a hand-edited file left is skipped, not the end of the list.
    std::ofstream(path(), std::ios::binary) << "[RecentFiles]\nFile1=\nFile3=/z.mid\nFile4=/beyond.mid\n";
    EXPECT_EQ(s.get(recent), (std::vector<std::string>{"/z.mid"}));
    EXPECT_EQ(Settings::listKey(recent, 0), "File1");
}

TEST_F(SettingsTest, TheProgramsSettingsFollowTheConfigurationFolder)
{
    const char *before = std::getenv("XDG_CONFIG_HOME");
    const std::string kept = before ? before : "";
    for (const char *sub : {"one", "two"}) {
        ::setenv("XDG_CONFIG_HOME", (dir / sub).c_str(), 1);
        EXPECT_EQ(programSettings().path(), dir / sub / "qorvina" / SettingsFileName);
        ASSERT_TRUE(programSettings().set(kExact, 150));
    }
    EXPECT_TRUE(fs::exists(dir / "one" / "qorvina" / SettingsFileName));
    EXPECT_EQ(&programSettings(), &programSettings()) << "one object for the program";
    if (before)
        ::setenv("XDG_CONFIG_HOME", kept.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

} // namespace
