// The names under which the devices are listed: at most 31 bytes, and the ports of one
// device still told apart within them.
#pragma once

#include "mmsystem.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace qorvina::mm {

/// A product name cut to at most MAXPNAMELEN - 1 bytes, never inside a UTF-8 character
/// (a cut sequence would show as a stray replacement character in the device list).
inline std::string productName(std::string name)
{
    if (name.size() <= MAXPNAMELEN - 1)
        return name;
    size_t end = MAXPNAMELEN - 1;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
        --end; // name[end] continues the character that starts before it
    name.resize(end);
    return name;
}

/// The name of an ALSA sequencer port as RtMidi gives it, "client:port 14:0", without the
/// address. When that is too long for the list and the port's own name repeats the
/// client's ("USB Midi Cable:USB Midi Cable MIDI 1"), the port's name alone is shown:
/// cutting the whole would leave the ports of one device with the same name.
inline std::string alsaPortName(const std::string &rtMidiName)
{
    std::string name = rtMidiName;
    const size_t blank = name.rfind(' ');
    if (blank != std::string::npos) {
        const std::string tail = name.substr(blank + 1);
        const size_t colon = tail.find(':');
        const auto digits = [](const std::string &s) {
            return !s.empty() &&
                   std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
        };
        if (colon != std::string::npos && digits(tail.substr(0, colon)) && digits(tail.substr(colon + 1)))
            name.resize(blank);
    }
    if (name.size() > MAXPNAMELEN - 1) {
        const size_t colon = name.find(':');
        if (colon != std::string::npos && colon > 0) {
            const std::string client = name.substr(0, colon), port = name.substr(colon + 1);
            if (port.size() > client.size() && port.compare(0, client.size(), client) == 0)
                name = port;
        }
    }
    return name;
}

} // namespace qorvina::mm
