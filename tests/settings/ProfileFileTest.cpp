#include "ProfileFile.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using qorvina::settings::ProfileFile;
namespace fs = std::filesystem;

namespace {

class ProfileFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = qorvina::testing::freshTestFolder("ini");
        path = dir / "QORVINA.INI";
    }
    void TearDown() override
    {
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir);
    }
    void put(const std::string &content)
    {
        std::ofstream(path, std::ios::binary) << content;
    }
    std::string get(const fs::path &p) const
    {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    /// The files in the folder but the lock file that writes leave beside the settings file.
    size_t filesInDir() const
    {
        return static_cast<size_t>(std::count_if(fs::directory_iterator(dir), {}, [](const fs::directory_entry &e) {
            return e.path().extension() != ".lock";
        }));
    }
    /// The file's permissions as the octal digits chmod takes: "0644".
    static std::string modeOf(const fs::path &p) { return octal(fs::status(p).permissions()); }
    static std::string octal(fs::perms m)
    {
        std::ostringstream s;
        s << '0' << std::oct << static_cast<unsigned>(m);
        return s.str();
    }

    fs::path dir, path;
};

} // namespace

TEST_F(ProfileFileTest, AMissingFileGivesTheDefaultAndTheFirstWriteCreatesIt)
{
    ProfileFile ini(dir / "sub" / "QORVINA.INI");
    EXPECT_EQ(ini.getInt("MidiSetup", "MidiOutDevice", -1), -1);
    EXPECT_FALSE(ini.getString("MidiSetup", "MidiOutDevice"));
    ASSERT_TRUE(ini.writeInt("MidiSetup", "MidiOutDevice", -1));
    EXPECT_EQ(get(ini.path()), "[MidiSetup]\nMidiOutDevice=-1\n");
    EXPECT_EQ(ini.getInt("MidiSetup", "MidiOutDevice", 7), -1);
}

TEST_F(ProfileFileTest, WritesRoundTripAndKeepEverythingElse)
{
    put("; the user's note\n[Other]\nMidiOutDevice=9\n\n[midisetup]\nColour = blue\nmidioutdevice = 3\n"
        "[Last]\nx=1\n");
    ProfileFile ini(path);
    EXPECT_EQ(ini.getInt("MidiSetup", "MidiOutDevice", -1), 3) << "names match without regard to case";
    ASSERT_TRUE(ini.writeInt("MidiSetup", "MidiOutDevice", 12));
    ASSERT_TRUE(ini.writeString("MidiSetup", "Added", "yes"));
    ASSERT_TRUE(ini.writeString("New", "k", "v"));
    EXPECT_EQ(get(path), "; the user's note\n[Other]\nMidiOutDevice=9\n\n[midisetup]\nColour = blue\n"
                         "MidiOutDevice=12\nAdded=yes\n[Last]\nx=1\n\n[New]\nk=v\n");
    EXPECT_EQ(ini.getInt("MidiSetup", "MidiOutDevice", -1), 12);
    EXPECT_EQ(ini.getInt("Other", "MidiOutDevice", -1), 9);
    EXPECT_EQ(*ini.getString("midisetup", "colour"), "blue");
}

TEST_F(ProfileFileTest, ValuesThatAreNoNumbersGiveTheDefault)
{
    struct Case {
        const char *value;
        int want;
    } cases[] = {
        {"-1", -1}, {"  42", 42}, {"+7", 7}, {"12abc", 12}, {"\"5\"", 5},
        {"", -1}, {"abc", -1}, {"-", -1}, {"99999999999999999999", -1}, {"0x10", 0},
    };
    for (const Case &c : cases) {
        put(std::string("[MidiSetup]\nMidiOutDevice=") + c.value + "\n");
        EXPECT_EQ(ProfileFile(path).getInt("MidiSetup", "MidiOutDevice", -1), c.want) << c.value;
    }
}

TEST_F(ProfileFileTest, GarbageReadsAsMissingAndSurvivesAWrite)
{
    std::string garbage = "\x7f" "ELF\x01\x02\x00\x00[[[]\n=\n==x\n[MidiSetup\nMidiOutDevice\n";
    garbage += std::string(100000, 'z');
    garbage += std::string("\0\0\r\r\n", 5);
    put(garbage);
    ProfileFile ini(path);
    EXPECT_EQ(ini.getInt("MidiSetup", "MidiOutDevice", -1), -1);
    ASSERT_TRUE(ini.writeInt("MidiSetup", "MidiOutDevice", 2));
    EXPECT_EQ(ini.getInt("MidiSetup", "MidiOutDevice", -1), 2);
    const std::string after = get(path);
    EXPECT_EQ(after.substr(0, garbage.size()), garbage) << "the old lines are kept as they were";
}

TEST_F(ProfileFileTest, NothingButAFileIsReadOrReplaced)
{
    fs::create_directory(path); // a directory where the file should be
    ProfileFile ini(path);
    EXPECT_EQ(ini.getInt("MidiSetup", "MidiOutDevice", -1), -1);
    EXPECT_FALSE(ini.writeInt("MidiSetup", "MidiOutDevice", 1));
    EXPECT_TRUE(fs::is_directory(path));

    ProfileFile bad(dir / "B.INI");
    EXPECT_FALSE(bad.writeString("Midi\nSetup", "k", "v"));
    EXPECT_FALSE(bad.writeString("MidiSetup", "k=1", "v"));
    EXPECT_FALSE(bad.writeString("MidiSetup", "k", "two\nlines"));
    EXPECT_FALSE(bad.writeString("", "k", "v"));
    EXPECT_FALSE(fs::exists(bad.path()));
}

