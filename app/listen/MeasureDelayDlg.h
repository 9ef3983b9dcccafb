// Setup > Listen Setup > Measure the Delay: eight clicks on the MIDI output (the count-in's
// click notes), 1.2 s apart after 1.2 s to get ready; the player plays a short note with each
// (or, with Loop-back checked, the input hears the clicks themselves from the speakers).
// What the input heard gives the delay (the median time from a click to the first sound after
// it) and how even it was; OK hands it to Listen Setup. The input is Listen Setup's own
// listener, started afresh for the measurement.
#pragma once

#include "ControlIds.h"
#include "DelayMeasure.h"
#include "Dialog.h"
#include "LiveListener.h"
#include "mmsystem.h"

#include <QTimer>

#include <functional>
#include <optional>
#include <vector>

class Cwm_MeasureDelayDlg : public qorvina::ui::CSimModalDlg
{
    Q_OBJECT
public:
    /// listener hears the input; restart starts it afresh (a recording from its start) and
    /// says why not when it cannot; outputDevice sounds the clicks.
    Cwm_MeasureDelayDlg(QWidget *owner, qorvina::listen::LiveListener &listener,
                        std::function<bool(std::string &)> restart, int outputDevice);
    ~Cwm_MeasureDelayDlg() override;

    static constexpr int kLoopBackId = qorvina::res::ctl::measuredelay::LoopBack;
    static constexpr int kStartId = qorvina::res::ctl::measuredelay::Start;
    static constexpr int kResultId = qorvina::res::ctl::measuredelay::Result;
    static constexpr int kInstructionsId = qorvina::res::ctl::measuredelay::Instructions;
    static constexpr int kOkId = qorvina::res::ctl::measuredelay::Ok;
    static constexpr int kCancelId = qorvina::res::ctl::measuredelay::Cancel;

    /// The delay measured, when the last measurement could be trusted.
    std::optional<int> delayMs() const;
    bool measuring() const { return m_clickTimer.isActive(); }

protected:
    bool onInitDialog() override;
    void onCommand(int id) override;
    void onCancel() override;

private:
    void showInstructions();
    void start();
    void click();
    void finish();
    void closeOutput();

    qorvina::listen::LiveListener &m_listener;
    std::function<bool(std::string &)> m_restart;
    int m_device;
    HMIDIOUT m_out = 0;
    QTimer m_clickTimer;
    qorvina::listen::SteadyClock::time_point m_origin;
    std::vector<double> m_clicksMs;   ///< when each click was sent, from m_origin
    std::vector<qorvina::listen::LiveHeard> m_heard;
    std::optional<qorvina::listen::DelayMeasurement> m_result;
};
