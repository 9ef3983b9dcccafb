#include "WaitMode.h"

#include "App.h"
#include "Bottomtoolbar2Dlg.h"
#include "CommandIds.h"
#include "HarpModel.h"
#include "HintService.h"
#include "Judge.h"
#include "ListenSettings.h"
#include "ListeningInput.h"
#include "LiveListener.h"
#include "MainWnd.h"
#include "Notify.h"
#include "Practice.h"
#include "CommandRegistry.h"
#include "Displays.h"
#include "HarpLayoutHooks.h"
#include "ShellState.h"
#include "Transport.h"
#include "SongLoader.h"
#include "SongState.h"
#include "TabLayout.h"
#include "TempoFollower.h"
#include "MidiStatus.h"
#include "zentrax.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace qorvina::shell::waiting {

namespace {

namespace cmd = res::cmd;
namespace midi = qorvina::midi;

using practice::WaitChoice;

/// Heard pitches in a row of one key that begin a note for Follow Me: about 21 ms of the
/// detector's hops (5.3 ms at 48 kHz).
constexpr int kOnsetFrames = 4;
/// How often the heard pitches are looked at while the song holds.
constexpr int kPollMs = 20;
/// Pitches in a row that must match the held key (about 21 ms of hops): a stray blip does
/// not let the song go.
constexpr int kMatchesNeeded = 4;
/// How long the pitches heard are kept beyond the time tolerance, so that a note begun
/// before the song came to it is seen from its start.
constexpr auto kKeptBeyondTolerance = std::chrono::milliseconds(500);

struct State {
    std::unique_ptr<listen::LiveListener> listener;
    listen::ListenSettings settings;
    /// The recording of QORVINA_LISTEN_WAV, empty when the microphone is the input.
    std::string wavPath;
    /// The recording waits for the song to play: its time 0 is the song's start.
    bool wavWaitsForPlay = false;
    QPointer<QTimer> timer;
    int32_t heldIndex = -1;            ///< the note event the song holds at; -1 none
    int32_t heldTick = -1;
    std::vector<int> heldKeys;         ///< its key, or the keys of its chord
    listen::SteadyClock::time_point heldAt;
    /// The pitches heard lately, oldest first: a note may begin shortly before its hold.
    std::vector<listen::LiveHeard> recent;
    /// Where the song's timing went on from at the last release: when the note was heard to begin.
    std::optional<listen::SteadyClock::time_point> wentOnFrom;
    /// Wait for Me is chosen (the song holds at every note); Follow Me may hear without it.
    bool waitChosen = false;
    /// Follow Me: the song's speed follows the player, and it holds once they stop.
    bool following = false;
    int speedBefore = 100;   ///< the speed chosen before Follow Me, given back after it
    std::optional<listen::TempoFollower> follower;
    std::optional<listen::TempoMap> map;   ///< the song's, as the follower has it
    listen::SongClock clock; ///< the song's time, for where the player's notes were heard
    bool anchored = false;
    listen::SteadyClock::time_point epoch = listen::SteadyClock::now();
    // The run of one key being heard, to find where the player begins a note.
    int runKey = 0;
    int runFrames = 0;
    listen::SteadyClock::time_point runStart;
};

State &state()
{
    static State s;
    return s;
}

void clearHold()
{
    State &s = state();
    s.heldIndex = -1;
    s.heldTick = -1;
    s.heldKeys.clear();
}

std::string heldText(const std::vector<int> &keys)
{
    std::string text;
    for (int key : keys)
        text += (text.empty() ? "" : " or ") + listen::heardOnHarp(key);
    return text;
}

double msOf(listen::SteadyClock::time_point t)
{
    return std::chrono::duration<double, std::milli>(t - state().epoch).count();
}

/// A follower for the shown track as it is now, from the speed in force.
void newFollower()
{
    State &s = state();
    s.map.emplace(listen::storedTempos(), midifile::songReader.division);
    const int division = midifile::songReader.division > 0 ? midifile::songReader.division : 192;
    s.follower.emplace(listen::shownTrackNotes(*s.map), s.map->msAt(division) - s.map->msAt(0), practice::speed());
}

/// After a hold the song goes on from the held note (at tick) where it was heard to begin: the
/// player's tempo is taken up afresh from there, and the song plays on without holding until
/// the player stops again (unless Wait for Me holds at every note).
void followFrom(listen::SteadyClock::time_point begun, int32_t tick)
{
    State &s = state();
    if (!s.following || !s.follower)
        return;
    s.follower->restart(msOf(begun), s.map->msAt(tick));
    if (!s.waitChosen)
        MIDISETWAIT(0);
}

/// The notes the player was heard to begin (kOnsetFrames pitches of one key in a row), each
/// told to the follower with where the song stood then.
void findOnsets(const std::vector<listen::LiveHeard> &heard)
{
    State &s = state();
    for (const listen::LiveHeard &h : heard) {
        const int key = h.pitch.voiced ? h.pitch.key() : 0;
        if (key != s.runKey) {
            s.runKey = key;
            s.runFrames = 0;
            s.runStart = h.at;
        }
        if (key != 0 && ++s.runFrames == kOnsetFrames && s.anchored)
            s.follower->heard(msOf(s.runStart), s.clock.songMs(s.runStart), key);
    }
}

/// Follow Me's step: the speed moves toward the player's tempo; a player who stopped is
/// waited for at the song's next note.
void follow(const std::vector<listen::LiveHeard> &heard)
{
    State &s = state();
    if (!s.following || !s.follower || !MIDIISPLAYING())
        return;
    findOnsets(heard);
    if (s.heldIndex >= 0 || !s.anchored)
        return;
    const auto now = listen::SteadyClock::now();
    const double songMs = s.clock.songMs(now);
    const int speed = static_cast<int>(std::lround(s.follower->update(msOf(now), songMs)));
    // The player's tempo is shown, not kept: the speed chosen before stays in the settings,
    // also when the window goes while following.
    if (speed != practice::speed() && practice::setSpeed(speed, false)) {
        s.clock.anchor = now;
        s.clock.anchorSongMs = songMs;
        s.clock.speedPercent = speed;
    }
    if (!s.waitChosen && s.follower->playerStopped(msOf(now)))
        MIDISETWAIT(1); // the song holds at its next note until the player goes on
}

/// The song goes on from where the held note was heard to begin: the time it took to be
/// sure of it is not added to the song.
void release(listen::SteadyClock::time_point begun)
{
    State &s = state();
    const std::string text = heldText(s.heldKeys);
    const auto now = listen::SteadyClock::now();
    const auto ago = std::clamp<long long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now - begun).count(), 0, ZX_MAX_HEARD_AGO);
    // Not 0 (-3): the hold is gone already (a seek or stop the window has not heard of yet).
    if (MIDIRELEASEWAITSINCE(static_cast<int16_t>(s.heldIndex), static_cast<int32_t>(ago)) == 0) {
        s.wentOnFrom = now - std::chrono::milliseconds(ago);
        followFrom(*s.wentOnFrom, s.heldTick);
    }
    clearHold();
    s.recent.clear(); // what let this note go on lets no later one go
    hintService().showMessage(QString::fromStdString("Heard " + text));
}