TEST_F(ProfileFileTest, WritingReplacesTheFileAtomically)
{
    put("[MidiSetup]\nMidiOutDevice=3\n");
    // A second name for the old file shows whether the write went into it in place
    // (a crash midway would then leave half a file) or into a new file renamed over it.
    const fs::path old = dir / "old-link";
    fs::create_hard_link(path, old);
    ProfileFile ini(path);
    ASSERT_TRUE(ini.writeInt("MidiSetup", "MidiOutDevice", 4));
    EXPECT_EQ(get(old), "[MidiSetup]\nMidiOutDevice=3\n") << "the old file was never touched";
    EXPECT_EQ(get(path), "[MidiSetup]\nMidiOutDevice=4\n");
    EXPECT_EQ(filesInDir(), 2u) << "no temporary file is left behind";
}

TEST_F(ProfileFileTest, AFailedWriteLeavesTheOldFileWhole)
{
    // Two ways for the write to fail: a folder the user may not write to (root may write
    // anywhere, so that case needs an ordinary user), and a disk that fills up half way,
    // stood for by a file size limit, which binds root too.
    struct Case {
        const char *name;
        bool readOnlyFolder;
    };
    for (const Case c : {Case{"read-only folder", true}, Case{"disk full", false}}) {
        SCOPED_TRACE(c.name);
        if (c.readOnlyFolder && ::geteuid() == 0)
            continue;
        put("[MidiSetup]\nMidiOutDevice=3\n");
        rlimit saved{};
        ::getrlimit(RLIMIT_FSIZE, &saved);
        auto *previous = std::signal(SIGXFSZ, SIG_IGN);
        if (c.readOnlyFolder) {
            fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
        } else {
            rlimit small = saved;
            small.rlim_cur = 8; // fewer bytes than the new file needs
            ::setrlimit(RLIMIT_FSIZE, &small);
        }
        ProfileFile ini(path);
        const bool written = ini.writeInt("MidiSetup", "MidiOutDevice", 4);
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
        fs::permissions(dir, fs::perms::owner_all);
        EXPECT_FALSE(written);
        EXPECT_EQ(get(path), "[MidiSetup]\nMidiOutDevice=3\n");
        EXPECT_EQ(filesInDir(), 1u) << "no half-written temporary file is left behind";
    }
}

TEST_F(ProfileFileTest, AWriteKeepsTheFilesPermissionsAndANewFileFollowsTheUmask)
{
    using P = fs::perms;
    struct Case {
        const char *name;
        std::optional<P> before; // the old file's mode, or no old file
        mode_t umask;
        P after;
    } cases[] = {
        {"private file", P::owner_read | P::owner_write, 022, P::owner_read | P::owner_write},
        {"group-readable file", P(0640), 077, P(0640)},
        {"read-only file", P::owner_read, 022, P::owner_read},
        {"new file, private umask", std::nullopt, 077, P::owner_read | P::owner_write},
        {"new file, common umask", std::nullopt, 022, P(0644)},
        {"new file, group umask", std::nullopt, 002, P(0664)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(path);
        if (c.before) {
            put("[MidiSetup]\nMidiOutDevice=3\n");
            fs::permissions(path, *c.before);
        }
        const mode_t saved = ::umask(c.umask);
        const bool written = ProfileFile(path).writeInt("MidiSetup", "MidiOutDevice", 4);
        ::umask(saved);
        ASSERT_TRUE(written);
        EXPECT_EQ(modeOf(path), octal(c.after));
        EXPECT_EQ(ProfileFile(path).getInt("MidiSetup", "MidiOutDevice", -1), 4);
    }
}

TEST_F(ProfileFileTest, TwoProcessesWritingAtOnceKeepEachOthersKeys)
{
    // Each process writes keys of its own, one write at a time, into one section and into a
    // section of its own; none may be lost to the other's read-change-rename.
    constexpr int kProcesses = 2, kKeys = 100;
    put("[Kept]\nk=v\n");
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ProfileFile ini(path);
            bool ok = true;
            for (int k = 0; k < kKeys; ++k) {
                const std::string key = "P" + std::to_string(p) + "K" + std::to_string(k);
                ok = ini.writeInt(k % 2 ? "Shared" : key.substr(0, 2), key, k) && ok;
            }
            ::_exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "every write succeeded";
    }
    ProfileFile ini(path);
    int kept = 0;
    for (int p = 0; p < kProcesses; ++p)
        for (int k = 0; k < kKeys; ++k) {
            const std::string key = "P" + std::to_string(p) + "K" + std::to_string(k);
            kept += ini.getInt(k % 2 ? "Shared" : key.substr(0, 2), key, -1) == k ? 1 : 0;
        }
    EXPECT_EQ(kept, kProcesses * kKeys);
    EXPECT_EQ(*ini.getString("Kept", "k"), "v");
    EXPECT_EQ(filesInDir(), 1u) << "no temporary file is left behind";
}

TEST(ProfileFilePath, FollowsXdgConfigHome)
{
    const char *saved = std::getenv("XDG_CONFIG_HOME");
    const std::string keep = saved ? saved : "";
    ::setenv("XDG_CONFIG_HOME", "/tmp/qorvina-xdg", 1);
    EXPECT_EQ(qorvina::settings::defaultSettingsPath(), fs::path("/tmp/qorvina-xdg/qorvina/QORVINA.INI"));
    ::setenv("XDG_CONFIG_HOME", "relative/dir", 1); // not absolute: ignored
    const char *home = std::getenv("HOME");
    if (home && *home) {
        EXPECT_EQ(qorvina::settings::defaultSettingsPath(), fs::path(home) / ".config/qorvina/QORVINA.INI");
    }
    if (saved)
        ::setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}
