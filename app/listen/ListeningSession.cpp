#include "ListeningSession.h"

#include "Frame.h"
#include "HintService.h"
#include "Practice.h"
#include "SongModel.h"
#include "TabView.h"
#include "TransportControls.h"

#include "ListeningInput.h"
#include "SongLoader.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace qorvina::shell {

namespace {


listen::SteadyClock::duration msDuration(double ms)
{
    return std::chrono::duration_cast<listen::SteadyClock::duration>(std::chrono::duration<double, std::milli>(ms));
}

} // namespace

QObject *ListeningWindow::owner() const { return frame() ? static_cast<QObject *>(frame()->widget()) : nullptr; }

void ListeningWindow::repaintView() const
{
    if (Frame *f = frame(); f && f->view())
        f->view()->update();
}

void ListeningWindow::showHint(const std::string &text) const { hintService().showMessage(QString::fromStdString(text)); }

void ListeningWindow::showNoteText(const std::string &text) const { noteDisplay.setText(QString::fromStdString(text)); }

void ListeningWindow::setChecked(int command, bool checked) const { setCommandChecked(command, checked); }

int ListeningWindow::speed() const { return practice::speed(); }

bool ListeningWindow::setSpeed(int percent, bool remember) const { return practice::setSpeed(percent, remember); }

std::optional<int32_t> ListeningWindow::loopStart() const
{
    const practice::Loop loop = practice::loop();
    return loop.isSet() ? std::optional<int32_t>(loop.start) : std::nullopt;
}

int16_t ListeningWindow::shownTrack() const { return song::shownSong().selectedTrack(); }

const ListeningWindow &listeningWindow()
{
    static const ListeningWindow w;
    return w;
}

struct ListeningSession::Timer {
    QPointer<QTimer> timer;
};

ListeningSession &listeningSession()
{
    static ListeningSession s;
    return s;
}

ListeningSession::~ListeningSession()
{
    // At the program's end: a window that outlives the session calls back no more.
    if (timer_ && timer_->timer)
        QObject::disconnect(timer_->timer, nullptr, nullptr, nullptr);
    if (listener_)
        listener_->stop();
}

bool ListeningSession::join(ListeningUser &user, std::string &problem)
{
    if (std::find(users_.begin(), users_.end(), &user) != users_.end())
        return true;
    if (!listener_) {
        settings_ = storedListenSettings();
        std::string wav;
        std::unique_ptr<listen::LiveListener> listener = openListeningInput(settings_, wav, problem);
        if (!listener)
            return false;
        listener_ = std::move(listener);
        wavPath_ = wav;
        // A recording stands in for the microphone: it plays from the song's position once the song plays.
        wavWaitsForPlay_ = !wavPath_.empty();
        anchored_ = false;
        stoppedAt_.reset();
        clock_.stands = false;
        wentOnFrom_.reset();
        open();
    }
    users_.push_back(&user);
    return true;
}

void ListeningSession::leave(ListeningUser &user)
{
    users_.erase(std::remove(users_.begin(), users_.end(), &user), users_.end());
    if (users_.empty())
        close();
}

/// The poll timer and the wake-up of the input just opened.
void ListeningSession::open()
{
    map_.emplace(listen::storedTempos(), midifile::songReader.division);
    wakeOnHeard();
    if (!timer_)
        timer_ = std::make_unique<Timer>();
    if (!timer_->timer) {
        QObject *owner = listeningWindow().owner();
        timer_->timer = new QTimer(owner);
        timer_->timer->setInterval(listen::kLivePollMs);
        QObject::connect(timer_->timer, &QTimer::timeout, [this] { poll(); });
        // The window goes (the program ends, or makes its window again): so does listening.
        QObject::connect(timer_->timer, &QObject::destroyed, [this] { lost({}); });
    }
    timer_->timer->start();
}

void ListeningSession::stopTimer()
{
    if (timer_ && timer_->timer)
        timer_->timer->stop();
}

void ListeningSession::close()
{
    stopTimer();
    if (listener_)
        listener_->stop();
    listener_.reset();
    wavPath_.clear();
    wavWaitsForPlay_ = false;
    anchored_ = false;
    stoppedAt_.reset();
    clock_.stands = false;
    wentOnFrom_.reset();
}

/// The input is gone: every user is told (and is off), then it closes.
void ListeningSession::lost(const std::string &problem)
{
    const std::vector<ListeningUser *> users = users_;
    users_.clear();
    close();
    for (ListeningUser *user : users)
        user->inputLost(problem);
}

/// What the listener hears is taken as soon as it is heard, not at the next tick of the
/// timer: the listener wakes the user-interface thread with a queued poll.
void ListeningSession::wakeOnHeard()
{
    listener_->setOnHeard([this] {
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [this] { poll(); }, Qt::QueuedConnection);
    });
}