/// The time tolerance of Listen Setup in real time at the practice speed: a note begun that
/// much before the song came to it is in time.
listen::SteadyClock::duration toleranceBefore()
{
    const double ms = state().settings.toleranceMs * 100.0 / std::max(1, practice::speed());
    return std::chrono::duration_cast<listen::SteadyClock::duration>(std::chrono::duration<double, std::milli>(ms));
}

/// Takes what the listener heard (timed when it was played: the input's delay taken off);
/// while the song holds, lets it go on once the held key (any key of a held chord) was
/// heard, within the pitch tolerance, from shortly (the time tolerance) before the hold began.
void poll()
{
    State &s = state();
    if (!s.listener)
        return;
    const auto delay = std::chrono::milliseconds(s.settings.latencyMs);
    std::size_t fresh = 0;
    for (listen::LiveHeard h : s.listener->take()) {
        h.at -= delay; // played the input's delay before it was heard
        s.recent.push_back(h);
        ++fresh;
    }
    const auto keptFrom = listen::SteadyClock::now() - delay - toleranceBefore() - kKeptBeyondTolerance;
    s.recent.erase(s.recent.begin(), std::find_if(s.recent.begin(), s.recent.end(),
                                                  [&](const listen::LiveHeard &h) { return h.at >= keptFrom; }));
    follow(std::vector<listen::LiveHeard>(s.recent.end() - static_cast<long>(std::min(fresh, s.recent.size())),
                                          s.recent.end()));
    if (s.heldIndex < 0)
        return;
    if (!MIDIISPLAYING()) {
        clearHold();
        return;
    }
    if (const auto begun = listen::heldNoteStart(s.recent, s.heldKeys, s.heldAt, toleranceBefore(),
                                                 s.settings.toleranceCents, kMatchesNeeded))
        release(*begun);
}

