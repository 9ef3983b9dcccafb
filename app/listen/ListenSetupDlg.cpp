#include "ListenSetupDlg.h"

#include "MeasureDelayDlg.h"
#include "MicInput.h"
#include "MidiOut.h"
#include "Notify.h"
#include "Settings.h"

#include <QLineEdit>

#include <cmath>
#include <cstdlib>

using namespace qorvina;

namespace qorvina::listen {

int openListenSetup(QWidget *owner)
{
    Cwm_ListenSetupDlg dlg(owner);
    return dlg.doModal();
}

} // namespace qorvina::listen

namespace {

QString signedDb(int db) { return QStringLiteral("%1%2 dB").arg(db > 0 ? "+" : "").arg(db); }

} // namespace

Cwm_ListenSetupDlg::Cwm_ListenSetupDlg(QWidget *owner) : CSimModalDlg("LISTENSETUP", owner)
{
    m_meterTimer.setInterval(50);
    connect(&m_meterTimer, &QTimer::timeout, this, [this] { showLevel(); });
}

Cwm_ListenSetupDlg::~Cwm_ListenSetupDlg()
{
    m_meterTimer.stop();
    m_meter.stop();
}

bool Cwm_ListenSetupDlg::onInitDialog()
{
    m_before = listen::readListenSettings();
    if (const char *wav = std::getenv("QORVINA_LISTEN_WAV"); wav && *wav)
        m_wav = wav;
    fillDevices();

    auto gain = control<ui::CSimScrollBar>(kGainBarId);
    gain.setRange(listen::ListenSettings::kMinGainDb, listen::ListenSettings::kMaxGainDb);
    gain.setPos(m_before.gainDb);
    showGain(m_before.gainDb);
    auto meter = control<ui::CSimProgressBar>(kLevelMeterId);
    meter.setRange(kMeterFloorDb, 0);
    meter.setPos(kMeterFloorDb);
    control<ui::CSimEdit>(kTimeToleranceId).setText(QString::number(m_before.toleranceMs));
    control<ui::CSimEdit>(kPitchToleranceId).setText(QString::number(m_before.toleranceCents));
    control<ui::CSimEdit>(kDelayId).setText(QString::number(m_before.latencyMs));

    startMeter();
    showLevel();
    m_meterTimer.start();
    return true;
}

void Cwm_ListenSetupDlg::fillDevices()
{
    auto list = control<ui::CSimComboBox>(kDeviceListId);
    list.resetContent();
    m_deviceIds.clear();
    if (!m_wav.empty()) {
        // The recording stands in for every device: nothing to choose.
        list.addString(QStringLiteral("Recording: %1").arg(QString::fromStdString(m_wav)));
        list.setCurSel(0);
        list.enable(false);
        m_deviceIds.push_back(m_before.device);
        control<ui::CSimStatic>(kStatusId)
            .setText(QStringLiteral("QORVINA_LISTEN_WAV names the input: the recording plays in place of a "
                                    "microphone, from the song's start when the song plays."));
        return;
    }
    const std::vector<listen::InputDevice> devices = listen::inputDevices();
    const std::string fallback = listen::microphoneName("");
    list.addString(fallback.empty() ? QStringLiteral("Default")
                                    : QStringLiteral("Default (%1)").arg(QString::fromStdString(fallback)));
    m_deviceIds.push_back("");
    int chosen = 0;
    for (const listen::InputDevice &d : devices) {
        if (d.id == m_before.device)
            chosen = list.count();
        list.addString(QString::fromStdString(d.description));
        m_deviceIds.push_back(d.id);
    }
    if (!m_before.device.empty() && chosen == 0) {
        // The kept device is not connected now: it stays the choice unless another is made.
        chosen = list.addString(QStringLiteral("%1 (not connected)").arg(QString::fromStdString(m_before.device)));
        m_deviceIds.push_back(m_before.device);
    }
    list.setCurSel(chosen);
    control<ui::CSimStatic>(kStatusId)
        .setText(devices.empty() ? QStringLiteral("No microphone or other input device was found: "
                                                  "Listen has nothing to hear.")
                                 : QString());
}

bool Cwm_ListenSetupDlg::restartMeter(std::string &error)
{
    m_meter.stop();
    m_meter.take();
    m_meter.setGainDb(control<ui::CSimScrollBar>(kGainBarId).pos());
    if (!m_wav.empty())
        return m_meter.startWav(m_wav, error);
    if (m_deviceIds.size() <= 1) {
        error = "no microphone or other input device was found";
        return false;
    }
    const int i = control<ui::CSimComboBox>(kDeviceListId).curSel();
    const std::string id = i >= 0 && i < static_cast<int>(m_deviceIds.size()) ? m_deviceIds[i] : "";
    std::unique_ptr<listen::AudioInput> input = listen::microphoneInput(id, error);
    return input && m_meter.start(std::move(input), error);
}

void Cwm_ListenSetupDlg::startMeter()
{
    std::string error;
    // Without a device there is nothing to hear, and the status says so already.
    if (!restartMeter(error) && (!m_wav.empty() || m_deviceIds.size() > 1))
        control<ui::CSimStatic>(kStatusId).setText(QString::fromStdString("The input cannot be heard: " + error));
}

