// A locale that writes the decimal point as a comma (German, de_DE.UTF-8), made current for
// the C library while a test runs, as the window program makes the user's locale current.
// Most machines that run the tests have no such locale installed, so it is generated with
// localedef into a folder of the test's own and found through LOCPATH; a test skips when
// neither works.
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace qorvina::testing {

class CommaLocale
{
public:
    static constexpr const char *kName = "de_DE.UTF-8";

    /// Makes the comma locale current for the whole C library; false when it cannot be had.
    bool use()
    {
        if (const char *current = std::setlocale(LC_ALL, nullptr))
            m_before = current;
        if (!madeCurrent())
            generate();
        return madeCurrent();
    }

    ~CommaLocale()
    {
        std::setlocale(LC_ALL, m_before.c_str());
        if (!m_folder.empty()) {
            ::unsetenv("LOCPATH");
            std::error_code ec;
            std::filesystem::remove_all(m_folder, ec);
        }
    }

private:
    static bool madeCurrent()
    {
        return std::setlocale(LC_ALL, kName) && std::localeconv()->decimal_point == std::string(",");
    }

    void generate()
    {
        m_folder = std::filesystem::temp_directory_path() / ("qorvina-locale-" + std::to_string(::getpid()));
        std::error_code ec;
        std::filesystem::create_directories(m_folder, ec);
        const std::string out = (m_folder / kName).string();
        const char *argv[] = {"localedef", "-i", "de_DE", "-f", "UTF-8", out.c_str(), nullptr};
        // Its warnings about the locale's sources are no business of the test's output.
        posix_spawn_file_actions_t quiet;
        ::posix_spawn_file_actions_init(&quiet);
        ::posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        ::posix_spawn_file_actions_adddup2(&quiet, 1, 2);
        pid_t pid = 0;
        const int spawned = ::posix_spawnp(&pid, "localedef", &quiet, nullptr, const_cast<char **>(argv), environ);
        ::posix_spawn_file_actions_destroy(&quiet);
        if (spawned != 0)
            return;
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::setenv("LOCPATH", m_folder.c_str(), 1);
    }

    std::string m_before = "C"; // the locale in force before, made current again after
    std::filesystem::path m_folder;
};

} // namespace qorvina::testing

/// Makes the comma locale current for the rest of the test (and the locale before it again
/// after it), or skips the test.
#define QORVINA_USE_COMMA_LOCALE(guard)                                                                 \
    ::qorvina::testing::CommaLocale guard;                                                               \
    if (!guard.use())                                                                                    \
        GTEST_SKIP() << "no " << ::qorvina::testing::CommaLocale::kName << " locale and localedef cannot make one"
