#include "Practice.h"

#include "App.h"
#include "AppResources.h"
#include "ControlIds.h"
#include "MainWnd.h"
#include "Shell.h"
#include "SongState.h"
#include "Transport.h"
#include "Settings.h"

#include "Dialog.h"
#include "MidiStatus.h"
#include "Notify.h"
#include "SongLoader.h"
#include "TabView.h"
#include "zentrax.h"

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
constexpr settings::WholeSetting kLoopStart{kSection, "LoopStart", -1, 0, INT32_MAX - 1, kLeading};
constexpr settings::WholeSetting kLoopEnd{kSection, "LoopEnd", -1, 1, INT32_MAX, kLeading};
constexpr settings::BoolSetting kWaitForMe{kSection, "WaitForMe", false, kLeading};
constexpr settings::BoolSetting kFollowMe{kSection, "FollowMe", false, kLeading};
constexpr int kSpeedStep = 5;
constexpr int kSpeedPage = 25;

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

State &state()
{
    static State s;
    return s;
}

Cwm_PracticebarDlg *&barInstance()
{
    static Cwm_PracticebarDlg *bar = nullptr;
    return bar;
}

const settings::BoolSetting &waitSetting(WaitChoice choice)
{
    return choice == WaitChoice::FollowMe ? kFollowMe : kWaitForMe;
}

void writeLoop()
{
    storeSetting(kLoopStart, state().loop.start);
    storeSetting(kLoopEnd, state().loop.end);
}

bool clicksAllowed() { return !state().drums || state().clicksAsked; }

} // namespace

bool clicksMaySound() { return clicksAllowed() && (state().countInBars > 0 || state().metronome); }

namespace {

void applyClicks() { MIDISETMETRONOME(clicksAllowed() && state().metronome ? 1 : 0); }

void applyTrainer()
{
    const Trainer &t = state().trainer;
    MIDISETSPEEDSTEP(static_cast<int16_t>(t.on ? t.step : 0), static_cast<int16_t>(t.target));
}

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
    if (mainWindow && mainWindow->view())
        mainWindow->view()->update();
}

/// "3.2": the bar and beat (both from 1) of a tick.
QString barBeat(int32_t tick) { return QString::fromStdString(harp::barBeatText(songMeters(), tick)); }

void setChecks()
{
    const State &s = state();
    setCommandChecked(cmd::CountInOff, s.countInBars == 0);
    setCommandChecked(cmd::CountInOneBar, s.countInBars == 1);
    setCommandChecked(cmd::CountInTwoBars, s.countInBars == 2);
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
    s.endAhead = false;
    if (!mainWindow)
        return;
    mainWindow->seekTo(s.loop.start);
    s.pass = MIDIISPLAYING() ? 1 : 0;
    refreshPracticeDisplays();
}

int32_t clampToSong(int64_t tick)
{
    const int32_t length = songLength();
    if (tick >= length)
        tick = int64_t{length} - 1;
    return tick < 0 ? 0 : static_cast<int32_t>(tick);
}

} // namespace

void seekBy(int direction, bool bar)
{
    if (loadedTrackCount() == 0 || songDivision() <= 0 || !mainWindow)
        return;
    mainWindow->seekTo(stepFrom(songPosition, direction, bar));
}

void setLoopStartHere(bool fine)
{
    if (loadedTrackCount() == 0)
        return ui::beep();
    State &s = state();
    const int32_t a = snap(songPosition, fine);
    if (s.loop.isSet()) {
        if (!setLoop(a, s.loop.end))
            ui::beep();
        return;
    }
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
    const int next = std::clamp(speed() + delta, ZX_SPEED_MIN, ZX_SPEED_MAX);
    if (next == speed())
        return ui::beep();
    setSpeed(next);
}

// ---- Speed Up Each Pass ----

