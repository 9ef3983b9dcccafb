#include "MidiSetupDlg.h"

#include "MidiOut.h"
#include "Notify.h"
#include "Settings.h"
#include "StopFirst.h"

namespace qorvina::midiout {
namespace {

DeviceQuery &deviceQuery()
{
    static DeviceQuery query{midiOutGetNumDevs, midiOutGetDevCaps};
    return query;
}

constexpr settings::WholeSetting kDevice{"MidiSetup", "MidiOutDevice", MIDI_MAPPER, MIDI_MAPPER, INT16_MAX,
                                         settings::WholeText::Leading};

} // namespace

int storedMidiOutDevice() { return settings::programSettings().get(kDevice); }

bool storeMidiOutDevice(int id) { return settings::programSettings().set(kDevice, id); }

DeviceQuery setDeviceQuery(DeviceQuery query)
{
    const DeviceQuery old = deviceQuery();
    deviceQuery() = {query.numDevs ? query.numDevs : midiOutGetNumDevs,
                     query.devCaps ? query.devCaps : midiOutGetDevCaps};
    return old;
}

QString deviceEntryText(int deviceId, MMRESULT capsResult, const MIDIOUTCAPS &caps)
{
    if (capsResult == MMSYSERR_NOERROR) {
        const QString name = QString::fromLocal8Bit(caps.szPname, qstrnlen(caps.szPname, MAXPNAMELEN)).trimmed();
        if (!name.isEmpty())
            return name;
    }
    return QStringLiteral("Midi Device %1 (no name)").arg(deviceId);
}

int openMidiSetup(QWidget *owner)
{
    if (refuseWhilePlaying(MidiSetupCaption))
        return 0;
    Cwm_MidiSetupDlg dlg(owner);
    return dlg.doModal();
}

} // namespace qorvina::midiout

using namespace qorvina;

// ---------------------------------------------------------------- base

Cwm_MidiSetupBaseDlg::Cwm_MidiSetupBaseDlg(QWidget *owner) : CSimModalDlg("MIDISETUP", owner) {}

bool Cwm_MidiSetupBaseDlg::onInitDialog()
{
    m_DeviceList = control<ui::CSimComboBox>(kDeviceListId);
    return onInitMidiSetup();
}

void Cwm_MidiSetupBaseDlg::onCommand(int id)
{
    if (id == kCancelId)
        endDialog(kCancelId);
    else
        CSimModalDlg::onCommand(id);
}

// ---------------------------------------------------------------- the program's handlers

Cwm_MidiSetupDlg::Cwm_MidiSetupDlg(QWidget *owner) : Cwm_MidiSetupBaseDlg(owner) {}

bool Cwm_MidiSetupDlg::onInitMidiSetup()
{
    const midiout::DeviceQuery &query = midiout::deviceQuery();
    theMidiOut.m_nDevices = static_cast<int16_t>(query.numDevs());

    // Entry i is device i, so that the selection index is the device identifier; a device
    // whose name cannot be read still fills its entry.
    m_DeviceList.resetContent();
    for (int id = 0; id < theMidiOut.m_nDevices; ++id) {
        MIDIOUTCAPS caps{};
        const MMRESULT r = query.devCaps(id, &caps, sizeof caps);
        m_DeviceList.addString(midiout::deviceEntryText(id, r, caps));
    }
    m_DeviceList.addString(QStringLiteral("Midi Mapper"));

    // A number beyond the devices (one that has gone since it was chosen) selects nothing,
    // not even the mapper's entry that may stand at that index; OK then chooses the mapper.
    const int16_t chosen = theMidiOut.m_nDeviceId;
    if (chosen == MIDI_MAPPER)
        m_DeviceList.setCurSel(theMidiOut.m_nDevices);
    else if (chosen >= 0 && chosen < theMidiOut.m_nDevices)
        m_DeviceList.setCurSel(chosen);
    else
        m_DeviceList.setCurSel(-1);
    // Focus on the list, as on the first control a user tabs to: the arrow keys choose and
    // Enter confirms.
    if (QWidget *list = m_DeviceList.widget())
        list->setFocus();
    return true;
}

void Cwm_MidiSetupDlg::onCommand(int id)
{
    if (id == kOkId)
        onOkPressed();
    else
        Cwm_MidiSetupBaseDlg::onCommand(id);
}

void Cwm_MidiSetupDlg::onOkPressed()
{
    // No selection reads as -1, the mapper, as does the mapper's own entry, the last one.
    int16_t chosen = static_cast<int16_t>(m_DeviceList.curSel());
    if (chosen == theMidiOut.m_nDevices)
        chosen = MIDI_MAPPER;
    theMidiOut.m_nDeviceId = chosen;

    // The choice holds for this run either way; only keeping it for the next one failed.
    if (!midiout::storeMidiOutDevice(chosen))
        ui::messageBox("Cannot write the settings file " + settings::programSettings().path().string() +
                           "\nThe device is used until Qorvina ends.",
                       midiout::MidiSetupCaption, ui::MessageIcon::Exclamation, ui::mainWindowId());
    endDialog(kOkId);
}
