// A folder of the running test's own for the files it writes.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace qorvina::testing {

/// "<temporary folder>/qorvina-<what>-<process>-<test name>", emptied and made anew, so
/// that tests running at once or one after the other never see each other's files.
inline std::filesystem::path freshTestFolder(const std::string &what)
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("qorvina-" + what + "-" + std::to_string(::getpid()) + "-" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

} // namespace qorvina::testing
