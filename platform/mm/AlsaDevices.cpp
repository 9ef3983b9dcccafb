// The writable ports of the ALSA sequencer, through RtMidi's ALSA API.
#include "DeviceNames.h"
#include "Devices.h"
#include "mmsystem.h"

#include <rtmidi/RtMidi.h>
#include <unistd.h>

namespace qorvina::mm {
namespace {

void silentRtMidi(RtMidiError::Type, const std::string &, void *) {}

/// A client of the sequencer, or null without one. RtMidi prints and throws when the
/// sequencer cannot be opened (missing, or not ours to use: a user outside the audio
/// group, a remote session), so its device node is checked first.
std::unique_ptr<RtMidiOut> makeClient()
{
    if (::access("/dev/snd/seq", R_OK | W_OK) != 0)
        return nullptr;
    silenceLibraries(); // libasound would print its own complaint before RtMidi throws
    try {
        auto client = std::make_unique<RtMidiOut>(RtMidi::LINUX_ALSA, "Qorvina");
        client->setErrorCallback(silentRtMidi, nullptr);
        return client;
    } catch (const RtMidiError &) {
        return nullptr;
    }
}

class AlsaPort : public Port {
public:
    explicit AlsaPort(std::unique_ptr<RtMidiOut> client) : client_(std::move(client)) {}

    void send(uint32_t message, int length) override
    {
        std::vector<unsigned char> bytes;
        for (int i = 0; i < length; ++i)
            bytes.push_back(static_cast<unsigned char>(message >> (8 * i)));
        try {
            client_->sendMessage(&bytes);
        } catch (const RtMidiError &) {
            // A port that went away loses the message, nothing more.
        }
    }

    void reset(const std::vector<uint32_t> &messages) override
    {
        for (uint32_t m : messages)
            send(m, 3);
    }

private:
    std::unique_ptr<RtMidiOut> client_;
};

class AlsaDevice : public Device {
public:
    explicit AlsaDevice(std::string portName) : portName_(std::move(portName)) {}
    std::string name() const override { return alsaPortName(portName_); }
    std::string key() const override { return "alsa:" + portName_; }
    uint16_t technology() const override { return MOD_MIDIPORT; }
    std::unique_ptr<Port> open() override
    {
        auto client = makeClient();
        if (!client)
            return nullptr;
        try {
            // Ports come and go: find this one by name at the moment of opening.
            const unsigned count = client->getPortCount();
            for (unsigned i = 0; i < count; ++i) {
                if (client->getPortName(i) == portName_) {
                    client->openPort(i, "Qorvina");
                    if (!client->isPortOpen())
                        return nullptr;
                    return std::make_unique<AlsaPort>(std::move(client));
                }
            }
        } catch (const RtMidiError &) {
        }
        return nullptr;
    }

private:
    std::string portName_;
};

} // namespace

std::vector<std::shared_ptr<Device>> makeAlsaDevices()
{
    std::vector<std::shared_ptr<Device>> out;
    auto client = makeClient();
    if (!client)
        return out;
    try {
        const unsigned count = client->getPortCount();
        for (unsigned i = 0; i < count; ++i)
            out.push_back(std::make_shared<AlsaDevice>(client->getPortName(i)));
    } catch (const RtMidiError &) {
    }
    return out;
}

} // namespace qorvina::mm
