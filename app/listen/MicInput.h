// The microphone as the listener's input, through Qt Multimedia's QAudioSource: the one audio
// interface beside Qt that the program needs, reaching PulseAudio or PipeWire (through its
// PulseAudio service) by Qt's own backend, with the device list of QMediaDevices. The source
// lives on a thread of its own with an event loop; the samples it reads are turned into mono
// floats there and handed to the listener, which runs the detector on that same thread. The
// user-interface thread only starts and stops it.
#pragma once

#include "LiveListener.h"

#include <memory>
#include <string>
#include <vector>

namespace qorvina::listen {

/// An input device as the sound system lists it.
struct InputDevice {
    std::string id;           ///< what the settings file keeps
    std::string description;  ///< what the user reads
    bool isDefault = false;
};

/// The input devices there are now, the default one first; empty without a sound system or
/// a microphone.
std::vector<InputDevice> inputDevices();

/// The input device with id (empty: the default one), or, when it is gone, the default one.
/// Null, with error saying why, when there is no input device at all.
std::unique_ptr<AudioInput> microphoneInput(const std::string &id, std::string &error);

/// The description of the device that microphoneInput(id) would open, empty when none.
std::string microphoneName(const std::string &id);

} // namespace qorvina::listen
