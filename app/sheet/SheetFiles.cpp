/*
 * Writes a group of files in two passes: each is written and closed under a temporary name, and
 * renaming to the final names starts only once all have succeeded. A separate helper derives the
 * numbered paths of a sheet with several pages.
 */
#include "SheetFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace qorvina::sheet {
namespace {

bool writeAll(int fd, const std::string &bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            // A signal can interrupt the write before any byte is taken, so the same remainder is
            // tried again.
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

std::string writeFilesAtomically(const std::vector<OutputFile> &files)
{
    std::vector<std::string> temporaries;
    // The error number is passed in by value because unlink may overwrite errno before the message
    // is built.
    auto fail = [&temporaries](const std::string &path, int error) {
        for (const std::string &t : temporaries)
            ::unlink(t.c_str());
        return "cannot write " + path + ": " + std::strerror(error);
    };
    for (const OutputFile &f : files) {
        const std::filesystem::path target(f.path);
        std::filesystem::path dir = target.parent_path();
        // A bare file name has no parent path, so the current directory is used.
        if (dir.empty())
            dir = ".";
        // The temporary file shares the target's directory because rename cannot cross file
        // systems. For out/song.pdf the pattern is out/.song.pdf.XXXXXX, whose X's mkstemp
        // replaces in place.
        std::string name = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
        const int fd = ::mkstemp(name.data());
        if (fd < 0)
            return fail(f.path, errno);
        temporaries.push_back(name);
        // mkstemp makes the file private; a sheet is an ordinary document.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
        const bool written = writeAll(fd, f.bytes);
        // Saved now because close may change errno.
        const int writeError = errno;
        // Close comes first in the test so that the descriptor is released even after a failed
        // write.
        if (::close(fd) != 0 || !written)
            return fail(f.path, written ? errno : writeError);
    }
    for (std::size_t i = 0; i < files.size(); ++i)
        if (::rename(temporaries[i].c_str(), files[i].path.c_str()) != 0)
            return fail(files[i].path, errno);
    return {};
}

std::vector<std::string> pagePaths(const std::string &path, int pageCount)
{
    if (pageCount <= 1)
        return {path};
    const std::filesystem::path p(path);
    std::vector<std::string> paths;
    for (int i = 1; i <= pageCount; ++i) {
        // With three pages, out/song.png becomes out/song-1.png to out/song-3.png.
        std::filesystem::path page = p.parent_path() /
                                     (p.stem().string() + "-" + std::to_string(i) +
                                      p.extension().string());
        paths.push_back(page.string());
    }
    return paths;
}

} // namespace qorvina::sheet
