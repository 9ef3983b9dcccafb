// Practice playback in the window: the A-B loop, the speed that scales the whole song, the
// speed trainer, the count-in and the metronome, the keyboard shortcuts, the practice bar
// under the transport toolbar and the Practice menu. The timing itself is the player
// library's (MIDISETLOOP, MIDISETSPEED ...); this module keeps the user's choices, hands
// them to the player, shows them and keeps them in QORVINA.INI, section [Practice].
//
// Other modules (a set list keeping each song's speed and loop, say) use the small API
// below: speed(), setSpeed(), loop(), setLoop(), clearLoop(). Everything runs on the
// user-interface thread.
#pragma once

#include "PracticeTypes.h"
#include "SongModel.h"

#include "RulerBars.h"
#include "Controls.h"
#include "Toolbar.h"

#include <cstdint>
#include <vector>

class QMainWindow;
class QWidget;

namespace qorvina::shell::practice {

// ---- The API for the rest of the program ----

/// The speed in percent of the song's own tempo map, 25..200 (100 plays as the song says).
int speed();
/// Sets the speed (also while playing; the next step of the player uses it), shows it and,
/// with remember, keeps it in the settings (Follow Me's steps are not the player's choice).
/// False, with nothing changed, outside 25..200.
bool setSpeed(int percent, bool remember = true);

Loop loop();
/// Loops playback from start to end (ticks, taken as they are). False, with the loop as it
/// was, when end is not after start or start is negative.
bool setLoop(int32_t start, int32_t end);
void clearLoop();
/// A loop start set ("[") before its end, or -1.
int32_t pendingLoopStart();

/// The count-in before each start: 0 none, 1 or 2 bars.
int countInBars();
void setCountInBars(int bars);
bool metronome();
void setMetronome(bool on);
/// Whether the count-in or the metronome may click when the song plays now.
bool clicksMaySound();

Trainer trainer();
/// Sets the trainer; turning it on sets the speed to its start. False, nothing changed,
/// when a value is out of range (start and target 25..200, step 1..50).
bool setTrainer(const Trainer &t);

// ---- Beats and bars of the loaded song ----

/// A time signature as the player counts it (RulerBars.h).
using Meter = harp::BarMeter;
/// The loaded song's meters, in time order; 4/4 in quarter notes from 0 when it has none.
std::vector<Meter> songMeters();
/// The meter in force at tick.
Meter meterAt(int32_t tick);
/// The nearest beat to tick, or with fine the nearest sixteenth (a quarter of a quarter).
int32_t snap(int32_t tick, bool fine);
/// One bar or one beat before (direction -1) or after (+1) tick, on the bar or beat grid
/// (from inside a bar or beat going back lands on its start), clamped to the song.
int32_t stepFrom(int32_t tick, int direction, bool bar);
/// Whether the song plays notes of its own on the percussion channel (index 9).
bool songHasDrums();

// ---- Hooks of the shell ----

/// Reads [Practice] of the settings (each value out of range reads as its default), hands
/// everything to the player, sets the check marks and shows the keys in the menu items.
/// Once the main window exists and the command table is installed.
void install();

// ---- The commands (rows of the command table) ----

/// [ and ]: the loop's start or end at the nearest beat (fine: sixteenth); beeps when the
/// end would not come after the start. An end the song has already passed (] pressed just
/// after a beat) turns the song back to the loop's start at once.
void setLoopStartHere(bool fine);
void setLoopEndHere(bool fine);
/// - and +: the speed by steps of 5, beeping at either end.
void stepSpeed(int delta);
/// Speed Up Each Pass...: the trainer's dialog.
void openSpeedTrainer(QWidget *window);
/// Count-In Off / One Bar / Two Bars.
void chooseCountIn(int bars);
/// Metronome: on or off; on but left out for a song with its own drums, choosing it asks
/// for the clicks.
void chooseMetronome();
/// Left, Right, Ctrl+Left, Ctrl+Right: one bar or beat back or forward.
void seekBy(int direction, bool bar);
/// A song was loaded (or failed to): the player gets its meters, a loop that no longer fits
/// the song is cleared, and the clicks follow the song's own percussion.
void songLoaded();
/// The shown song's Practice listener: a loaded song's meters, clicks and passes (songLoaded);
/// a closed one's loop goes with it.
void songChanged(song::Change change);
/// Just before a start: the count-in in the meter at the start position.
void beforeStart();
/// The player's practice notifications.
void onLoopPass(int pass);
void onSpeedChanged(int percent);
void onCountIn(int click);
/// The song moved (MPN_POSITION), after the window took the position: a count-in shown is
/// over, and a loop end just set ahead of the song that the player had already passed
/// turns the song back to the loop's start.
void onPosition(int32_t position);
/// The tempo in force for a song tempo (microseconds per quarter note), and back.
int32_t scaledTempo(int32_t songTempo);
int32_t unscaledTempo(int32_t tempoInForce);

/// Handles a key typed in the main window that no control took: Space, Home, Left, Right,
/// Ctrl+Left, Ctrl+Right, Page Up, Page Down, [, ], \, -, +, Ctrl+O. True when handled.
bool handleKey(int key, Qt::KeyboardModifiers modifiers, QWidget *window);
/// The keys of the commands, shown in their menu items.
struct Shortcut {
    int command;
    const char *keys; ///< as QKeySequence reads it, e.g. "Ctrl+Left"
    const char *what; ///< for the Keyboard Shortcuts list
};
const std::vector<Shortcut> &shortcuts();

/// The practice bar (template PRACTICEBAR) docked under the transport toolbar: the speed
/// text ("Speed 75 %") and bar, the trainer's pass and the loop.
class Cwm_PracticebarDlg : public ui::CSimToolbar
{
    Q_OBJECT
public:
    explicit Cwm_PracticebarDlg(QWidget *parent = nullptr);
    /// Builds the bar and docks it on its own line at the bottom of frame.
    static Cwm_PracticebarDlg *create(QMainWindow *frame);

    ui::CSimStatic m_SpeedText, m_PassText, m_LoopText;
    ui::CSimScrollBar m_SpeedBar;

protected:
    bool onInitDialog() override;
    void onHScroll(int id, int code, int pos) override;
};

/// The bar while it exists, else null.
Cwm_PracticebarDlg *practiceBar();
/// Shows speed, pass and loop on the practice bar, the tempo in force and the check marks.
void refreshPracticeDisplays();

/// The speed after one speed-bar scroll code at percent, thumb position pos: steps of 5,
/// pages of 25, within 25..200.
int speedAfterScroll(int percent, int code, int pos);

/// Wait for Me and Follow Me as kept with the practice settings: off unless the file says 1
/// (nothing is read or kept without the application).
enum class WaitChoice { WaitForMe, FollowMe };
bool storedWaitChoice(WaitChoice choice);
void storeWaitChoice(WaitChoice choice, bool on);

} // namespace qorvina::shell::practice