namespace {

class Cwm_SpeedtrainerDlg : public ui::CSimModalDlg
{
public:
    static constexpr int On = res::ctl::speedtrainer::On, Start = res::ctl::speedtrainer::Start;
    static constexpr int Step = res::ctl::speedtrainer::Step, Target = res::ctl::speedtrainer::Target;
    explicit Cwm_SpeedtrainerDlg(QWidget *owner) : ui::CSimModalDlg("SPEEDTRAINER", owner) {}

protected:
    bool onInitDialog() override
    {
        const Trainer t = trainer();
        control<ui::CSimCheckBox>(On).setCheck(t.on ? 1 : 0);
        control<ui::CSimEdit>(Start).setText(QString::number(t.start));
        control<ui::CSimEdit>(Step).setText(QString::number(t.step));
        control<ui::CSimEdit>(Target).setText(QString::number(t.target));
        return true;
    }
    void onOK() override
    {
        bool okStart = false, okStep = false, okTarget = false;
        Trainer t;
        t.on = control<ui::CSimCheckBox>(On).check() == 1;
        t.start = control<ui::CSimEdit>(Start).text().trimmed().toInt(&okStart);
        t.step = control<ui::CSimEdit>(Step).text().trimmed().toInt(&okStep);
        t.target = control<ui::CSimEdit>(Target).text().trimmed().toInt(&okTarget);
        if (!okStart || !okStep || !okTarget || !setTrainer(t)) {
            ui::messageBox("The speeds must lie between 25 and 200 %, the step between 1 and 50 %.\n"
                           "The speed trainer is as it was.",
                           "Speed Up Each Pass", ui::MessageIcon::Exclamation, 0);
            return; // the dialog stays open with the values typed
        }
        endDialog(ui::IDOK);
    }
};

} // namespace

void openSpeedTrainer(QWidget *window)
{
    Cwm_SpeedtrainerDlg dlg(window);
    dlg.doModal();
}

void chooseCountIn(int bars)
{
    if (bars > 0)
        chooseClicks();
    setCountInBars(bars);
}

void chooseMetronome()
{
    const bool heard = metronome() && clicksAllowed();
    const bool wasOn = metronome();
    chooseClicks();
    setMetronome(wasOn && !heard ? true : !wasOn);
}

namespace {

bool isWindowKey(int key, Qt::KeyboardModifiers modifiers);

/// The keys of the main window, before any control of it sees them, except for the
/// controls that are typed into (lists, edit fields, an editable drop-down list). A closed
/// drop-down list keeps only the keys that are not the window's (Up and Down step it,
/// letters search it). The menu items that show a key take none themselves: the shortcut
/// that Qt would look for first is held back, so that a key reaches exactly one command.
class KeyFilter : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const bool press = event->type() == QEvent::KeyPress;
        if ((!press && event->type() != QEvent::ShortcutOverride) || !mainWindow)
            return false;
        auto *w = qobject_cast<QWidget *>(watched);
        auto *key = static_cast<QKeyEvent *>(event);
        if (!w || !isWindowKey(key->key(), key->modifiers()))
            return false;
        if (qobject_cast<QMenu *>(w)) {
            // An open menu moves and chooses with its keys (Space chooses the item under the
            // highlight) instead of running an item of it that shows the key.
            if (!press && movesInMenu(key->key()))
                key->accept();
            return false;
        }
        if (w->window() != mainWindow || typedInto(w))
            return false; // it has the key first; one it leaves comes back through its parent
        if (auto *bar = qobject_cast<QMenuBar *>(w)) {
            if (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right)
                return false; // with the keyboard in it they move between its menus
            if (press)
                leaveMenuBar(bar);
        }
        if (!press) {
            key->accept(); // no shortcut: the key press comes here
            return true;
        }
        return handleKey(key->key(), key->modifiers(), mainWindow);
    }

