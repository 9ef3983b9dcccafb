#include "SheetFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace qorvina::sheet {
namespace {

namespace fs = std::filesystem;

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

// The file a write replaces: through links, the file they name, so that a link stays a link
// (also one that names a file yet to be made). Links in a ring are left to the write to fail.
fs::path writeTarget(const std::string &path)
{
    constexpr int kMostLinks = 40; // as the kernel follows
    fs::path target(path);
    std::error_code ec;
    for (int i = 0; i < kMostLinks && fs::is_symlink(target, ec); ++i) {
        const fs::path named = fs::read_symlink(target, ec);
        if (ec)
            break;
        target = named.is_absolute() ? named : target.parent_path() / named;
    }
    return target;
}

// A destination as it was looked at before the write: where the bytes go and the
// permissions the new file gets.
struct Target {
    fs::path file;
    mode_t mode = 0;
};

// Looks at the destination of path: the reason it must not be replaced, else nothing.
std::optional<std::string> lookAt(const std::string &path, Target &target)
{
    target.file = writeTarget(path);
    struct stat st {};
    if (::stat(target.file.c_str(), &st) != 0) {
        if (errno != ENOENT)
            return std::string(std::strerror(errno));
        // A new file is an ordinary document, whatever mkstemp makes.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        target.mode = 0666 & ~mask;
        return std::nullopt;
    }
    if (S_ISDIR(st.st_mode))
        return std::string(std::strerror(EISDIR));
    if (!S_ISREG(st.st_mode))
        return std::string("it is not a plain file");
    // A file without any write permission was made read-only on purpose; whoever may
    // override that (the superuser) still keeps it.
    if ((st.st_mode & 0222) == 0)
        return std::string("it is read-only");
    if (::access(target.file.c_str(), W_OK) != 0)
        return std::string(std::strerror(errno));
    target.mode = st.st_mode & 07777;
    return std::nullopt;
}

// Writes bytes to a new temporary file beside target; its name, or the errno.
int writeTemporary(const Target &target, const std::string &bytes, std::string &name)
{
    fs::path dir = target.file.parent_path();
    if (dir.empty())
        dir = ".";
    name = (dir / ("." + target.file.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        name.clear();
        return errno;
    }
    int error = 0;
    if (::fchmod(fd, target.mode) != 0 || !writeAll(fd, bytes))
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    return error;
}

} // namespace

std::string writeFilesAtomically(const std::vector<OutputFile> &files,
                                 std::vector<std::string> &placed)
{
    placed.clear();
    std::vector<Target> targets(files.size());
    for (std::size_t i = 0; i < files.size(); ++i)
        if (const auto reason = lookAt(files[i].path, targets[i]))
            return "cannot write " + files[i].path + ": " + *reason;

    std::vector<std::string> temporaries;
    auto fail = [&temporaries](const std::string &path, int error) {
        for (const std::string &t : temporaries)
            ::unlink(t.c_str());
        return "cannot write " + path + ": " + std::strerror(error);
    };
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::string name;
        const int error = writeTemporary(targets[i], files[i].bytes, name);
        if (!name.empty())
            temporaries.push_back(name);
        if (error != 0)
            return fail(files[i].path, error);
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (::rename(temporaries[i].c_str(), targets[i].file.c_str()) != 0) {
            const int error = errno;
            temporaries.erase(temporaries.begin(), temporaries.begin() + static_cast<long>(i));
            return fail(files[i].path, error);
        }
        placed.push_back(files[i].path);
    }
    return {};
}

namespace {

// Page number of a sheet of several pages written as path: NAME-number.png beside it.
std::string numberedPage(const std::string &path, int number)
{
    const fs::path p(path);
    return (p.parent_path() /
            (p.stem().string() + "-" + std::to_string(number) + p.extension().string()))
        .string();
}

} // namespace

std::vector<std::string> pagePaths(const std::string &path, int pageCount)
{
    if (pageCount <= 1)
        return {path};
    std::vector<std::string> paths;
    for (int i = 1; i <= pageCount; ++i)
        paths.push_back(numberedPage(path, i));
    return paths;
}

std::vector<std::string> stalePagePaths(const std::string &path, int pageCount)
{
    std::error_code ec;
    std::vector<std::string> stale;
    if (pageCount > 1 && fs::is_regular_file(fs::symlink_status(path, ec)))
        stale.push_back(path);
    // The numbered pages after the new set's last, NAME-1.png on after a single page.
    const int first = pageCount > 1 ? pageCount + 1 : 1;
    for (int page = first;; ++page) {
        const std::string next = numberedPage(path, page);
        if (!fs::is_regular_file(fs::symlink_status(next, ec)))
            break;
        stale.push_back(next);
    }
    return stale;
}

std::vector<std::string> removeStalePages(const std::string &path, int pageCount)
{
    std::vector<std::string> left;
    for (const std::string &p : stalePagePaths(path, pageCount)) {
        // A page made read-only was kept on purpose, as a sheet written over it would be.
        struct stat st {};
        if (::stat(p.c_str(), &st) == 0 && (st.st_mode & 0222) == 0)
            left.push_back(p + ": it is read-only");
        else if (::unlink(p.c_str()) != 0)
            left.push_back(p + ": " + std::strerror(errno));
    }
    return left;
}

} // namespace qorvina::sheet
