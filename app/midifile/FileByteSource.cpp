#include "FileByteSource.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qorvina::midifile {

FileByteSource::~FileByteSource() { close(); }

bool FileByteSource::open(const std::string &path)
{
    close();
    // Non-blocking so that opening a FIFO without a writer returns at once; the
    // regular-file test below then refuses it.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    next_ = end_ = nullptr;
    return true;
}

void FileByteSource::openMemory(const unsigned char *data, std::size_t n)
{
    close();
    memory_ = true;
    next_ = data;
    end_ = data + n;
}

void FileByteSource::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    memory_ = false;
    next_ = end_ = nullptr;
}

int FileByteSource::refill()
{
    if (fd_ < 0)
        return -1;
    ssize_t n;
    do {
        n = ::read(fd_, buffer_, kBufferSize);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
        next_ = end_ = nullptr;
        return -1;
    }
    next_ = buffer_ + 1;
    end_ = buffer_ + n;
    return buffer_[0];
}

} // namespace qorvina::midifile
