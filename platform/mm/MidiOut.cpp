// The MIDI output operations: the device list, open handles, and the record of the
// notes sounding on each handle so that closing it leaves none hanging.
#include "DeviceNames.h"
#include "MidiStatus.h"
#include "Devices.h"
#include "ManualClock.h"
#include "DeviceServices.h"
#include "SynthSetup.h"
#include "mmsystem.h"

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <mutex>

namespace qorvina::mm {
namespace {

/// The pedals a song can leave down: sustain, sostenuto and soft. Sustain and sostenuto
/// hold released notes; soft only colours them, but is lifted all the same.
constexpr uint32_t kPedals[] = {midi::SustainPedal, midi::SostenutoPedal, midi::SoftPedal};

/// Which notes are sounding on one open device, and which pedals are down.
class NoteTracker {
public:
    void note(uint32_t message)
    {
        const int status = midi::kindOf(message), ch = midi::channelOf(message);
        const int key = (message >> 8) & 0x7F, velocity = (message >> 16) & 0x7F;
        if (status == midi::NoteOn && velocity > 0) {
            if (count_[ch][key] < 255)
                ++count_[ch][key];
        } else if (status == midi::NoteOff || status == midi::NoteOn) {
            if (count_[ch][key] > 0)
                --count_[ch][key];
        } else if (status == midi::Controller && (key == midi::AllNotesOff || key == midi::AllSoundOff)) {
            std::memset(count_[ch], 0, sizeof count_[ch]);
        } else if (status == midi::Controller) {
            for (std::size_t p = 0; p < std::size(kPedals); ++p)
                if (static_cast<uint32_t>(key) == kPedals[p])
                    pedalDown_[ch][p] = velocity >= 64;
        }
    }

    /// The messages that release every sounding note (one note-off per note-on), and
    /// lift every pedal that is down.
    std::vector<uint32_t> releases() const
    {
        std::vector<uint32_t> out;
        for (uint32_t ch = 0; ch < 16; ++ch) {
            for (uint32_t key = 0; key < 128; ++key)
                for (int n = 0; n < count_[ch][key]; ++n)
                    out.push_back(midi::NoteOff | ch | (key << 8));
            for (std::size_t p = 0; p < std::size(kPedals); ++p)
                if (pedalDown_[ch][p])
                    out.push_back(midi::Controller | ch | (kPedals[p] << 8));
        }
        return out;
    }

    void clear() { *this = NoteTracker(); }

private:
    uint8_t count_[16][128] = {};
    bool pedalDown_[16][std::size(kPedals)] = {};
};

/// What a reset sends: the tracked note-offs, then on every channel the pedals lifted
/// (a note a pedal holds outlives its note-off and an All Notes Off alike), All Sound Off
/// (120) and All Notes Off (123).
std::vector<uint32_t> resetMessages(const NoteTracker &notes)
{
    std::vector<uint32_t> out = notes.releases();
    for (uint32_t ch = 0; ch < 16; ++ch) {
        for (uint32_t pedal : kPedals)
            out.push_back(midi::Controller | ch | (pedal << 8));
        out.push_back(midi::Controller | ch | (uint32_t{midi::AllSoundOff} << 8));
        out.push_back(midi::Controller | ch | (uint32_t{midi::AllNotesOff} << 8));
    }
    return out;
}

struct Open {
    std::shared_ptr<Device> device;
    std::unique_ptr<Port> port;
    NoteTracker notes;
};

class DeviceTable {
public:
    static DeviceTable &instance()
    {
        static DeviceTable *table = new DeviceTable; // outlives the exit hook
        return *table;
    }

    std::recursive_mutex mutex;

    /// Reads the list afresh; devices seen before keep their objects.
    void rescan()
    {
        std::vector<std::shared_ptr<Device>> fresh;
        const char *capture = std::getenv("QORVINA_MIDI_CAPTURE");
        if (capture && *capture) {
            fresh.push_back(makeCaptureDevice(capture));
        } else {
            if (auto synth = makeSynthDevice())
                fresh.push_back(synth);
            for (auto &port : makeAlsaDevices())
                fresh.push_back(port);
        }
        for (auto &d : fresh)
            for (auto &old : devices)
                if (old->key() == d->key())
                    d = old;
        devices = std::move(fresh);
        scanned = true;
    }

    std::vector<std::shared_ptr<Device>> &list()
    {
        if (!scanned)
            rescan();
        return devices;
    }

    bool isOpen(const Device *d) const
    {
        for (const auto &h : handles)
            if (h.second.device.get() == d)
                return true;
        return false;
    }

    Open *find(HMIDIOUT h)
    {
        auto it = handles.find(h);
        return it == handles.end() ? nullptr : &it->second;
    }

