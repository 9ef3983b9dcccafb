#include "ListenMode.h"

#include "CommandIds.h"
#include "DisplayNotes.h"
#include "HintService.h"
#include "Judge.h"
#include "LiveListener.h"
#include "MainWnd.h"
#include "Notify.h"
#include "Practice.h"
#include "Shell.h"
#include "SongLoader.h"
#include "TabView.h"

#include <QString>
#include <QTimer>

#include <cstdlib>
#include <memory>
#include <optional>

namespace qorvina::shell::listening {

namespace {

namespace cmd = res::cmd;

struct State {
    std::unique_ptr<listen::LiveListener> listener;
    std::unique_ptr<listen::LiveJudge> judge;
    std::optional<listen::TempoMap> map;
    listen::SongClock clock;
    bool anchored = false;
    QTimer *timer = nullptr;
    std::string lastScore;
    int notesAtStart = -1;
};

State &state()
{
    static State s;
    return s;
}

void repaint()
{
    if (mainWindow && mainWindow->view())
        mainWindow->view()->update();
}

/// A fresh judge for the shown track as it is now.
void newPass()
{
    State &s = state();
    s.map.emplace(listen::storedTempos(), midifile::songReader.division);
    s.judge = std::make_unique<listen::LiveJudge>(listen::shownTrackNotes(*s.map), listen::JudgeSettings{});
    s.notesAtStart = harp::displayNoteCount;
    harp::noteEdges.assign(static_cast<std::size_t>(std::max<int>(0, harp::displayNoteCount)), harp::NoEdge);
}

void showScore()
{
    State &s = state();
    if (!s.judge)
        return;
    const listen::Score score = s.judge->score();
    if (score.total == 0)
        return;
    s.lastScore = score.text();
    hintService().showMessage(QString::fromStdString("Listened: " + s.lastScore));
}

void poll()
{
    State &s = state();
    if (!s.listener || !s.judge)
        return;
    if (s.notesAtStart != harp::displayNoteCount)
        newPass();   // another song or track: judge its notes
    const auto heard = s.listener->take();
    if (!s.anchored)
        return;
    s.judge->hear(heard, s.clock);
    const double now = s.clock.songMs(listen::SteadyClock::now());
    for (std::size_t i : s.judge->judgeUpTo(now)) {
        const listen::NoteJudgement &j = s.judge->judgements()[i];
        if (i < harp::noteEdges.size())
            harp::noteEdges[i] = j.verdict == listen::Verdict::Right   ? harp::RightEdge
                                 : j.verdict == listen::Verdict::Wrong ? harp::WrongEdge
                                                                       : harp::NoEdge;
        if (j.verdict == listen::Verdict::Wrong && i < static_cast<std::size_t>(harp::displayNoteCount))
            hintService().showMessage(QString::fromStdString(
                "You played " + listen::heardOnHarp(j.heardKey) + ", the song wants " +
                listen::heardOnHarp(harp::displayNotes[i].key)));
    }
    repaint();
}

void stopListening()
{
    State &s = state();
    if (s.timer)
        s.timer->stop();
    if (s.listener)
        s.listener->stop();
    s.listener.reset();
    s.anchored = false;
    setCommandChecked(cmd::Listen, false);
}

} // namespace

bool isOn() { return state().listener != nullptr; }

std::string lastScore() { return state().lastScore; }

void toggle()
{
    State &s = state();
    if (s.listener) {
        showScore();
        stopListening();
        harp::noteEdges.clear();
        repaint();
        return;
    }
    const char *wav = std::getenv("QORVINA_LISTEN_WAV");
    if (!wav || !*wav) {
        ui::messageBox("There is no input device to listen to: no microphone is open and "
                       "QORVINA_LISTEN_WAV names no recording.\nListening stays off.",
                       "Listen", ui::MessageIcon::Exclamation, ui::mainWindowId());
        setCommandChecked(cmd::Listen, false);
        return;
    }
    auto listener = std::make_unique<listen::LiveListener>();
    std::string error;
    if (!listener->startWav(wav, error)) {
        ui::messageBox("The recording to listen to cannot be read: " + error + "\nListening stays off.",
                       "Listen", ui::MessageIcon::Exclamation, ui::mainWindowId());
        setCommandChecked(cmd::Listen, false);
        return;
    }
    s.listener = std::move(listener);
    newPass();
    if (!s.timer) {
        s.timer = new QTimer(mainWindow);
        s.timer->setInterval(50);
        QObject::connect(s.timer, &QTimer::timeout, [] { poll(); });
    }
    s.timer->start();
    setCommandChecked(cmd::Listen, true);
}

void onPosition(int32_t tick)
{
    State &s = state();
    if (!s.listener || !s.map)
        return;
    s.clock.anchor = listen::SteadyClock::now();
    s.clock.anchorSongMs = s.map->msAt(tick);
    s.clock.speedPercent = practice::speed();
    s.anchored = true;
}

void onEnd()
{
    State &s = state();
    if (!s.judge)
        return;
    poll();
    s.judge->judgeUpTo(1e12);
    showScore();
}

void onLoopPass()
{
    State &s = state();
    if (!s.judge || !s.map)
        return;
    showScore();
    const practice::Loop loop = practice::loop();
    s.judge->restartAt(loop.isSet() ? s.map->msAt(loop.start) : 0.0);
    std::fill(harp::noteEdges.begin(), harp::noteEdges.end(), harp::NoEdge);
    repaint();
}

} // namespace qorvina::shell::listening