private:
    static bool typedInto(const QWidget *w)
    {
        if (const auto *combo = qobject_cast<const QComboBox *>(w))
            return combo->isEditable();
        return qobject_cast<const QAbstractItemView *>(w) || qobject_cast<const QLineEdit *>(w) ||
               qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QTextEdit *>(w) ||
               qobject_cast<const QPlainTextEdit *>(w);
    }
    static bool movesInMenu(int key)
    {
        switch (key) {
        case Qt::Key_Space: case Qt::Key_Home: case Qt::Key_End: case Qt::Key_PageUp:
        case Qt::Key_PageDown: case Qt::Key_Left: case Qt::Key_Right: return true;
        default: return false;
        }
    }
    // The menu bar holds the keyboard after Alt or a menu closed with Escape, until another
    // Escape; a key of the window ends that, as Escape would, and the focus goes back.
    static void leaveMenuBar(QMenuBar *bar)
    {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(bar, &escape);
    }
};

void showShortcutsInMenus()
{
    if (!mainWindow)
        return;
    for (const Shortcut &s : shortcuts()) {
        QAction *a = mainWindow->commandAction(s.command);
        if (!a)
            continue;
        // Shown in the item only: the keys themselves go through handleKey, so that a
        // list or a drop-down list with the focus keeps its own keys.
        a->setShortcutContext(Qt::WidgetShortcut);
        a->setShortcut(QKeySequence(QString::fromLatin1(s.keys)));
    }
}

} // namespace

// ---- The API ----

int speed() { return state().speed; }

bool setSpeed(int percent, bool remember)
{
    if (percent < ZX_SPEED_MIN || percent > ZX_SPEED_MAX)
        return false;
    if (MIDISETSPEED(static_cast<int16_t>(percent)) != ZX_OK)
        return false;
    state().speed = percent;
    if (remember)
        storeSetting(kSpeed, percent);
    refreshPracticeDisplays();
    refreshTempoDisplays();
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
    if (!inSpeed(t.start) || !inSpeed(t.target) || t.step < 1 || t.step > 50)
        return false;
    state().trainer = t;
    storeSetting(kTrainerOn, t.on);
    storeSetting(kTrainerStart, t.start);
    storeSetting(kTrainerStep, t.step);
    storeSetting(kTrainerTarget, t.target);
    applyTrainer();
    if (t.on)
        setSpeed(t.start);
    setChecks();
    refreshPracticeDisplays();
    return true;
}

// ---- Beats and bars ----

std::vector<Meter> songMeters()
{
    const int32_t d = std::max<int32_t>(1, songDivision());
    std::vector<Meter> out;
    for (const midifile::TimeSignature &ts : midifile::songTimeSignatures) {
        Meter m;
        m.tick = ts.tick;
        const int64_t noteTicks = int64_t{d} * 4 >> ts.denominatorPower; // the signature's note value
        // Compound time (6/8, 9/8, 12/8 ...) is counted in dotted beats of three notes.
        const bool compound = ts.numerator > 3 && ts.numerator % 3 == 0 && ts.denominatorPower >= 3;
        m.beatsPerBar = compound ? ts.numerator / 3 : ts.numerator;
        m.beatTicks = static_cast<int32_t>(std::max<int64_t>(1, compound ? noteTicks * 3 : noteTicks));
        if (out.empty() && m.tick > 0)
            out.push_back({0, 4, d});
        out.push_back(m);
    }
    if (out.empty())
        out.push_back({0, 4, d});
    return out;
}

Meter meterAt(int32_t tick)
{
    const std::vector<Meter> meters = songMeters();
    Meter m = meters.front();
    for (const Meter &x : meters)
        if (x.tick <= tick)
            m = x;
    return m;
}

