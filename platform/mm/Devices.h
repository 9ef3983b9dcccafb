// The MIDI output devices behind midiOut*: the built-in synthesizer, the ALSA sequencer
// ports and the capture device, each opened into a Port.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct QorvinaFluidModule;

namespace qorvina::mm {

/// One open connection to a device. Called with the device table's lock held.
class Port {
public:
    virtual ~Port() = default;
    /// Sends one short message of length bytes (1 to 3, status first).
    virtual void send(uint32_t message, int length) = 0;
    /// Silences the device: messages are the three-byte messages of the reset (the
    /// sounding notes' note-offs, then on every channel the pedals lifted, All Sound Off
    /// and All Notes Off); a port sends them, or does what they mean its own way.
    virtual void reset(const std::vector<uint32_t> &messages) = 0;
};

class Device {
public:
    virtual ~Device() = default;
    /// Product name, at most 31 characters.
    virtual std::string name() const = 0;
    /// Identity across rescans of the device list.
    virtual std::string key() const = 0;
    virtual uint16_t technology() const = 0;
    /// A new connection, or null when the device cannot be opened.
    virtual std::unique_ptr<Port> open() = 0;
};

std::shared_ptr<Device> makeCaptureDevice(const std::string &file);
/// The built-in synthesizer, or null when no SoundFont is found.
std::shared_ptr<Device> makeSynthDevice();
/// One device per writable ALSA sequencer port; none without an ALSA sequencer.
std::vector<std::shared_ptr<Device>> makeAlsaDevices();

/// Releases the synthesizer's audio output (for the exit and for tests).
void shutdownSynth();
/// Stops the timer thread (at exit).
void shutdownTimer();
/// Installs, once, the exit hook that stops the timer and closes every device.
void registerExitHook();

/// Keeps libasound's own messages off the terminal (once per process); the synthesizer's
/// module keeps FluidSynth's.
void silenceLibraries();

/// The built-in synthesizer's device module (FluidModule.h), loaded at the first call;
/// null when it cannot be loaded, with the reason in problem (also written once to
/// standard error).
const QorvinaFluidModule *fluidModule(std::string &problem);
/// Where the module is looked for: QORVINA_FLUID_MODULE, else beside this library.
std::string fluidModulePath();

/// The length in bytes of a short message, from its status byte (0 for a data byte).
int shortMessageLength(uint32_t message);

} // namespace qorvina::mm
