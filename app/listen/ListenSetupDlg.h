// The Listen Setup dialog: the input device (the default one first, then every input the sound
// system lists; the recording when QORVINA_LISTEN_WAV names one), the input level with a live
// meter of what the chosen input hears, the judge's two tolerances and the input's delay
// (typed, or measured by Measure the Delay). OK keeps them in the
// settings file ([Listen]); Cancel keeps the old ones. While the dialog is open a listener of
// its own hears the chosen input so that the meter moves; it stops when the dialog closes.
#pragma once

#include "ControlIds.h"
#include "Controls.h"
#include "Dialog.h"
#include "ListenSettings.h"
#include "LiveListener.h"

#include <QTimer>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QWidget;

class Cwm_ListenSetupDlg : public qorvina::ui::CSimModalDlg
{
    Q_OBJECT
public:
    explicit Cwm_ListenSetupDlg(QWidget *owner);
    ~Cwm_ListenSetupDlg() override;

    static constexpr int kDeviceListId = qorvina::res::ctl::listensetup::DeviceList;
    static constexpr int kStatusId = qorvina::res::ctl::listensetup::Status;
    static constexpr int kGainBarId = qorvina::res::ctl::listensetup::GainBar;
    static constexpr int kGainTextId = qorvina::res::ctl::listensetup::GainText;
    static constexpr int kLevelMeterId = qorvina::res::ctl::listensetup::LevelMeter;
    static constexpr int kLevelTextId = qorvina::res::ctl::listensetup::LevelText;
    static constexpr int kTimeToleranceId = qorvina::res::ctl::listensetup::TimeTolerance;
    static constexpr int kPitchToleranceId = qorvina::res::ctl::listensetup::PitchTolerance;
    static constexpr int kDelayId = qorvina::res::ctl::listensetup::Delay;
    static constexpr int kMeasureDelayId = qorvina::res::ctl::listensetup::MeasureDelay;
    static constexpr int kOkId = qorvina::res::ctl::listensetup::Ok;
    static constexpr int kCancelId = qorvina::res::ctl::listensetup::Cancel;
    /// The meter's scale: -60 dB full scale (empty) to 0 dB (full).
    static constexpr int kMeterFloorDb = -60;

    /// The settings the controls show, or nothing (after a message naming the bad field, with
    /// the focus on it) when a tolerance or the delay is not a whole number in its range.
    std::optional<qorvina::listen::ListenSettings> settingsFromControls(bool report);
    /// Whether the meter's listener hears an input.
    bool metering() const { return m_meter.running(); }

protected:
    bool onInitDialog() override;
    void onCommand(int id) override;
    void onSelChange(int id) override;
    void onHScroll(int id, int code, int pos) override;
    void onCancel() override { endDialog(kCancelId); }

private:
    void fillDevices();
    void startMeter();
    /// Starts the meter's listener afresh on the chosen input; false, with error, when it cannot.
    bool restartMeter(std::string &error);
    void measureDelay();
    void showLevel();
    void showGain(int db);
    void onOk();

    qorvina::listen::ListenSettings m_before;
    /// The device ids behind the list's entries ("" for the default input).
    std::vector<std::string> m_deviceIds;
    std::string m_wav;   ///< the recording of QORVINA_LISTEN_WAV, empty when none
    qorvina::listen::LiveListener m_meter;
    QTimer m_meterTimer;
};

namespace qorvina::listen {

inline constexpr const char *ListenSetupCaption = "Listen Setup";

/// Opens the dialog modally, owned by owner; returns its result (IDOK when settings were
/// kept, IDCANCEL cancelled, -1 when it could not be created).
int openListenSetup(QWidget *owner);

} // namespace qorvina::listen
