/*
 * Gives the shared state its starting values: position 0, lyrics shown, the other options off.
 */
#include "ShellState.h"

#include "zentrax.h"

namespace qorvina::shell {

int16_t appPlayMode = PLAY_ALL;
int32_t songPosition = 0;
int16_t scrollDragging = 0;
int16_t lastStep = -1;
int16_t showNotes = 0;
int16_t loopPlayList = 0;
int16_t showLyrics = 1;
bool terminating = false;

} // namespace qorvina::shell