void Cwm_ListenSetupDlg::measureDelay()
{
    // The measurement takes what the meter's listener hears; the meter rests meanwhile.
    m_meterTimer.stop();
    Cwm_MeasureDelayDlg dlg(this, m_meter, [this](std::string &error) { return restartMeter(error); },
                            theMidiOut.m_nDeviceId);
    if (dlg.doModal() == Cwm_MeasureDelayDlg::kOkId && dlg.delayMs())
        control<ui::CSimEdit>(kDelayId).setText(QString::number(*dlg.delayMs()));
    m_meterTimer.start();
}

void Cwm_ListenSetupDlg::showLevel()
{
    m_meter.take(); // only the level matters here
    const double db = m_meter.running() ? m_meter.levelDb() : -100.0;
    control<ui::CSimProgressBar>(kLevelMeterId).setPos(static_cast<int>(std::lround(std::max(db, double{kMeterFloorDb}))));
    control<ui::CSimStatic>(kLevelTextId)
        .setText(db <= kMeterFloorDb ? QStringLiteral("silence") : QStringLiteral("%1 dB").arg(std::lround(db)));
}

void Cwm_ListenSetupDlg::showGain(int db) { control<ui::CSimStatic>(kGainTextId).setText(signedDb(db)); }

void Cwm_ListenSetupDlg::onHScroll(int id, int code, int pos)
{
    if (id != kGainBarId)
        return;
    auto bar = control<ui::CSimScrollBar>(kGainBarId);
    int next = bar.pos();
    switch (code) {
    case ui::SB_LINELEFT: next -= 1; break;
    case ui::SB_LINERIGHT: next += 1; break;
    case ui::SB_PAGELEFT: next -= 6; break;
    case ui::SB_PAGERIGHT: next += 6; break;
    case ui::SB_THUMBTRACK:
    case ui::SB_THUMBPOSITION: next = pos; break;
    case ui::SB_LEFT: next = bar.rangeMin(); break;
    case ui::SB_RIGHT: next = bar.rangeMax(); break;
    default: return;
    }
    bar.setPos(next);
    showGain(bar.pos());
    m_meter.setGainDb(bar.pos()); // heard on the meter at once
}

void Cwm_ListenSetupDlg::onSelChange(int id)
{
    if (id == kDeviceListId)
        startMeter();
}

std::optional<listen::ListenSettings> Cwm_ListenSetupDlg::settingsFromControls(bool report)
{
    listen::ListenSettings s = m_before;
    const int i = control<ui::CSimComboBox>(kDeviceListId).curSel();
    if (i >= 0 && i < static_cast<int>(m_deviceIds.size()))
        s.device = m_deviceIds[i];
    s.gainDb = control<ui::CSimScrollBar>(kGainBarId).pos();
    struct Field {
        int id, lo, hi;
        const char *what;
        int *into;
    };
    const Field fields[] = {
        {kTimeToleranceId, 0, listen::ListenSettings::kMaxToleranceMs,
         "The time tolerance must be a whole number of milliseconds from 0 to 2000.", &s.toleranceMs},
        {kPitchToleranceId, listen::ListenSettings::kMinToleranceCents, listen::ListenSettings::kMaxToleranceCents,
         "The pitch tolerance must be a whole number of cents from 5 to 50.", &s.toleranceCents},
        {kDelayId, 0, listen::ListenSettings::kMaxLatencyMs,
         "The input delay must be a whole number of milliseconds from 0 to 1000.", &s.latencyMs},
    };
    for (const Field &f : fields) {
        bool ok = false;
        const int v = control<ui::CSimEdit>(f.id).text().trimmed().toInt(&ok);
        if (!ok || v < f.lo || v > f.hi) {
            if (report) {
                ui::messageBox(f.what, listen::ListenSetupCaption, ui::MessageIcon::Exclamation, ui::mainWindowId());
                if (auto *edit = control<ui::CSimEdit>(f.id).edit()) {
                    edit->setFocus();
                    edit->selectAll();
                }
            }
            return std::nullopt;
        }
        *f.into = v;
    }
    return s;
}

void Cwm_ListenSetupDlg::onCommand(int id)
{
    switch (id) {
    case kOkId: onOk(); break;
    case kCancelId: endDialog(kCancelId); break;
    case kMeasureDelayId: measureDelay(); break;
    default: CSimModalDlg::onCommand(id); break;
    }
}

void Cwm_ListenSetupDlg::onOk()
{
    const std::optional<listen::ListenSettings> wanted = settingsFromControls(true);
    if (!wanted)
        return; // the dialog stays for the value to be mended
    if (!listen::writeListenSettings(*wanted)) {
        ui::messageBox("Cannot write the settings file " + settings::programSettings().path().string() +
                           "\nThe listen setup is kept as it was.",
                       listen::ListenSetupCaption, ui::MessageIcon::Exclamation, ui::mainWindowId());
        return;
    }
    endDialog(kOkId);
}
