/*
 * Holds the practice choices in one shared State and passes each change on in the same round:
 * check the value, hand it to the player, keep it in the state, store it, then refresh the bar and
 * the check marks. install fills the state from the settings once; after that the menu and key
 * commands go through the setters. Loading a song resets what belonged to the song before it, and
 * beforeStart prepares the count-in and the pass for each start. The on... hooks run the other
 * way, taking what the player reports into the state without sending it back.
 */
#include "Practice.h"
#include "PracticeState.h"

#include "StoredSettings.h"
#include "ControlIds.h"
#include "Frame.h"
#include "ShellState.h"
#include "SongState.h"

#include "SongLoader.h"
#include "TabView.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolBar>

#include <algorithm>

namespace qorvina::shell::practice {

namespace detail {

// A function-local static, built on first use, so the source files that share it do not depend on
// the order in which globals are set up.
State &state()
{
    static State s;
    return s;
}

// Returned by reference because the bar's create sets the pointer through it and the handler for
// the bar's destruction clears it.
Cwm_PracticebarDlg *&barInstance()
{
    static Cwm_PracticebarDlg *bar = nullptr;
    return bar;
}

QString barBeat(int32_t tick) { return QString::fromStdString(harp::barBeatText(songMeters(), tick)); }

} // namespace detail

using namespace detail;

namespace {

namespace cmd = res::cmd;

// [Practice]: the practice bar's settings, and Wait for Me and Follow Me. Read as the
// profile integers always were (the digits a value starts with); a number out of its range
// reads as the default.
constexpr const char *kSection = "Practice";
constexpr settings::WholeText kLeading = settings::WholeText::Leading;
constexpr settings::WholeSetting kSpeed{kSection, "Speed", 100, ZX_SPEED_MIN, ZX_SPEED_MAX, kLeading};
constexpr settings::WholeSetting kCountIn{kSection, "CountIn", 0, 0, 2, kLeading};
constexpr settings::BoolSetting kMetronome{kSection, "Metronome", false, kLeading};
constexpr settings::BoolSetting kTrainerOn{kSection, "TrainerOn", false, kLeading};
constexpr settings::WholeSetting kTrainerStart{kSection, "TrainerStart", 60, ZX_SPEED_MIN, ZX_SPEED_MAX, kLeading};
constexpr settings::WholeSetting kTrainerStep{kSection, "TrainerStep", 5, 1, 50, kLeading};
constexpr settings::WholeSetting kTrainerTarget{kSection, "TrainerTarget", 100, ZX_SPEED_MIN, ZX_SPEED_MAX, kLeading};
// A cleared loop is stored as -1 and -1, which lies below both ranges and so reads back as the
// default, again -1. The start stops one short of INT32_MAX to leave room for an end after it.
constexpr settings::WholeSetting kLoopStart{kSection, "LoopStart", -1, 0, INT32_MAX - 1, kLeading};
constexpr settings::WholeSetting kLoopEnd{kSection, "LoopEnd", -1, 1, INT32_MAX, kLeading};
constexpr settings::BoolSetting kWaitForMe{kSection, "WaitForMe", false, kLeading};
constexpr settings::BoolSetting kFollowMe{kSection, "FollowMe", false, kLeading};

const settings::BoolSetting &waitSetting(WaitChoice choice)
{
    return choice == WaitChoice::FollowMe ? kFollowMe : kWaitForMe;
}

void writeLoop()
{
    storeSetting(kLoopStart, state().loop.start);
    storeSetting(kLoopEnd, state().loop.end);
}

// Clicks are left out only while the song has drums of its own and the user has not asked for
// clicks since it was loaded.
bool clicksAllowed() { return !state().drums || state().clicksAsked; }

} // namespace

bool clicksMaySound() { return clicksAllowed() && (state().countInBars > 0 || state().metronome); }

namespace {

// Sends what should be heard, not the setting: with a drum song the metronome may stay on in the
// state and the settings while the player is told 0.
void applyClicks() { MIDISETMETRONOME(clicksAllowed() && state().metronome ? 1 : 0); }

// A step of 0 stands for the trainer being off; the target is passed on either way.
void applyTrainer()
{
    const Trainer &t = state().trainer;
    MIDISETSPEEDSTEP(static_cast<int16_t>(t.on ? t.step : 0), static_cast<int16_t>(t.target));
}

// The player takes a flat table of three numbers for each meter, hence the size divided by 3 as
// the count. Meters beyond ZX_MAX_METERS are not passed on.
void applyMeters()
{
    std::vector<int32_t> table;
    for (const Meter &m : songMeters()) {
        if (table.size() / 3 >= ZX_MAX_METERS)
            break;
        table.insert(table.end(), {m.tick, m.beatsPerBar, m.beatTicks});
    }
    MIDISETMETERS(static_cast<int16_t>(table.size() / 3), table.data());
}

void repaintView()
{
    if (Frame *f = frame(); f && f->view())
        f->view()->update();
}

void setChecks()
{
    const State &s = state();
    setCommandChecked(cmd::CountInOff, s.countInBars == 0);
    setCommandChecked(cmd::CountInOneBar, s.countInBars == 1);
    setCommandChecked(cmd::CountInTwoBars, s.countInBars == 2);
    // The mark follows what is heard, so a metronome silenced for a drum song shows unchecked, and
    // choosing it then turns the clicks on as the user expects.
    setCommandChecked(cmd::Metronome, s.metronome && clicksAllowed());
    setCommandChecked(cmd::SpeedUpEachPass, s.trainer.on);
}

/// The clicks a song with its own drums leaves out until the user chooses them for it.
void chooseClicks()
{
    if (state().drums)
        state().clicksAsked = true;
}

/// The song turns back to the loop's start at once: the end lies behind it, and a loop the
/// song has passed would be shown and never played.
void wrapToLoopStart()
{
    State &s = state();
    // Cleared before the seek, so that a position reported while seeking cannot turn the song back
    // a second time through onPosition.
    s.endAhead = false;
    if (!frame())
        return;
    frame()->seekTo(s.loop.start);
    // setLoop counted no pass because the position was at or behind the end; now that the song is
    // back at the start, the first pass begins.
    s.pass = MIDIISPLAYING() ? 1 : 0;
    refreshPracticeDisplays();
}

} // namespace

void seekBy(int direction, bool bar)
{
    if (loadedTrackCount() == 0 || songDivision() <= 0 || !frame())
        return;
    frame()->seekTo(stepFrom(songPosition, direction, bar));
}

void setLoopStartHere(bool fine)
{
    if (loadedTrackCount() == 0)
        return ui::beep();
    State &s = state();
    const int32_t a = snap(songPosition, fine);
    // With a loop in force only its start moves and the end stays. A start at or after that end is
    // refused by setLoop, which leaves the old loop in place.
    if (s.loop.isSet()) {
        if (!setLoop(a, s.loop.end))
            ui::beep();
        return;
    }
    // Without a loop the start only waits here, unknown to the player and not stored, until
    // setLoopEndHere completes the pair.
    s.pendingStart = a;
    refreshPracticeDisplays();
    repaintView();
}

void setLoopEndHere(bool fine)
{
    if (loadedTrackCount() == 0)
        return ui::beep();
    State &s = state();
    const int32_t b = snap(songPosition, fine);
    // With neither a loop nor a waiting start, pendingStart is -1 and the loop runs from tick 0.
    const int32_t a = s.loop.isSet() ? s.loop.start : std::max(0, s.pendingStart);
    if (!setLoop(a, b))
        return ui::beep();
    // Pressed just after a beat, the end snaps back to that beat, which the song has passed.
    if (songPosition >= b)
        wrapToLoopStart();
    else
        s.endAhead = MIDIISPLAYING() != 0;
}

void stepSpeed(int delta)
{
    // Clamping lets a last short step reach the limit: 198 plus 5 gives 200, and only a further
    // step from 200 beeps.
    const int next = std::clamp(speed() + delta, ZX_SPEED_MIN, ZX_SPEED_MAX);
    if (next == speed())
        return ui::beep();
    setSpeed(next);
}

void chooseCountIn(int bars)
{
    // Only choosing a count-in asks for clicks in a drum song; turning it off leaves that choice
    // as it was.
    if (bars > 0)
        chooseClicks();
    setCountInBars(bars);
}

void chooseMetronome()
{
    // Taken before chooseClicks, which makes clicksAllowed true and would hide that the metronome
    // was on but silent. In that case it stays on and becomes audible; otherwise the choice simply
    // toggles it.
    const bool heard = metronome() && clicksAllowed();
    const bool wasOn = metronome();
    chooseClicks();
    setMetronome(wasOn && !heard ? true : !wasOn);
}

// ---- The API ----

int speed() { return state().speed; }

bool setSpeed(int percent, bool remember)
{
    if (percent < ZX_SPEED_MIN || percent > ZX_SPEED_MAX)
        return false;
    // The player is asked first, so a refusal leaves the state, the settings and the displays as
    // they were.
    if (MIDISETSPEED(static_cast<int16_t>(percent)) != ZX_OK)
        return false;
    state().speed = percent;
    if (remember)
        storeSetting(kSpeed, percent);
    refreshPracticeDisplays();
    if (Frame *f = frame())
        f->refreshTempoDisplays();
    return true;
}

Loop loop() { return state().loop; }

int32_t pendingLoopStart() { return state().pendingStart; }

bool setLoop(int32_t start, int32_t end)
{
    if (start < 0 || end <= start || MIDISETLOOP(start, end) != ZX_OK)
        return false;
    State &s = state();
    s.loop = {start, end};
    s.pendingStart = -1;
    s.endAhead = false;
    // Playback that is still before the end is in its first pass; at or past the end, or stopped,
    // no pass is counted.
    s.pass = MIDIISPLAYING() && songPosition < end ? 1 : 0;
    writeLoop();
    refreshPracticeDisplays();
    repaintView();
    return true;
}

void clearLoop()
{
    State &s = state();
    MIDISETLOOP(-1, -1);
    s.loop = {};
    s.pendingStart = -1;
    s.endAhead = false;
    s.pass = 0;
    writeLoop();
    refreshPracticeDisplays();
    repaintView();
}

int countInBars() { return state().countInBars; }

// The player hears nothing of this yet: beforeStart turns bars into clicks, since their number
// depends on the meter at the start position.
void setCountInBars(int bars)
{
    state().countInBars = std::clamp(bars, 0, 2);
    storeSetting(kCountIn, state().countInBars);
    setChecks();
}

bool metronome() { return state().metronome; }

void setMetronome(bool on)
{
    state().metronome = on;
    storeSetting(kMetronome, on);
    applyClicks();
    setChecks();
}

Trainer trainer() { return state().trainer; }

bool setTrainer(const Trainer &t)
{
    auto inSpeed = [](int v) { return v >= ZX_SPEED_MIN && v <= ZX_SPEED_MAX; };
    // All the values are checked before the first is kept, so a refused trainer leaves nothing
    // half changed.
    if (!inSpeed(t.start) || !inSpeed(t.target) || t.step < 1 || t.step > 50)
        return false;
    state().trainer = t;
    storeSetting(kTrainerOn, t.on);
    storeSetting(kTrainerStart, t.start);
    storeSetting(kTrainerStep, t.step);
    storeSetting(kTrainerTarget, t.target);
    applyTrainer();
    // Goes through setSpeed with remember at its default, so the trainer's start also becomes the
    // stored speed.
    if (t.on)
        setSpeed(t.start);
    setChecks();
    refreshPracticeDisplays();
    return true;
}

// ---- Hooks ----

void install()
{
    State &s = state();
    s.speed = storedSetting(kSpeed);
    s.countInBars = storedSetting(kCountIn);
    s.metronome = storedSetting(kMetronome);
    s.trainer.on = storedSetting(kTrainerOn);
    s.trainer.start = storedSetting(kTrainerStart);
    s.trainer.step = storedSetting(kTrainerStep);
    s.trainer.target = storedSetting(kTrainerTarget);
    s.loop.start = storedSetting(kLoopStart);
    s.loop.end = storedSetting(kLoopEnd);
    // The two ends are read separately, so one may be missing or out of range; a pair that makes
    // no loop is dropped whole before the player gets it.
    if (!s.loop.isSet())
        s.loop = {};
    s.pendingStart = -1;
    s.pass = 0;
    // Lets songLoaded keep the loop just read for the first song loaded.
    s.firstSong = true;
    s.drums = false;
    s.clicksAsked = false;
    MIDISETSPEED(static_cast<int16_t>(s.speed));
    MIDISETLOOP(s.loop.start, s.loop.end);
    MIDISETCLICKS(ZX_CLICK_CHANNEL, ZX_CLICK_ACCENT, ZX_CLICK_BEAT, 100);
    applyTrainer();
    applyClicks();

    setChecks();
    installKeys();
    refreshPracticeDisplays();
}

void songLoaded()
{
    State &s = state();
    applyMeters();
    s.drums = loadedTrackCount() > 0 && songHasDrums();
    // Asking for clicks counts for one song only. This and drums must be set before applyClicks
    // and setChecks, which both depend on them.
    s.clicksAsked = false;
    applyClicks();
    setChecks();
    s.pendingStart = -1;
    s.pass = 0;
    // A loop belongs to its song: the one kept in the settings to the first song, if it
    // fits; every other load starts without.
    const bool keep = s.firstSong && s.loop.isSet() && loadedTrackCount() > 0 && s.loop.start < songLength();
    // Cleared after keep is worked out, and even when the load failed, so the stored loop gets one
    // chance only.
    s.firstSong = false;
    if (!keep && s.loop.isSet())
        clearLoop();
    refreshPracticeDisplays();
}

void songChanged(song::Change change)
{
    if (change == song::Change::Load)
        songLoaded();
    else if (change == song::Change::Close || change == song::Change::New)
        clearLoop(); // the ruler's shading, "Loop ..." and "Pass ..." go with the song
}

void beforeStart()
{
    State &s = state();
    const Meter m = meterAt(songPosition);
    // Two bars of 3/4 give 6 clicks; two bars of 6/8, counted as 2 dotted beats each, give 4. A
    // drum song without clicks asked for gets 0.
    const int beats = clicksAllowed() ? s.countInBars * m.beatsPerBar : 0;
    MIDISETCOUNTIN(static_cast<int16_t>(std::min(beats, ZX_MAX_COUNTIN)), static_cast<int16_t>(m.beatsPerBar),
                   m.beatTicks);
    s.pass = s.loop.isSet() && songPosition < s.loop.end ? 1 : 0;
    s.endAhead = false; // a start's positions are no answer to a ] before it
    refreshPracticeDisplays();
}

void onLoopPass(int pass)
{
    state().pass = pass;
    // The notes that sounded at the loop's end were ended by the player, without a
    // notification of their own.
    if (Frame *f = frame())
        f->clearPositionDisplays();
    refreshPracticeDisplays();
}

// Takes over a speed the player reports. It does not go through setSpeed, which would send it back
// to the player and store it as the user's choice.
void onSpeedChanged(int percent)
{
    if (percent < ZX_SPEED_MIN || percent > ZX_SPEED_MAX)
        return;
    state().speed = percent;
    refreshPracticeDisplays();
}

void onCountIn(int click)
{
    // The click number is written straight over the pass text; the flag makes the next onPosition
    // restore the usual text.
    state().countingIn = true;
    if (Cwm_PracticebarDlg *bar = practiceBar())
        bar->m_PassText.setText(QStringLiteral("Count-in %1").arg(click));
}

void onPosition(int32_t position)
{
    State &s = state();
    if (s.endAhead) {
        s.endAhead = false;
        // The player had reached the end before the loop was set: it played on past it.
        if (s.loop.isSet() && position >= s.loop.end && MIDIISPLAYING())
            wrapToLoopStart();
    }
    if (!s.countingIn)
        return;
    s.countingIn = false;
    refreshPracticeDisplays();
}

// A slower speed means more microseconds per quarter note: 500000 at 80 percent gives 625000.
// Adding half the divisor rounds to the nearest, and the product is taken in 64 bits so that it
// cannot overflow.
int32_t scaledTempo(int32_t songTempo)
{
    return static_cast<int32_t>((int64_t{songTempo} * 100 + speed() / 2) / speed());
}

// The inverse of scaledTempo at the same speed: 625000 at 80 percent gives 500000 again. Rounding
// can leave other values slightly off after a round trip.
int32_t unscaledTempo(int32_t tempoInForce)
{
    return static_cast<int32_t>((int64_t{tempoInForce} * speed() + 50) / 100);
}

bool storedWaitChoice(WaitChoice choice) { return storedSetting(waitSetting(choice)); }

void storeWaitChoice(WaitChoice choice, bool on) { storeSetting(waitSetting(choice), on); }

} // namespace qorvina::shell::practice
