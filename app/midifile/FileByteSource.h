// FileByteSource: a file read one byte per call, buffered so that a byte costs no
// system call, or bytes already in memory. Only regular files are opened: a directory, FIFO or device would
// block the program or deliver endless bytes instead of a song.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qorvina::midifile {

class FileByteSource {
public:
    FileByteSource() = default;
    ~FileByteSource();
    FileByteSource(const FileByteSource &) = delete;
    FileByteSource &operator=(const FileByteSource &) = delete;

    /// Opens a regular file for reading (closing any open one first). False when the
    /// path cannot be opened or is not a regular file.
    bool open(const std::string &path);
    /// Serves the n bytes at data instead of a file (a song converted in memory); they must
    /// stay until the source is closed or opened again.
    void openMemory(const unsigned char *data, std::size_t n);
    void close();
    bool isOpen() const { return fd_ >= 0 || memory_; }

    /// The next byte 0..255, or -1 at the end of the file, after a read error and
    /// while no file is open.
    int get()
    {
        if (next_ != end_) [[likely]]
            return *next_++;
        return refill();
    }

    /// The buffered bytes get() would deliver next, [bufferedNext(), bufferedEnd()), for a
    /// reader that takes them in runs; skipBuffered(n) then counts n of them as delivered.
    const unsigned char *bufferedNext() const { return next_; }
    const unsigned char *bufferedEnd() const { return end_; }
    void skipBuffered(std::size_t n) { next_ += n; }

private:
    [[gnu::noinline]] int refill();

    static constexpr std::size_t kBufferSize = 64 * 1024;
    int fd_ = -1;
    bool memory_ = false;
    const unsigned char *next_ = nullptr; // next byte to deliver
    const unsigned char *end_ = nullptr;  // one past the last buffered byte
    unsigned char buffer_[kBufferSize];
};

} // namespace qorvina::midifile
