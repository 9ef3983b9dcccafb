#include "SetListFile.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <filesystem>
#include <string_view>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qorvina::shell {

namespace {

/// Closes a file descriptor at the end of a scope.
struct FileDescriptor {
    int fd;
    ~FileDescriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

ParsedSetList refused(SetListError error)
{
    ParsedSetList list;
    list.error = error;
    return list;
}

/// Feeds the lines of the open file to reader until it refuses one or the file ends.
/// Nothing when reading fails; TooLarge when the file grew past the limit meanwhile.
std::optional<ParsedSetList> readLines(int fd, SetListReader &reader)
{
    std::string line;
    std::vector<char> buffer(64 * 1024);
    long long total = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        if ((total += n) > kLargestSetList)
            return refused(SetListError::TooLarge);
        for (const char c : std::string_view(buffer.data(), static_cast<std::size_t>(n))) {
            if (c != '\n') {
                line += c;
                // A line too long for a list is handed over as it stands, and refused.
                if (line.size() <= kLongestSetListLine)
                    continue;
            }
            if (!reader.addLine(line))
                return reader.finish();
            line.clear();
        }
    }
    if (!line.empty())
        reader.addLine(line);
    return reader.finish();
}

} // namespace

std::optional<ParsedSetList> readSetListFile(const std::string &path, int capacity)
{
    // Without waiting: a FIFO opened for reading would block until a writer came.
    FileDescriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    struct stat st {};
    if (file.fd < 0 || ::fstat(file.fd, &st) != 0)
        return std::nullopt;
    if (!S_ISREG(st.st_mode))
        return refused(SetListError::NotAFile);
    if (st.st_size > kLargestSetList)
        return refused(SetListError::TooLarge);
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(path, ec);
    SetListReader reader((ec ? std::filesystem::path(path) : full).parent_path(), capacity);
    std::optional<ParsedSetList> list = readLines(file.fd, reader);
    if (list)
        markMissingSongs(list->entries);
    return list;
}

bool writeFileAtomically(const std::string &path, const std::string &text, std::string *why)
{
    QSaveFile file(QFile::decodeName(path.c_str()));
    auto failed = [&] {
        if (why)
            *why = file.errorString().toStdString();
        return false;
    };
    // Unbuffered, so that a write the system cuts short (a full disk, a file size limit)
    // is seen here: through Qt's buffer a short final flush went unnoticed and the cut
    // file was renamed over the old one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failed();
    if (file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size())) {
        const bool result = failed(); // the reason, before cancelling clears it
        file.cancelWriting();
        return result;
    }
    return file.commit() || failed();
}

bool writeSetListFile(const std::string &path, const std::vector<SetListEntry> &entries, std::string *why)
{
    const std::filesystem::path folder = std::filesystem::absolute(path).parent_path();
    return writeFileAtomically(path, formatSetList(entries, folder), why);
}

} // namespace qorvina::shell