int32_t snap(int32_t tick, bool fine)
{
    if (fine) {
        const int32_t step = std::max(1, songDivision() / 4);
        return static_cast<int32_t>((int64_t{tick} + step / 2) / step * step);
    }
    const std::vector<Meter> meters = songMeters();
    size_t i = 0;
    while (i + 1 < meters.size() && meters[i + 1].tick <= tick)
        ++i;
    const Meter &m = meters[i];
    int64_t t = m.tick + (int64_t{tick} - m.tick + m.beatTicks / 2) / m.beatTicks * m.beatTicks;
    if (i + 1 < meters.size() && t > meters[i + 1].tick)
        t = meters[i + 1].tick;
    return static_cast<int32_t>(std::clamp<int64_t>(t, 0, INT32_MAX));
}

int32_t stepFrom(int32_t tick, int direction, bool bar)
{
    const std::vector<Meter> meters = songMeters();
    size_t i = 0;
    while (i + 1 < meters.size() && meters[i + 1].tick <= tick)
        ++i;
    auto unitOf = [bar](const Meter &m) { return bar ? int64_t{m.beatsPerBar} * m.beatTicks : int64_t{m.beatTicks}; };
    const Meter &m = meters[i];
    const int64_t unit = unitOf(m);
    const int64_t rel = int64_t{tick} - m.tick;
    int64_t target;
    if (direction > 0) {
        target = m.tick + (rel / unit + 1) * unit;
        if (i + 1 < meters.size() && target > meters[i + 1].tick)
            target = meters[i + 1].tick;
    } else if (rel % unit != 0) {
        target = m.tick + rel / unit * unit;
    } else if (rel > 0) {
        target = int64_t{tick} - unit;
    } else if (i > 0) {
        // From the first beat of a time signature back into the one before.
        const Meter &p = meters[i - 1];
        const int64_t u = unitOf(p);
        target = p.tick + (int64_t{tick} - 1 - p.tick) / u * u;
    } else {
        target = 0;
    }
    return clampToSong(target);
}

bool songHasDrums()
{
    for (int16_t slot = 0; slot < ZX_TRACK_SLOTS; ++slot) {
        const int16_t n = MIDIGETTRACKLENGTH(slot);
        for (int16_t i = 0; i < n; ++i) {
            TrackEvent e{};
            MIDIGETTRACKEVENT(slot, i, &e);
            if (e.status == midi::NoteOn && e.channel == ZX_CLICK_CHANNEL && e.data2 > 0)
                return true;
        }
    }
    return false;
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
    if (!s.loop.isSet())
        s.loop = {};
    s.pendingStart = -1;
    s.pass = 0;
    s.firstSong = true;
    s.drums = false;
    s.clicksAsked = false;
    MIDISETSPEED(static_cast<int16_t>(s.speed));
    MIDISETLOOP(s.loop.start, s.loop.end);
    MIDISETCLICKS(ZX_CLICK_CHANNEL, ZX_CLICK_ACCENT, ZX_CLICK_BEAT, 100);
    applyTrainer();
    applyClicks();

    setChecks();
    showShortcutsInMenus();

    static KeyFilter *filter = nullptr;
    if (!filter) {
        filter = new KeyFilter;
        qApp->installEventFilter(filter);
    }
    refreshPracticeDisplays();
}

void songLoaded()
{
    State &s = state();
    applyMeters();
    s.drums = loadedTrackCount() > 0 && songHasDrums();
    s.clicksAsked = false;
    applyClicks();
    setChecks();
    s.pendingStart = -1;
    s.pass = 0;
    // A loop belongs to its song: the one kept in the settings to the first song, if it
    // fits; every other load starts without.
    const bool keep = s.firstSong && s.loop.isSet() && loadedTrackCount() > 0 && s.loop.start < songLength();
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
    clearPositionDisplays();
    refreshPracticeDisplays();
}

void onSpeedChanged(int percent)
{
    if (percent < ZX_SPEED_MIN || percent > ZX_SPEED_MAX)
        return;
    state().speed = percent;
    refreshPracticeDisplays();
}

