// The MIDI status bytes by name: the kind of a channel message in its high four bits
// (the low four are the channel), and the system bytes a file or a device carries.
// The one place these numbers are written; the devices, the player, the file reader and
// the windows use these names.
#pragma once

#include <cstdint>

namespace qorvina::midi {

// Channel messages, without their channel bits.
constexpr uint8_t NoteOff = 0x80;
constexpr uint8_t NoteOn = 0x90;
constexpr uint8_t KeyPressure = 0xA0;
constexpr uint8_t Controller = 0xB0;
constexpr uint8_t ProgramChange = 0xC0;
constexpr uint8_t ChannelPressure = 0xD0;
constexpr uint8_t PitchBend = 0xE0;

/// The kind of a status byte (its channel bits cleared), and its channel.
constexpr int kindOf(int status) { return status & 0xF0; }
constexpr int channelOf(int status) { return status & 0x0F; }

// System bytes.
constexpr uint8_t SysEx = 0xF0;
constexpr uint8_t SysExContinue = 0xF7; ///< also an escape for any bytes in a file
constexpr uint8_t Meta = 0xFF;          ///< in a file only: a meta event follows

// Controllers a reset or a panic sends.
constexpr uint8_t SustainPedal = 64, SostenutoPedal = 66, SoftPedal = 67;
constexpr uint8_t AllSoundOff = 120;
constexpr uint8_t AllNotesOff = 123;

} // namespace qorvina::midi