void ListeningSession::poll()
{
    if (!listener_)
        return;
    const auto delay = msDuration(settings_.latencyMs);
    std::vector<SongHeard> heard;
    for (const listen::LiveHeard &h : listener_->take()) {
        SongHeard s{h, std::nullopt};
        s.heard.at -= delay; // played the input's delay before it was heard
        // What was played before the song stopped is the song's, also when it is heard after.
        if (anchored_ && (!stoppedAt_ || s.heard.at <= *stoppedAt_))
            s.songMs = clock_.songMs(s.heard.at);
        heard.push_back(s);
    }
    // A user may leave while it hears (its input gone): each is handed what it joined for.
    const std::vector<ListeningUser *> users = users_;
    for (ListeningUser *user : users)
        if (std::find(users_.begin(), users_.end(), user) != users_.end())
            user->hear(heard);
}

double ListeningSession::songMsNow() const { return clock_.songMs(listen::SteadyClock::now()); }

listen::SteadyClock::time_point ListeningSession::playedUpTo() const
{
    return listen::SteadyClock::now() - msDuration(settings_.latencyMs);
}

listen::SteadyClock::time_point ListeningSession::heardAt(double songMs) const
{
    const double ms = (songMs - clock_.anchorSongMs) * 100.0 / std::max(1, clock_.speedPercent);
    return clock_.anchor + msDuration(ms + settings_.latencyMs);
}

void ListeningSession::speedChanged(listen::SteadyClock::time_point now, double songMs, int speedPercent)
{
    clock_.anchor = now;
    clock_.anchorSongMs = songMs;
    clock_.speedPercent = speedPercent;
}

void ListeningSession::wentOnFrom(listen::SteadyClock::time_point begun) { wentOnFrom_ = begun; }

void ListeningSession::beforeStart()
{
    if (!listener_)
        return;
    anchored_ = false; // the clock runs again from the first position of this start
    stoppedAt_.reset();
    clock_.stands = false;
    wentOnFrom_.reset();
    // The song, or its tempo map, may be another now.
    map_.emplace(listen::storedTempos(), midifile::songReader.division);
    if (!wavPath_.empty()) {
        // A new start plays the recording afresh from where the song starts.
        listener_->stop();
        listener_->take();
        wavWaitsForPlay_ = true;
    }
    for (ListeningUser *user : std::vector<ListeningUser *>(users_))
        user->beforeStart();
}

/// The recording's time 0 is the song's start: it plays from the time of the position at tick.
void ListeningSession::startRecording(int32_t tick)
{
    wavWaitsForPlay_ = false;
    std::string error;
    if (!listener_->startWav(wavPath_, error, map_->msAt(tick)))
        listeningWindow().showHint("The recording cannot be played: " + error);
}

void ListeningSession::onPosition(int32_t tick)
{
    if (!listener_)
        return;
    if (!MIDIISPLAYING()) {
        // The song stands (a seek, or the last positions of a song that has ended, handled
        // after its end): what is played from now on is no part of it, while what was played
        // before and is heard only the input's delay later still is. The clock starts again
        // when the song plays.
        if (anchored_ && !stoppedAt_)
            stoppedAt_ = listen::SteadyClock::now();
    } else {
        if (wavWaitsForPlay_)
            startRecording(tick);
        // After a hold the song was timed on from when the held note was heard to begin,
        // which may be before this position came.
        clock_.anchor = clock_.stands && wentOnFrom_ ? *wentOnFrom_ : listen::SteadyClock::now();
        clock_.anchorSongMs = map_->msAt(tick);
        clock_.speedPercent = listeningWindow().speed();
        clock_.stands = false;
        anchored_ = true;
        stoppedAt_.reset();
    }
    for (ListeningUser *user : std::vector<ListeningUser *>(users_))
        user->onPosition(tick);
}

void ListeningSession::onHold(int32_t eventIndex)
{
    bool held = false;
    if (listener_) {
        wentOnFrom_.reset();
        if (anchored_) {
            poll(); // what was heard before the hold, on the running clock
            clock_.stands = true;
        }
        for (ListeningUser *user : std::vector<ListeningUser *>(users_))
            held = user->onHold(eventIndex) || held;
    }
    if (!held)
        MIDIRELEASEWAIT(static_cast<int16_t>(eventIndex)); // nothing listens for it: never hold
}

void ListeningSession::settingsChanged()
{
    if (!listener_)
        return;
    const listen::ListenSettings was = settings_;
    settings_ = storedListenSettings();
    listener_->setGainDb(settings_.gainDb);
    if (wavPath_.empty() && settings_.device != was.device) {
        // Another microphone: hear that one from now on.
        std::string problem;
        std::unique_ptr<listen::LiveListener> listener = openMicrophone(settings_, problem);
        if (!listener) {
            lost(problem);
            return;
        }
        listener_->stop();
        listener_ = std::move(listener);
        wakeOnHeard();
    }
    for (ListeningUser *user : std::vector<ListeningUser *>(users_))
        user->settingsChanged();
}

} // namespace qorvina::shell