void onCountIn(int click)
{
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

int32_t scaledTempo(int32_t songTempo)
{
    return static_cast<int32_t>((int64_t{songTempo} * 100 + speed() / 2) / speed());
}

int32_t unscaledTempo(int32_t tempoInForce)
{
    return static_cast<int32_t>((int64_t{tempoInForce} * speed() + 50) / 100);
}

namespace {

// The command a key of the window sends with these modifiers (keypad aside), or 0.
int keyCommand(int key, Qt::KeyboardModifiers mods)
{
    const bool plain = mods == Qt::NoModifier;
    const bool ctrl = mods == Qt::ControlModifier;
    // Keys that send one command alone and maybe another with Ctrl.
    struct KeyRow {
        int key, plain, ctrl;
    };
    static constexpr KeyRow rows[] = {
        {Qt::Key_Home, cmd::Rewind, 0},
        {Qt::Key_Left, cmd::BarBack, cmd::BeatBack},
        {Qt::Key_Right, cmd::BarForward, cmd::BeatForward},
        {Qt::Key_PageUp, cmd::PrevSong, 0},
        {Qt::Key_PageDown, cmd::NextSong, 0},
        {Qt::Key_BracketLeft, cmd::SetLoopStart, 0},
        {Qt::Key_BracketRight, cmd::SetLoopEnd, 0},
        {Qt::Key_Backslash, cmd::ClearLoop, 0},
        {Qt::Key_O, 0, cmd::FileOpen},
    };
    for (const KeyRow &row : rows)
        if (row.key == key)
            return plain ? row.plain : ctrl ? row.ctrl : 0;
    // The speed keys take Shift on layouts that need it for + (Ctrl with them zooms the view).
    const bool speedKey = !(mods & (Qt::ControlModifier | Qt::AltModifier));
    switch (key) {
    // A Play that waits for the built-in synthesizer's sound counts as playing: Space takes it back.
    case Qt::Key_Space: return plain ? (MIDIISPLAYING() || waitingToPlay() ? cmd::Stop : cmd::Play) : 0;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return speedKey ? cmd::SpeedDown : 0;
    case Qt::Key_Plus:
    case Qt::Key_Equal: return speedKey ? cmd::SpeedUp : 0;
    default: return 0;
    }
}

bool isWindowKey(int key, Qt::KeyboardModifiers modifiers)
{
    return key == Qt::Key_BraceLeft || key == Qt::Key_BraceRight ||
           keyCommand(key, modifiers & ~Qt::KeypadModifier) != 0;
}

} // namespace

bool handleKey(int key, Qt::KeyboardModifiers modifiers, QWidget *window)
{
    switch (key) {
    case Qt::Key_BraceLeft: // Shift+[ on most layouts: to the sixteenth
        setLoopStartHere(true);
        return true;
    case Qt::Key_BraceRight:
        setLoopEndHere(true);
        return true;
    default: break;
    }
    const int id = keyCommand(key, modifiers & ~Qt::KeypadModifier);
    if (id == 0)
        return false;
    runCommand(id, window);
    return true;
}

const std::vector<Shortcut> &shortcuts()
{
    static const std::vector<Shortcut> table = {
        {cmd::Play, "Space", "Play or stop"}, // one item owns a key: Stop shows none
        {cmd::Rewind, "Home", "Rewind"},
        {cmd::BarBack, "Left", "Back one bar"},
        {cmd::BarForward, "Right", "Forward one bar"},
        {cmd::BeatBack, "Ctrl+Left", "Back one beat"},
        {cmd::BeatForward, "Ctrl+Right", "Forward one beat"},
        {cmd::PrevSong, "PgUp", "Previous song"},
        {cmd::NextSong, "PgDown", "Next song"},
        {cmd::SetLoopStart, "[", "Loop start at the nearest beat (Shift: sixteenth)"},
        {cmd::SetLoopEnd, "]", "Loop end at the nearest beat (Shift: sixteenth)"},
        {cmd::ClearLoop, "\\", "Clear the loop"},
        {cmd::SpeedDown, "-", "Slower by 5 %"},
        {cmd::SpeedUp, "+", "Faster by 5 %"},
        {cmd::FileOpen, "Ctrl+O", "Open MIDI files"},
    };
    return table;
}

// ---- The practice bar ----

Cwm_PracticebarDlg::Cwm_PracticebarDlg(QWidget *parent) : ui::CSimToolbar("PRACTICEBAR", parent) {}

Cwm_PracticebarDlg *Cwm_PracticebarDlg::create(QMainWindow *frame)
{
    auto *bar = new Cwm_PracticebarDlg;
    frame->addToolBarBreak(Qt::BottomToolBarArea);
    if (!bar->createBar(frame, Qt::BottomToolBarArea)) {
        delete bar;
        return nullptr;
    }
    barInstance() = bar;
    QObject::connect(bar, &QObject::destroyed, [bar] {
        if (barInstance() == bar)
            barInstance() = nullptr;
    });
    refreshPracticeDisplays();
    return bar;
}

bool Cwm_PracticebarDlg::onInitDialog()
{
    setBackground(QColor(192, 192, 192));
    m_SpeedText = control<ui::CSimStatic>(res::ctl::practicebar::SpeedText);
    m_SpeedBar = control<ui::CSimScrollBar>(res::ctl::practicebar::SpeedBar);
    m_PassText = control<ui::CSimStatic>(res::ctl::practicebar::PassText);
    m_LoopText = control<ui::CSimStatic>(res::ctl::practicebar::LoopText);
    m_SpeedBar.setRange(ZX_SPEED_MIN, ZX_SPEED_MAX);
    m_SpeedBar.setPos(speed());
    return true;
}

void Cwm_PracticebarDlg::onHScroll(int id, int code, int pos)
{
    if (id != res::ctl::practicebar::SpeedBar)
        return;
    const int next = speedAfterScroll(speed(), code, pos);
    if (next != speed())
        setSpeed(next);
    else
        refreshPracticeDisplays(); // the thumb goes back onto a step of 5
}

Cwm_PracticebarDlg *practiceBar() { return barInstance(); }

void refreshPracticeDisplays()
{
    Cwm_PracticebarDlg *bar = practiceBar();
    if (!bar)
        return;
    const State &s = state();
    bar->m_SpeedText.setText(QStringLiteral("Speed %1 %").arg(s.speed));
    if (bar->m_SpeedBar.pos() != s.speed)
        bar->m_SpeedBar.setPos(s.speed);
    bar->m_PassText.setText(s.pass > 0 && s.loop.isSet() ? QStringLiteral("Pass %1").arg(s.pass) : QString());
    if (s.loop.isSet())
        bar->m_LoopText.setText(QStringLiteral("Loop %1 - %2").arg(barBeat(s.loop.start), barBeat(s.loop.end)));
    else if (s.pendingStart >= 0)
        bar->m_LoopText.setText(QStringLiteral("Loop %1 -").arg(barBeat(s.pendingStart)));
    else
        bar->m_LoopText.setText(QString());
}

int speedAfterScroll(int percent, int code, int pos)
{
    int next = percent;
    switch (code) {
    case ui::SB_LINELEFT: next -= kSpeedStep; break;
    case ui::SB_LINERIGHT: next += kSpeedStep; break;
    case ui::SB_PAGELEFT: next -= kSpeedPage; break;
    case ui::SB_PAGERIGHT: next += kSpeedPage; break;
    case ui::SB_THUMBTRACK:
    case ui::SB_THUMBPOSITION: next = (pos + kSpeedStep / 2) / kSpeedStep * kSpeedStep; break;
    default: break;
    }
    return std::clamp(next, ZX_SPEED_MIN, ZX_SPEED_MAX);
}

bool storedWaitChoice(WaitChoice choice) { return storedSetting(waitSetting(choice)); }

void storeWaitChoice(WaitChoice choice, bool on) { storeSetting(waitSetting(choice), on); }

} // namespace qorvina::shell::practice
