// Practice > Listen in the window: while it is on, a LiveListener hears the input on its own
// thread, and a timer of the user-interface thread (not the player's timer) takes what it
// heard every 50 ms, turns it into song time with the player's position messages and the
// practice speed, judges each note of the shown track whose window has closed, gives its box
// a green or red edge and says on the hint line what was heard. At the song's end or a
// loop's return the score shows on the hint line.
//
// The input: the WAV file named by QORVINA_LISTEN_WAV, played in real time from the moment
// Listen is turned on. Without it there is no input device to listen to (the program does
// not open a microphone yet): the user is told so and the item stays off.
#pragma once

#include <cstdint>
#include <string>

namespace qorvina::shell::listening {

/// Turns listening on or off (Practice > Listen).
void toggle();
bool isOn();
/// The player's notifications, from the main window.
void onPosition(int32_t tick);
void onEnd();
void onLoopPass();
/// The score of the last pass ("38 of 42 notes, 90 %"), empty before any.
std::string lastScore();

} // namespace qorvina::shell::listening
