#include "WaitMode.h"

#include "CommandIds.h"
#include "HarpModel.h"
#include "ListeningSession.h"
#include "Practice.h"
#include "SongLoader.h"
#include "TabLayout.h"
#include "TempoFollower.h"

#include <algorithm>
#include <chrono>
#include <cmath>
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
/// Pitches in a row that must match the held key (about 21 ms of hops): a stray blip does
/// not let the song go.
constexpr int kMatchesNeeded = 4;
/// How long the pitches heard are kept beyond the time tolerance, so that a note begun
/// before the song came to it is seen from its start.
constexpr auto kKeptBeyondTolerance = std::chrono::milliseconds(500);

/// Wait for Me and Follow Me as one user of the listening session: it hears while either is on.
class WaitUser final : public ListeningUser {
public:
    void hear(const std::vector<SongHeard> &heard) override;
    void beforeStart() override;
    void onPosition(int32_t tick) override;
    bool onHold(int32_t eventIndex) override;
    void inputLost(const std::string &problem) override;
};

struct State {
    WaitUser user;
    /// Wait for Me or Follow Me hears the session's input.
    bool joined = false;
    int32_t heldIndex = -1;            ///< the note event the song holds at; -1 none
    int32_t heldTick = -1;
    std::vector<int> heldKeys;         ///< its key, or the keys of its chord
    listen::SteadyClock::time_point heldAt;
    /// The pitches heard lately (when they were played), oldest first: a note may begin
    /// shortly before its hold.
    std::vector<listen::LiveHeard> recent;
    /// Wait for Me is chosen (the song holds at every note); Follow Me may hear without it.
    bool waitChosen = false;
    /// Follow Me: the song's speed follows the player, and it holds once they stop.
    bool following = false;
    int speedBefore = 100;   ///< the speed chosen before Follow Me, given back after it
    std::optional<listen::TempoFollower> follower;
    std::optional<listen::TempoMap> map;   ///< the song's, as the follower has it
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

ListeningSession &session() { return listeningSession(); }

const ListeningWindow &window() { return listeningWindow(); }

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
    s.follower.emplace(listen::shownTrackNotes(*s.map), s.map->msAt(division) - s.map->msAt(0), window().speed());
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
void findOnsets(const std::vector<SongHeard> &heard)
{
    State &s = state();
    for (const SongHeard &played : heard) {
        const listen::LiveHeard &h = played.heard;
        const int key = h.pitch.voiced ? h.pitch.key() : 0;
        if (key != s.runKey) {
            s.runKey = key;
            s.runFrames = 0;
            s.runStart = h.at;
        }
        if (key != 0 && ++s.runFrames == kOnsetFrames && session().clockRuns())
            s.follower->heard(msOf(s.runStart), session().clock().songMs(s.runStart), key);
    }
}

/// Follow Me's step: the speed moves toward the player's tempo; a player who stopped is
/// waited for at the song's next note.
void follow(const std::vector<SongHeard> &heard)
{
    State &s = state();
    if (!s.following || !s.follower || !MIDIISPLAYING())
        return;
    findOnsets(heard);
    if (s.heldIndex >= 0 || !session().clockRuns())
        return;
    const auto now = listen::SteadyClock::now();
    const double songMs = session().clock().songMs(now);
    const int speed = static_cast<int>(std::lround(s.follower->update(msOf(now), songMs)));
    // The player's tempo is shown, not kept: the speed chosen before stays in the settings,
    // also when the window goes while following.
    if (speed != window().speed() && window().setSpeed(speed, false))
        session().speedChanged(now, songMs, speed);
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
        const auto wentOn = now - std::chrono::milliseconds(ago);
        session().wentOnFrom(wentOn); // the song's clock runs on from there
        followFrom(wentOn, s.heldTick);
    }
    clearHold();
    s.recent.clear(); // what let this note go on lets no later one go
    window().showHint("Heard " + text);
}

/// The time tolerance of Listen Setup in real time at the practice speed: a note begun that
/// much before the song came to it is in time.
listen::SteadyClock::duration toleranceBefore()
{
    const double ms = session().settings().toleranceMs * 100.0 / std::max(1, window().speed());
    return std::chrono::duration_cast<listen::SteadyClock::duration>(std::chrono::duration<double, std::milli>(ms));
}

/// Takes what the session heard (timed when it was played); while the song holds, lets it go
/// on once the held key (any key of a held chord) was heard, within the pitch tolerance, from
/// shortly (the time tolerance) before the hold began.
void WaitUser::hear(const std::vector<SongHeard> &heard)
{
    State &s = state();
    for (const SongHeard &h : heard)
        s.recent.push_back(h.heard);
    const auto keptFrom = session().playedUpTo() - toleranceBefore() - kKeptBeyondTolerance;
    s.recent.erase(s.recent.begin(), std::find_if(s.recent.begin(), s.recent.end(),
                                                  [&](const listen::LiveHeard &h) { return h.at >= keptFrom; }));
    follow(heard);
    if (s.heldIndex < 0)
        return;
    if (!MIDIISPLAYING()) {
        clearHold();
        return;
    }
    if (const auto begun = listen::heldNoteStart(s.recent, s.heldKeys, s.heldAt, toleranceBefore(),
                                                 session().settings().toleranceCents, kMatchesNeeded))
        release(*begun);
}