void stopListening()
{
    State &s = state();
    stopListeningInput(s);
    clearHold();
    s.waitChosen = false;
    s.following = false;
    s.follower.reset();
}

/// Tells the user why there is nothing to listen to: in a box when they asked for it, on
/// the (narrow) hint line in short at start-up; the item (Wait for Me or Follow Me) stays off.
void sayItStaysOff(const std::string &what, bool quiet, const std::string &item, int command)
{
    if (quiet)
        hintService().showMessage(QString::fromStdString(item + " stays off: no input to listen to"));
    else
        ui::messageBox(what + "\n" + item + " stays off.", item, ui::MessageIcon::Exclamation, ui::mainWindowId());
    setCommandChecked(command, false);
}

/// The listening input as Listen opens it (the recording waits for the song to play), for
/// Wait for Me and Follow Me together. False after telling the user why not.
bool openInput(State &s, bool quiet, const std::string &item, int command)
{
    if (s.listener)
        return true;
    s.settings = storedListenSettings();
    std::string problem;
    std::unique_ptr<listen::LiveListener> listener = openListeningInput(s.settings, s.wavPath, problem);
    if (!listener) {
        sayItStaysOff(problem, quiet, item, command);
        return false;
    }
    s.wavWaitsForPlay = !s.wavPath.empty();
    s.listener = std::move(listener);
    clearHold();
    if (!s.timer) {
        s.timer = new QTimer(mainWindow);
        s.timer->setInterval(kPollMs);
        QObject::connect(s.timer, &QTimer::timeout, [] { poll(); });
        // The window goes (the program ends): the input stops with it.
        QObject::connect(s.timer, &QObject::destroyed, [] { stopListening(); });
    }
    s.timer->start();
    return true;
}

bool turnOn(bool quiet)
{
    State &s = state();
    if (!openInput(s, quiet, "Wait for Me", cmd::WaitForMe))
        return false;
    s.waitChosen = true;
    MIDISETWAIT(1);
    setCommandChecked(cmd::WaitForMe, true);
    return true;
}

/// The input stops once neither Wait for Me nor Follow Me hears it.
void stopUnlessHeard()
{
    State &s = state();
    if (!s.waitChosen && !s.following)
        stopListening();
}

void turnOff()
{
    State &s = state();
    s.waitChosen = false;
    MIDISETWAIT(0); // a hold standing now goes on; Follow Me holds again when the player stops
    stopUnlessHeard();
    setCommandChecked(cmd::WaitForMe, false);
}

bool followOn(bool quiet)
{
    State &s = state();
    if (!openInput(s, quiet, "Follow Me", cmd::FollowMe))
        return false;
    s.following = true;
    s.speedBefore = practice::speed();
    newFollower();
    s.anchored = false;
    setCommandChecked(cmd::FollowMe, true);
    return true;
}

void followOff()
{
    State &s = state();
    s.following = false;
    s.follower.reset();
    if (!s.waitChosen)
        MIDISETWAIT(0);
    practice::setSpeed(s.speedBefore); // the speed chosen before, not the player's last
    stopUnlessHeard();
    setCommandChecked(cmd::FollowMe, false);
}

} // namespace

bool isOn() { return state().waitChosen; }

bool isFollowing() { return state().following; }

void toggleFollow()
{
    if (isFollowing()) {
        followOff();
        practice::storeWaitChoice(WaitChoice::FollowMe, false);
        return;
    }
    if (followOn(false))
        practice::storeWaitChoice(WaitChoice::FollowMe, true);
}

std::vector<int> heldKeys() { return state().heldKeys; }

std::optional<listen::SteadyClock::time_point> wentOnFrom() { return state().wentOnFrom; }

