// Practice > Wait for Me: the player holds the song at each note of the shown track
// (MIDISETWAIT: the other tracks hold too and nothing is left sounding) and this waits, on
// the user-interface thread, for the listening session (ListeningSession.h, whose input
// Listen hears too) to hear that note: its key within
// the pitch tolerance of Listen Setup (35 cents unless changed there), any key of a chord.
// A note begun shortly before the song came to it (within the time tolerance) counts. Then
// the song goes on from exactly there, timed from when the note was heard to begin
// (MIDIRELEASEWAITSINCE), so that the detector's delay does not add up from note to note;
// the session's song clock runs on from there too.
// The hint line says what it waits for ("Waiting for you to play 4 Draw"), the note display
// in tab where the player looks ("Play 4").
//
// The input is Listen's: the microphone chosen in Listen Setup or, when QORVINA_LISTEN_WAV
// names a WAV file, that recording played in real time from the song's position each time
// the song starts. Without one the user is told so and the item stays off. The choice is
// remembered in QORVINA.INI ([Practice] WaitForMe) like the other practice switches; at
// start-up an input that cannot be opened leaves the item off with a word on the hint line.
#pragma once

#include <vector>

namespace qorvina::shell::waiting {

/// Turns Wait for Me on or off (Practice > Wait for Me), remembering the choice.
void toggle();
bool isOn();
/// Turns Follow Me on or off (Practice > Follow Me), remembering the choice ([Practice]
/// FollowMe): while the song plays, its speed follows the tempo the player is heard to play
/// the shown track in (listen::TempoFollower; the speed display shows it), and once the player
/// stops the song holds at its next note, as Wait for Me does, until they go on. Off gives
/// back the speed chosen before. It hears the input Wait for Me hears.
void toggleFollow();
bool isFollowing();
/// At start-up: turns it on again when it was on when the program last ran.
void install();
/// The key(s) the song holds for, empty when it does not hold. The player's notifications
/// (Play, positions, holds) and Listen Setup's new settings reach it through the session.
std::vector<int> heldKeys();

} // namespace qorvina::shell::waiting
