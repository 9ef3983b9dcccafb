// "MIDI Capture": appends every event to a file as one line, with the microseconds of
// the clock in use: "123456789 open", "123581012 msg 90 3c 64", "... reset", "... close".
#include "Clock.h"
#include "Devices.h"
#include "mmsystem.h"

#include <fcntl.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>

namespace qorvina::mm {
namespace {

class CapturePort : public Port {
public:
    explicit CapturePort(int fd) : fd_(fd) { line("open"); }
    ~CapturePort() override
    {
        line("close");
        ::close(fd_);
    }

    void send(uint32_t message, int length) override
    {
        char text[16];
        int n = std::snprintf(text, sizeof text, "msg %02x", message & 0xFF);
        for (int i = 1; i < length; ++i)
            n += std::snprintf(text + n, sizeof text - n, " %02x", (message >> (8 * i)) & 0xFF);
        line(text);
    }

    void reset(const std::vector<uint32_t> &) override { line("reset"); }

private:
    /// One write per line, so that a reader following the file never sees half a line.
    void line(const char *what)
    {
        char text[64];
        const int n = std::snprintf(text, sizeof text, "%" PRId64 " %s\n", nowNanoseconds() / 1000, what);
        if (n > 0 && ::write(fd_, text, static_cast<size_t>(n)) < 0) {
            // A full disk loses capture lines, never the playback.
        }
    }

    int fd_;
};

class CaptureDevice : public Device {
public:
    explicit CaptureDevice(std::string file) : file_(std::move(file)) {}
    std::string name() const override { return "MIDI Capture"; }
    std::string key() const override { return "capture:" + file_; }
    uint16_t technology() const override { return MOD_MIDIPORT; }
    std::unique_ptr<Port> open() override
    {
        const int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd < 0)
            return nullptr;
        return std::make_unique<CapturePort>(fd);
    }

private:
    std::string file_;
};

} // namespace

std::shared_ptr<Device> makeCaptureDevice(const std::string &file)
{
    return std::make_shared<CaptureDevice>(file);
}

} // namespace qorvina::mm