void toggle()
{
    if (isOn()) {
        turnOff();
        practice::storeWaitChoice(WaitChoice::WaitForMe, false);
        return;
    }
    if (turnOn(false))
        practice::storeWaitChoice(WaitChoice::WaitForMe, true);
}

void install()
{
    MIDISETWAIT(0);
    if (practice::storedWaitChoice(WaitChoice::WaitForMe))
        turnOn(true);
    if (practice::storedWaitChoice(WaitChoice::FollowMe))
        followOn(true);
}

void settingsChanged()
{
    State &s = state();
    if (!s.listener)
        return;
    const std::string device = s.settings.device; // the input open now stays until turned on again
    s.settings = storedListenSettings();
    s.settings.device = device;
}

void beforeStart()
{
    State &s = state();
    clearHold();
    s.recent.clear();
    s.wentOnFrom.reset();
    s.anchored = false;
    if (s.following) {
        newFollower(); // the song, its track or the speed may be others now
        if (!s.waitChosen)
            MIDISETWAIT(0);
    }
    if (!s.listener || s.wavPath.empty())
        return;
    // A new start plays the recording afresh from where the song starts.
    s.listener->stop();
    s.listener->take();
    s.wavWaitsForPlay = true;
}

void onPosition(int32_t tick)
{
    State &s = state();
    if (!s.listener)
        return;
    if (s.wavWaitsForPlay && MIDIISPLAYING()) {
        // The recording's time 0 is the song's start: it plays from this position's time.
        s.wavWaitsForPlay = false;
        const listen::TempoMap map(listen::storedTempos(), midifile::songReader.division);
        std::string error;
        if (!s.listener->startWav(s.wavPath, error, map.msAt(tick)))
            hintService().showMessage(QString::fromStdString("The recording cannot be played: " + error));
    }
    if (s.heldIndex >= 0 && tick != s.heldTick)
        clearHold(); // the song moved on without a release (a seek): that hold is gone
    if (s.following && s.map && MIDIISPLAYING()) {
        // Where the song is, for where the player's notes fall in it.
        s.clock.anchor = listen::SteadyClock::now();
        s.clock.anchorSongMs = s.map->msAt(tick);
        s.clock.speedPercent = practice::speed();
        s.clock.stands = s.heldIndex >= 0;
        s.anchored = true;
    }
}

void onHold(int32_t eventIndex)
{
    State &s = state();
    const int16_t slot = selectedTrack();
    if (!s.listener) {
        MIDIRELEASEWAIT(static_cast<int16_t>(eventIndex)); // nothing listens: never hold
        return;
    }
    TrackEvent e{};
    MIDIGETTRACKEVENT(slot, static_cast<int16_t>(eventIndex), &e);
    clearHold();
    s.heldIndex = eventIndex;
    s.heldTick = e.time;
    s.heldAt = listen::SteadyClock::now();
    s.wentOnFrom.reset();
    // The notes of a chord start together: any of them heard lets the song go on.
    const int16_t count = MIDIGETTRACKLENGTH(slot);
    for (int16_t i = static_cast<int16_t>(eventIndex); i < count; ++i) {
        TrackEvent n{};
        MIDIGETTRACKEVENT(slot, i, &n);
        if (n.time != e.time)
            break;
        if (n.status == midi::NoteOn && n.data2 > 0)
            s.heldKeys.push_back(n.data1);
    }
    if (s.heldKeys.empty()) {
        // Not a note of the shown track as the window knows it (another song or track since):
        // there is nothing to listen for, so the song is not kept waiting.
        MIDIRELEASEWAIT(static_cast<int16_t>(eventIndex));
        clearHold();
        return;
    }
    hintService().showMessage(QString::fromStdString("Waiting for you to play " + heldText(s.heldKeys)));
    // Where the player looks while playing: the note display, in tab.
    std::string tabs;
    for (int key : s.heldKeys) {
        harp::TabEntry entry;
        tabs += (tabs.empty() ? "" : " or ") +
                (harp::lookupTab(key, entry) == 0 ? std::string(entry.tabText) : harp::noteLabel(key));
    }
    noteDisplay.setText(QString::fromStdString("Play " + tabs));
}

} // namespace qorvina::shell::waiting
