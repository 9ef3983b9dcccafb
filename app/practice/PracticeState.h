// What the practice files share: the practice state and the practice bar's instance.
// Private to the practice library.
#pragma once

#include "PracticeTypes.h"

#include <QString>

#include <cstdint>

namespace qorvina::shell::practice {
class Cwm_PracticebarDlg;
}

namespace qorvina::shell::practice::detail {

inline constexpr int kSpeedStep = 5;
inline constexpr int kSpeedPage = 25;

struct State {
    int speed = 100;
    Loop loop;
    int32_t pendingStart = -1; ///< A set with no B yet
    int countInBars = 0;
    bool metronome = false;
    Trainer trainer;
    int pass = 0;              ///< the pass through the loop, 0 while not looping
    bool drums = false;        ///< the loaded song has its own percussion on channel 9
    bool clicksAsked = false;  ///< the user chose clicks while such a song was loaded
    bool firstSong = true;     ///< the loop read from the settings belongs to the first song
    bool countingIn = false;   ///< the practice bar shows the count-in
    /// ] set the loop's end ahead of the song while it played: the player's next position
    /// shows whether it was still before the end (the window hears of it a little late).
    bool endAhead = false;
};

State &state();
Cwm_PracticebarDlg *&barInstance();
/// "3.2": the bar and beat (both from 1) of a tick.
QString barBeat(int32_t tick);
/// The window's keys before its controls see them, and the keys shown in the menu items.
void installKeys();

} // namespace qorvina::shell::practice::detail
