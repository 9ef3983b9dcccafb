// The one listening input that Practice > Listen and Practice > Wait for Me (with Follow Me)
// hear together. The session opens the input when its first user joins (the recording
// QORVINA_LISTEN_WAV names, or the microphone chosen in Listen Setup, at the stored input
// level) and stops it when its last user leaves, so both modes on at once share one
// microphone. It owns the song's clock: anchored at each position the player reports while
// the song plays, standing while the song holds, and after a hold running on from where the
// held note was heard to begin. The input's delay is taken off what was heard here and
// nowhere else: every user gets each heard pitch once, stamped with when it was played and
// where the song stood then. A recording waits for the song to play (its time 0 is the
// song's start) and plays afresh at each start. The session takes what was heard at every
// tick of its timer and as soon as the listener wakes it.
//
// What the listening modes need of the window (the view to repaint, the hint line, the note
// display, the menu's check marks, the practice speed and loop, the shown track, the stored
// choices) they get through ListeningWindow, which the window installs; the session and the
// modes include none of the window's headers. Everything here runs on the user-interface
// thread.
#pragma once

#include "ListenSettings.h"
#include "LiveListener.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QObject;

namespace qorvina::shell {

/// What the listening modes need of the rest of the program, in one place: the window
/// (through the Frame; nothing while there is none), the hint line and the note display, the
/// practice speed and loop, the shown track.
struct ListeningWindow {
    /// The window the session's timer lives in: listening ends when it goes. Null for none.
    QObject *owner() const;
    void repaintView() const;
    void showHint(const std::string &text) const;
    /// The transport bar's note display (a few characters, where the player looks).
    void showNoteText(const std::string &text) const;
    void setChecked(int command, bool checked) const;
    /// The practice speed in percent, and setting it (remember: kept in the settings).
    int speed() const;
    bool setSpeed(int percent, bool remember) const;
    /// Where the practice loop starts, in ticks, when one is set.
    std::optional<int32_t> loopStart() const;
    /// The player's slot of the shown track.
    int16_t shownTrack() const;
};
const ListeningWindow &listeningWindow();

/// A pitch the input heard: at is when it was played (the input's delay taken off), songMs
/// where the song stood then; nothing when it was played while the song's clock was not
/// running (before the song played, or after it stood).
struct SongHeard {
    listen::LiveHeard heard;
    std::optional<double> songMs;
};

/// One use of the listening input (Listen; Wait for Me and Follow Me).
class ListeningUser {
public:
    virtual ~ListeningUser() = default;
    /// What was heard since the last call, oldest first, possibly nothing: called at every
    /// tick of the session's timer and when the listener wakes it.
    virtual void hear(const std::vector<SongHeard> &heard) = 0;
    /// Play is about to start the player (after the session's clock and recording restart).
    virtual void beforeStart() {}
    /// The player's position, after the session has anchored its clock there.
    virtual void onPosition(int32_t) {}
    /// MPN_WAIT: the song holds at note event eventIndex of the shown track (the clock stands
    /// already). True when this user keeps the song waiting; when none does, it goes on.
    virtual bool onHold(int32_t) { return false; }
    /// Listen Setup kept new settings (the session has them already).
    virtual void settingsChanged() {}
    /// The input is gone (the window went, or another microphone could not be opened): the
    /// user is off. problem says why, to tell the user in the user's own words; empty when
    /// the window went.
    virtual void inputLost(const std::string &problem) = 0;
};

class ListeningSession {
public:
    ListeningSession() = default;
    ~ListeningSession();
    ListeningSession(const ListeningSession &) = delete;
    ListeningSession &operator=(const ListeningSession &) = delete;

    /// Adds user, opening the input when it is the first. False, nothing changed, with
    /// problem saying why, when the input cannot be opened.
    bool join(ListeningUser &user, std::string &problem);
    /// Removes user; the input stops with the last one.
    void leave(ListeningUser &user);
    bool isOpen() const { return listener_ != nullptr; }
    /// The input heard now (for telling that two users share one); null when closed.
    const listen::LiveListener *input() const { return listener_.get(); }
    /// Whether the input is a recording (it hears no speakers).
    bool fromRecording() const { return !wavPath_.empty(); }
    /// The listening settings in force (read when the input opened or Listen Setup kept them).
    const listen::ListenSettings &settings() const { return settings_; }

    /// Takes what the input heard and hands it to every user (the timer's and the wake-up's work).
    void poll();

    // The song's clock.
    /// Whether the song plays on the clock (anchored at a position while playing, and no
    /// position has come since while it stands).
    bool clockRuns() const { return anchored_ && !stoppedAt_; }
    const listen::SongClock &clock() const { return clock_; }
    /// Where the song stands now.
    double songMsNow() const;
    /// What the input has heard by now was played up to this moment (now less the delay).
    listen::SteadyClock::time_point playedUpTo() const;
    /// When the input heard what was played at song time songMs (for its kept audio).
    listen::SteadyClock::time_point heardAt(double songMs) const;
    /// The song's speed changed at now, where it stood at songMs (Follow Me): the clock runs
    /// on from there at the new speed.
    void speedChanged(listen::SteadyClock::time_point now, double songMs, int speedPercent);
    /// A hold ended with the song timed on from when the held note was heard to begin: the
    /// clock runs on from there once the song plays again.
    void wentOnFrom(listen::SteadyClock::time_point begun);

    // The window's notifications, handed on to the users.
    void beforeStart();
    void onPosition(int32_t tick);
    void onHold(int32_t eventIndex);
    void settingsChanged();

private:
    void open();
    void close();
    void stopTimer();
    void lost(const std::string &problem);
    void wakeOnHeard();
    void startRecording(int32_t tick);
    std::vector<ListeningUser *> users_;
    std::unique_ptr<listen::LiveListener> listener_;
    listen::ListenSettings settings_;
    /// The recording of QORVINA_LISTEN_WAV, empty when the microphone is the input.
    std::string wavPath_;
    /// The recording waits for the song to play: its time 0 is the song's start.
    bool wavWaitsForPlay_ = false;
    std::optional<listen::TempoMap> map_;
    listen::SongClock clock_;
    bool anchored_ = false;
    /// When the song was seen to stand since it last played: what was played after is not heard on it.
    std::optional<listen::SteadyClock::time_point> stoppedAt_;
    /// Where the song's timing went on from at the last release of a hold.
    std::optional<listen::SteadyClock::time_point> wentOnFrom_;
    /// The poll timer, a child of the window (a QPointer kept in the source file).
    struct Timer;
    std::unique_ptr<Timer> timer_;
};

/// The program's one session.
ListeningSession &listeningSession();

} // namespace qorvina::shell