void stopListening()
{
    State &s = state();
    if (s.joined)
        session().leave(s.user);
    s.joined = false;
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
        window().showHint(item + " stays off: no input to listen to");
    else
        ui::messageBox(what + "\n" + item + " stays off.", item, ui::MessageIcon::Exclamation, ui::mainWindowId());
    window().setChecked(command, false);
}

/// The session's input (the recording waits for the song to play), for Wait for Me and
/// Follow Me together. False after telling the user why not.
bool openInput(State &s, bool quiet, const std::string &item, int command)
{
    if (s.joined)
        return true;
    std::string problem;
    if (!session().join(s.user, problem)) {
        sayItStaysOff(problem, quiet, item, command);
        return false;
    }
    s.joined = true;
    clearHold();
    return true;
}

bool turnOn(bool quiet)
{
    State &s = state();
    if (!openInput(s, quiet, "Wait for Me", cmd::WaitForMe))
        return false;
    s.waitChosen = true;
    MIDISETWAIT(1);
    window().setChecked(cmd::WaitForMe, true);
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
    window().setChecked(cmd::WaitForMe, false);
}

bool followOn(bool quiet)
{
    State &s = state();
    if (!openInput(s, quiet, "Follow Me", cmd::FollowMe))
        return false;
    s.following = true;
    s.speedBefore = window().speed();
    newFollower();
    window().setChecked(cmd::FollowMe, true);
    return true;
}

void followOff()
{
    State &s = state();
    s.following = false;
    s.follower.reset();
    if (!s.waitChosen)
        MIDISETWAIT(0);
    window().setSpeed(s.speedBefore, true); // the speed chosen before, not the player's last
    stopUnlessHeard();
    window().setChecked(cmd::FollowMe, false);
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

namespace {

void WaitUser::beforeStart()
{
    State &s = state();
    clearHold();
    s.recent.clear();
    if (s.following) {
        newFollower(); // the song, its track or the speed may be others now
        if (!s.waitChosen)
            MIDISETWAIT(0);
    }
}

void WaitUser::onPosition(int32_t tick)
{
    State &s = state();
    if (s.heldIndex >= 0 && tick != s.heldTick)
        clearHold(); // the song moved on without a release (a seek): that hold is gone
}

/// The key(s) of the note event at eventIndex of the shown track: its chord's, when the
/// notes after it start together.
std::vector<int> keysAt(int16_t slot, int32_t eventIndex, int32_t &tick)
{
    TrackEvent e{};
    MIDIGETTRACKEVENT(slot, static_cast<int16_t>(eventIndex), &e);
    tick = e.time;
    std::vector<int> keys;
    const int16_t count = MIDIGETTRACKLENGTH(slot);
    for (int16_t i = static_cast<int16_t>(eventIndex); i < count; ++i) {
        TrackEvent n{};
        MIDIGETTRACKEVENT(slot, i, &n);
        if (n.time != e.time)
            break;
        if (n.status == midi::NoteOn && n.data2 > 0)
            keys.push_back(n.data1);
    }
    return keys;
}

bool WaitUser::onHold(int32_t eventIndex)
{
    State &s = state();
    clearHold();
    s.heldIndex = eventIndex;
    s.heldAt = listen::SteadyClock::now();
    // The notes of a chord start together: any of them heard lets the song go on.
    s.heldKeys = keysAt(window().shownTrack(), eventIndex, s.heldTick);
    if (s.heldKeys.empty()) {
        // Not a note of the shown track as the window knows it (another song or track since):
        // there is nothing to listen for, so the song is not kept waiting.
        clearHold();
        return false;
    }
    window().showHint("Waiting for you to play " + heldText(s.heldKeys));
    // Where the player looks while playing: the note display, in tab.
    std::string tabs;
    for (int key : s.heldKeys) {
        harp::TabEntry entry;
        tabs += (tabs.empty() ? "" : " or ") +
                (harp::lookupTab(key, entry) == 0 ? std::string(entry.tabText) : harp::noteLabel(key));
    }
    window().showNoteText("Play " + tabs);
    return true;
}

/// The input is gone: Wait for Me and Follow Me are off. When the window went, nothing is
/// said; otherwise (another microphone that cannot be opened) the song holds no more, the
/// speed chosen before comes back and each item that was on says why it is off.
void WaitUser::inputLost(const std::string &problem)
{
    State &s = state();
    const bool waited = s.waitChosen, followed = s.following;
    s.joined = false;
    stopListening();
    if (problem.empty())
        return;
    MIDISETWAIT(0);
    if (followed)
        window().setSpeed(s.speedBefore, true);
    if (waited)
        sayItStaysOff(problem, false, "Wait for Me", cmd::WaitForMe);
    if (followed)
        sayItStaysOff(problem, false, "Follow Me", cmd::FollowMe);
}

} // namespace

} // namespace qorvina::shell::waiting
