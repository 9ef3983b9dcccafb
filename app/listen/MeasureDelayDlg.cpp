#include "MeasureDelayDlg.h"

#include "zentrax.h"

#include <chrono>
#include <cmath>

using namespace qorvina;

Cwm_MeasureDelayDlg::Cwm_MeasureDelayDlg(QWidget *owner, listen::LiveListener &listener,
                                         std::function<bool(std::string &)> restart, int outputDevice)
    : CSimModalDlg("MEASUREDELAY", owner), m_listener(listener), m_restart(std::move(restart)), m_device(outputDevice)
{
    m_clickTimer.setInterval(static_cast<int>(listen::kDelayBeatMs));
    m_clickTimer.setTimerType(Qt::PreciseTimer); // even clicks: a player keeps time with them
    connect(&m_clickTimer, &QTimer::timeout, this, [this] { click(); });
}

Cwm_MeasureDelayDlg::~Cwm_MeasureDelayDlg()
{
    m_clickTimer.stop();
    closeOutput();
}

std::optional<int> Cwm_MeasureDelayDlg::delayMs() const
{
    if (!m_result || !m_result->ok())
        return std::nullopt;
    return static_cast<int>(std::lround(m_result->delayMs));
}

bool Cwm_MeasureDelayDlg::onInitDialog()
{
    showInstructions();
    control<ui::CSimButton>(kOkId).enable(false);
    return true;
}

void Cwm_MeasureDelayDlg::showInstructions()
{
    const bool loopBack = control<ui::CSimButton>(kLoopBackId).check() != 0;
    control<ui::CSimStatic>(kInstructionsId)
        .setText(loopBack ? QStringLiteral("Turn the speakers up and keep quiet: the input hears %1 clicks and "
                                           "measures how late they reach it.")
                                .arg(listen::kDelayClicks)
                          : QStringLiteral("Play a short note on the harp with each of the %1 clicks: the input "
                                           "measures how late it hears them.")
                                .arg(listen::kDelayClicks));
}

void Cwm_MeasureDelayDlg::onCommand(int id)
{
    switch (id) {
    case kStartId: start(); break;
    case kLoopBackId: showInstructions(); break;
    case kOkId:
        if (!measuring() && delayMs())
            endDialog(kOkId);
        break;
    case kCancelId: onCancel(); break;
    default: CSimModalDlg::onCommand(id); break;
    }
}

void Cwm_MeasureDelayDlg::onCancel()
{
    m_clickTimer.stop();
    closeOutput();
    endDialog(kCancelId);
}

void Cwm_MeasureDelayDlg::closeOutput()
{
    if (m_out)
        midiOutClose(m_out); // turns off the last click
    m_out = 0;
}

void Cwm_MeasureDelayDlg::start()
{
    if (measuring())
        return;
    auto result = control<ui::CSimStatic>(kResultId);
    if (MIDIISPLAYING()) {
        result.setText(QStringLiteral("Stop the song first: its sound would be taken for the clicks."));
        return;
    }
    if (midiOutOpen(&m_out, m_device, 0, 0, 0) != MMSYSERR_NOERROR) {
        m_out = 0;
        result.setText(QStringLiteral("Cannot Open Midi Device! No clicks, no delay measured."));
        return;
    }
    std::string error;
    if (!m_restart(error)) {
        closeOutput();
        result.setText(QString::fromStdString("The input cannot be heard: " + error));
        return;
    }
    m_origin = listen::SteadyClock::now();
    m_clicksMs.clear();
    m_heard.clear();
    m_result.reset();
    control<ui::CSimButton>(kOkId).enable(false);
    control<ui::CSimButton>(kStartId).enable(false);
    result.setText(QStringLiteral("Listening..."));
    m_clickTimer.start();
}

void Cwm_MeasureDelayDlg::click()
{
    const auto heard = m_listener.take();
    m_heard.insert(m_heard.end(), heard.begin(), heard.end());
    const int done = static_cast<int>(m_clicksMs.size());
    // The count-in's click notes: the first accented.
    const auto key = [](int click) { return static_cast<uint32_t>(click == 0 ? ZX_CLICK_ACCENT : ZX_CLICK_BEAT) << 8; };
    constexpr uint32_t channel = ZX_CLICK_CHANNEL;
    if (done > 0)
        midiOutShortMsg(m_out, (0x80 | channel) | key(done - 1));
    if (done == listen::kDelayClicks) {
        finish(); // a beat after the last click: its answer has been heard
        return;
    }
    m_clicksMs.push_back(std::chrono::duration<double, std::milli>(listen::SteadyClock::now() - m_origin).count());
    midiOutShortMsg(m_out, (0x90 | channel) | key(done) | (100u << 16));
    control<ui::CSimStatic>(kResultId).setText(QStringLiteral("Click %1 of %2").arg(done + 1).arg(listen::kDelayClicks));
}

void Cwm_MeasureDelayDlg::finish()
{
    m_clickTimer.stop();
    closeOutput();
    m_result = listen::measureDelay(m_heard, m_origin, m_clicksMs);
    control<ui::CSimStatic>(kResultId).setText(QString::fromStdString(m_result->text()));
    control<ui::CSimButton>(kStartId).enable(true);
    control<ui::CSimButton>(kOkId).enable(m_result->ok());
}
