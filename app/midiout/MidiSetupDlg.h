// The MIDI Setup dialog: a drop-down list of the MIDI output devices the system reports, in
// identifier order, with the MIDI mapper last. OK makes the chosen device the one the next
// playback opens and keeps it in the settings file; Cancel changes nothing.
#pragma once

#include "ControlIds.h"
#include "Controls.h"
#include "Dialog.h"
#include "mmsystem.h"

#include <cstdint>

class QWidget;

/// The controls of MIDISETUP, bound by number when the dialog is created. Cancel (10052)
/// ends the dialog here; the program's handlers live in Cwm_MidiSetupDlg.
class Cwm_MidiSetupBaseDlg : public qorvina::ui::CSimModalDlg
{
    Q_OBJECT
public:
    explicit Cwm_MidiSetupBaseDlg(QWidget *owner);

    static constexpr int kDeviceListId = qorvina::res::ctl::midisetup::DeviceList;
    static constexpr int kOkId = qorvina::res::ctl::midisetup::Ok;
    static constexpr int kCancelId = qorvina::res::ctl::midisetup::Cancel;

protected:
    /// Runs once the controls are bound.
    virtual bool onInitMidiSetup() { return true; }
    bool onInitDialog() override;
    void onCommand(int id) override;

    qorvina::ui::CSimComboBox m_DeviceList;
};

class Cwm_MidiSetupDlg : public Cwm_MidiSetupBaseDlg
{
    Q_OBJECT
public:
    explicit Cwm_MidiSetupDlg(QWidget *owner);

protected:
    bool onInitMidiSetup() override;
    void onCommand(int id) override;

private:
    void onOkPressed();
};

namespace qorvina::midiout {

/// The dialog's caption, also that of its refusal while a song plays.
inline constexpr const char *MidiSetupCaption = "MidiSetup";

/// Opens the dialog modally, owned by owner. While a song plays it only says "Please STOP
/// playing first" and returns 0; otherwise it returns the dialog's result (10051 confirmed,
/// 10052 or IDCANCEL cancelled, -1 when it could not be created).
int openMidiSetup(QWidget *owner);

/// The text the list shows for a device: its product name, or a stand-in naming its number
/// when the name cannot be read or is empty, so that every device keeps its place.
QString deviceEntryText(int deviceId, MMRESULT capsResult, const MIDIOUTCAPS &caps);

/// The device services the dialog lists from: the count and the capabilities of a device.
/// A seam for tests that need several devices or one whose name cannot be read.
struct DeviceQuery {
    uint32_t (*numDevs)();
    MMRESULT (*devCaps)(int deviceId, MIDIOUTCAPS *caps, uint32_t size);
};
/// Installs a device query; null members restore the system's. Returns the previous one.
DeviceQuery setDeviceQuery(DeviceQuery query);

/// The chosen device kept in the settings file ([MidiSetup] MidiOutDevice), read as the
/// profile integers always were (the digits the value starts with). The mapper when it is
/// missing, not a number, or a number no device can have (below the mapper or beyond 16
/// bits, where it would wrap to some other device's number).
int storedMidiOutDevice();
/// Keeps id as the chosen device; false when the settings file cannot be written.
bool storeMidiOutDevice(int id);

} // namespace qorvina::midiout