    std::vector<std::shared_ptr<Device>> devices;
    std::map<HMIDIOUT, Open> handles;
    HMIDIOUT nextHandle = 1;
    bool scanned = false;
};

} // namespace

int shortMessageLength(uint32_t message)
{
    const uint32_t status = message & 0xFF;
    if (status < midi::NoteOff)
        return 0;
    if (status < midi::SysEx)
        return (status & 0xE0) == midi::ProgramChange ? 2 : 3; // program change and channel pressure: one data byte
    switch (status) {
    case 0xF1: case 0xF3: return 2;
    case 0xF2: return 3;
    default: return 1;
    }
}

/// Sends what releases every note the handle knows to be sounding (and lifts its pedals).
static void sendReleases(Open &o)
{
    for (uint32_t m : o.notes.releases())
        o.port->send(m, 3);
}

/// Runs f(table, open device) for handle under the table's lock: MMSYSERR_NOERROR, or
/// MMSYSERR_INVALHANDLE (and f does not run) when the handle is not open.
template <class F>
static MMRESULT withOpen(HMIDIOUT handle, F f)
{
    DeviceTable &t = DeviceTable::instance();
    std::lock_guard lock(t.mutex);
    Open *o = t.find(handle);
    if (!o)
        return MMSYSERR_INVALHANDLE;
    f(t, *o);
    return MMSYSERR_NOERROR;
}

void closeAllDevices()
{
    DeviceTable &t = DeviceTable::instance();
    std::lock_guard lock(t.mutex);
    for (auto &h : t.handles)
        sendReleases(h.second);
    t.handles.clear();
}

} // namespace qorvina::mm

using namespace qorvina::mm;

extern "C" {

uint32_t midiOutGetNumDevs(void)
{
    DeviceTable &t = DeviceTable::instance();
    std::lock_guard lock(t.mutex);
    t.rescan();
    return static_cast<uint32_t>(t.devices.size());
}

int mmSynthDeviceId(void)
{
    DeviceTable &t = DeviceTable::instance();
    std::lock_guard lock(t.mutex);
    auto &list = t.list();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i]->key() == "synth")
            return static_cast<int>(i);
    return -1;
}

MMRESULT midiOutGetDevCaps(int deviceId, MIDIOUTCAPS *caps, uint32_t size)
{
    if (!caps || size < sizeof(MIDIOUTCAPS))
        return MMSYSERR_INVALPARAM;
    DeviceTable &t = DeviceTable::instance();
    std::lock_guard lock(t.mutex);
    auto &list = t.list();
    std::string name;
    uint16_t technology = MOD_MAPPER;
    if (deviceId == MIDI_MAPPER) {
        name = "MIDI Mapper";
    } else if (deviceId >= 0 && static_cast<size_t>(deviceId) < list.size()) {
        name = list[deviceId]->name();
        technology = list[deviceId]->technology();
    } else {
        return MMSYSERR_BADDEVICEID;
    }
    std::memset(caps, 0, sizeof *caps);
    caps->vDriverVersion = 0x0100;
    const std::string shown = productName(name);
    std::memcpy(caps->szPname, shown.c_str(), shown.size() + 1);
    caps->wTechnology = technology;
    caps->wVoices = technology == MOD_SWSYNTH ? 256 : 0;
    caps->wNotes = technology == MOD_SWSYNTH ? 256 : 0;
    caps->wChannelMask = 0xFFFF;
    return MMSYSERR_NOERROR;
}

MMRESULT midiOutOpen(HMIDIOUT *handle, int deviceId, uintptr_t callback, uintptr_t instance,
                     uint32_t flags)
{
    if (!handle)
        return MMSYSERR_INVALPARAM;
    *handle = 0;
    if (callback || instance || flags)
        return MMSYSERR_INVALPARAM;
    DeviceTable &t = DeviceTable::instance();
    std::lock_guard lock(t.mutex);
    auto &list = t.list();
    if (deviceId == MIDI_MAPPER) {
        if (list.empty())
            return MMSYSERR_NODRIVER;
        deviceId = 0;
    }
    if (deviceId < 0 || static_cast<size_t>(deviceId) >= list.size())
        return MMSYSERR_BADDEVICEID;
    std::shared_ptr<Device> device = list[deviceId];
    if (t.isOpen(device.get()))
        return MMSYSERR_ALLOCATED;
    std::unique_ptr<Port> port = device->open();
    if (!port)
        return MMSYSERR_ERROR;
    registerExitHook();
    const HMIDIOUT h = t.nextHandle++;
    t.handles.emplace(h, Open{device, std::move(port), {}});
    *handle = h;
    return MMSYSERR_NOERROR;
}

MMRESULT midiOutClose(HMIDIOUT handle)
{
    return withOpen(handle, [handle](DeviceTable &t, Open &o) {
        // Stopping playback sends nothing else: the notes still sounding end here.
        sendReleases(o);
        t.handles.erase(handle);
    });
}

MMRESULT midiOutNotesOff(HMIDIOUT handle)
{
    return withOpen(handle, [](DeviceTable &, Open &o) {
        sendReleases(o);
        o.notes.clear();
    });
}

MMRESULT midiOutShortMsg(HMIDIOUT handle, uint32_t message)
{
    const int length = shortMessageLength(message);
    if (length == 0)
        return MMSYSERR_INVALPARAM;
    // A data byte with bit 7 set would read as a status byte on the wire (a key
    // transposed past 127, say): such a message is refused whole.
    for (int i = 1; i < length; ++i)
        if ((message >> (8 * i)) & 0x80)
            return MMSYSERR_INVALPARAM;
    return withOpen(handle, [message, length](DeviceTable &, Open &o) {
        o.notes.note(message);
        o.port->send(message & (length == 3 ? 0xFFFFFFu : length == 2 ? 0xFFFFu : 0xFFu), length);
    });
}

MMRESULT midiOutReset(HMIDIOUT handle)
{
    return withOpen(handle, [](DeviceTable &, Open &o) {
        o.port->reset(resetMessages(o.notes));
        o.notes.clear();
    });
}

int mmOpenDeviceCount(void)
{
    DeviceTable &t = DeviceTable::instance();
    std::lock_guard lock(t.mutex);
    return static_cast<int>(t.handles.size());
}

} // extern "C"
