// An advisory lock that makes the read-change-replace of a shared file one step between
// processes: two running copies of the program that each read the settings file, change a
// key and rename their new file over it would otherwise each drop the other's change.
#pragma once

#include <filesystem>

namespace qorvina::settings {

/// Holds an exclusive flock on "<file>.lock" beside the file path names (after links, so
/// that every name of one file shares one lock) from construction to destruction, waiting
/// for any other holder. The lock file is created when missing and stays: removing it
/// while another process waits on it would give the two of them different locks.
class FileLock
{
public:
    explicit FileLock(const std::filesystem::path &path);
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    /// False when the lock file could not be opened or locked (a folder the user may not
    /// write to, a file system without locks): the caller goes on unlocked, as a write
    /// without the lock is no worse than before there was one, and one that cannot
    /// happen fails on its own.
    bool locked() const { return m_fd >= 0; }

    /// "<file>.lock" for the file path names.
    static std::filesystem::path lockPathFor(const std::filesystem::path &path);

private:
    int m_fd = -1;
};

} // namespace qorvina::settings
