/*
 * Carries a synthesizer setup between the running synthesizer, the dialog's controls and the
 * settings file. Opening takes a snapshot of the setup in force, which fills the controls, serves
 * as the base when they are read back, and is what Cancel returns to after a Test. OK compares the
 * controls with that snapshot to choose between applying at once and handing the work to the
 * worker, whose result arrives after the dialog has closed. Test borrows the synthesizer through a
 * MIDI handle that must be closed again before the dialog ends. The start-up path shares the
 * worker and the refusal message.
 */
#include "SoundSetupDlg.h"

#include "MidiOut.h"
#include "Notify.h"
#include "Settings.h"
#include "SoundSetup.h"
#include "zentrax.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

#include <cmath>
#include <cstdio>
#include <filesystem>

using namespace qorvina;

namespace qorvina::midiout {
namespace {

ui::WindowId ownerHandle() { return ui::mainWindowId(); }

void sayCannotWrite()
{
    ui::messageBox("Cannot write the settings file " + settings::programSettings().path().string() +
                       "\nThe sound setup is used until Qorvina ends.",
                   SoundSetupCaption, ui::MessageIcon::Exclamation, ownerHandle());
}

/// Keeps setup, with the SoundFont that is known to load (a refused one is never kept).
void keepSetup(const MMSYNTHSETUP &setup)
{
    if (!writeSoundSetup(setup))
        sayCannotWrite();
}

void sayRefused(const std::string &reason)
{
    ui::messageBox(reason + "\nThe previous SoundFont is kept.", SoundSetupCaption,
                   ui::MessageIcon::Exclamation, ownerHandle());
}

// Decides in onOk whether a change can be applied directly or must go through the worker. Turning
// one side into std::string makes == compare the characters; two char arrays would compare by
// address and never match.
bool sameSoundAside(const MMSYNTHSETUP &a, const MMSYNTHSETUP &b)
{
    return std::string(a.soundFont) == b.soundFont && a.sampleRate == b.sampleRate;
}

void showNotice(const char *message, void *)
{
    // Called where the device opens, perhaps with the player's lock held: only queue it.
    const std::string text = message;
    // The lambda runs later from the event loop, so it owns a copy of the text instead of the
    // caller's pointer. With qApp as context it runs on the user interface's thread, whichever
    // thread raised the notice.
    QMetaObject::invokeMethod(
        qApp, [text] { ui::messageBox(text, SoundSetupCaption, ui::MessageIcon::Exclamation, ownerHandle()); },
        Qt::QueuedConnection);
}

QString formatted(double v) { return QString::number(v, 'f', 2); }

} // namespace

int openSoundSetup(QWidget *owner)
{
    Cwm_SoundSetupDlg dlg(owner);
    return dlg.doModal();
}

void applyStoredSoundSetup()
{
    // Set before any setup is applied, so that notices raised by that work already have somewhere
    // to go.
    mmSynthSetNoticeCallback(showNotice, nullptr);
    int repaired = 0;
    const MMSYNTHSETUP stored = readSoundSetup(&repaired);
    if (repaired)
        writeSoundSetup(stored);
    // A SoundFont of its own is read on the worker, while the window comes up.
    applySoundSetupInBackground(stored, [](MMRESULT r, const std::string &message) {
        if (r == MMSYSERR_NOERROR)
            return;
        sayRefused(message);
        // The synthesizer is asked what it really holds after the refusal, and that replaces the
        // stored setup in the file.
        MMSYNTHSETUP kept;
        mmSynthGetSetup(&kept);
        writeSoundSetup(kept); // the refused SoundFont leaves the file
    });
}

} // namespace qorvina::midiout

Cwm_SoundSetupDlg::Cwm_SoundSetupDlg(QWidget *owner) : CSimModalDlg("SOUNDSETUP", owner)
{
    // Milliseconds per note: the eight notes of the scale take 8 x 180 = 1440 ms.
    m_testTimer.setInterval(180);
    connect(&m_testTimer, &QTimer::timeout, this, [this] { testStep(); });
}

// Closes the test's handle however the dialog ends; stopTest does nothing harmful when called a
// second time.
Cwm_SoundSetupDlg::~Cwm_SoundSetupDlg() { stopTest(); }

bool Cwm_SoundSetupDlg::onInitDialog()
{
    // Taken from the synthesizer, not from the settings file, so it is the sound in force that
    // Cancel restores and onOk compares with.
    mmSynthGetSetup(&m_before);
    fillControls(m_before);
    m_forSynth = midiout::chosenDeviceIsSynth();
    QString status;
    if (!m_forSynth)
        status = QStringLiteral("The chosen MIDI device is not the built-in synthesizer: "
                                "these settings are for the built-in synthesizer only.");
    else if (const char *env = std::getenv("QORVINA_SOUNDFONT"); env && *env)
        status = QStringLiteral("QORVINA_SOUNDFONT names the SoundFont: %1").arg(QString::fromLocal8Bit(env));
    for (int id : {kSoundFontListId, kBrowseId, kGainId, kReverbId, kRoomSizeId, kReverbLevelId, kChorusId,
                   kChorusLevelId, kPolyphonyId, kAudioOutputId, kSampleRateId, kTestId})
        control<ui::CSimControl>(id).enable(m_forSynth);
    // The running song holds the synthesizer; Test needs it to itself.
    if (m_forSynth && MIDIISPLAYING()) {
        control<ui::CSimControl>(kTestId).enable(false);
        if (status.isEmpty())
            status = QStringLiteral("The song is playing: changes are heard at once; Test plays when it is stopped.");
    }
    control<ui::CSimStatic>(kStatusId).setText(status);
    return true;
}

void Cwm_SoundSetupDlg::fillControls(const MMSYNTHSETUP &s)
{
    auto fonts = control<ui::CSimComboBox>(kSoundFontListId);
    fonts.resetContent();
    char inUse[1024];
    // The loaded SoundFont labels the Automatic entry only when the setup names none; otherwise
    // the first one found does.
    mmSynthSoundFontInUse(inUse, sizeof inUse);
    const std::vector<std::filesystem::path> found = midiout::findSoundFonts();
    // Entry 0 leaves the choice to the program: the first General MIDI SoundFont found.
    std::string automatic = *inUse && !*s.soundFont ? inUse : (found.empty() ? "" : found.front().string());
    fonts.addString(QStringLiteral("Automatic (%1)").arg(QFileInfo(QString::fromStdString(automatic)).fileName()));
    fonts.setCurSel(0);
    for (const auto &p : found)
        addSoundFont(p.string(), p.string() == s.soundFont);
    // Entry 0 still being selected means no found file matched the setup's SoundFont, so one from
    // outside the searched folders gets its own entry.
    if (*s.soundFont && fonts.curSel() == 0)
        addSoundFont(s.soundFont, true);

    control<ui::CSimEdit>(kGainId).setText(midiout::formatted(s.gain));
    control<ui::CSimButton>(kReverbId).setCheck(s.reverbOn);
    control<ui::CSimEdit>(kRoomSizeId).setText(midiout::formatted(s.reverbRoom));
    control<ui::CSimEdit>(kReverbLevelId).setText(midiout::formatted(s.reverbLevel));
    control<ui::CSimButton>(kChorusId).setCheck(s.chorusOn);
    control<ui::CSimEdit>(kChorusLevelId).setText(midiout::formatted(s.chorusLevel));
    control<ui::CSimEdit>(kPolyphonyId).setText(QString::number(s.polyphony));

    auto outputs = control<ui::CSimComboBox>(kAudioOutputId);
    outputs.resetContent();
    // The position in this list is stored as audioOutput, so the order must stay that of
    // audioOutputKey: 0 is Automatic, 3 is JACK.
    for (const char *name : {"Automatic", "PulseAudio", "ALSA", "JACK"})
        outputs.addString(QString::fromLatin1(name));
    outputs.setCurSel(s.audioOutput);

    auto rates = control<ui::CSimComboBox>(kSampleRateId);
    rates.resetContent();
    int rateIndex = -1;
    for (int r : kSampleRates) {
        if (r == s.sampleRate)
            rateIndex = rates.count();
        rates.addString(QString::number(r));
    }
    // A rate that is not offered is appended and selected, so that OK does not change it: 32000
    // becomes entry 4, after the four of kSampleRates.
    if (rateIndex < 0) {
        rateIndex = rates.count();
        rates.addString(QString::number(s.sampleRate));
    }
    rates.setCurSel(rateIndex);
}

void Cwm_SoundSetupDlg::addSoundFont(const std::string &path, bool select)
{
    auto fonts = control<ui::CSimComboBox>(kSoundFontListId);
    const QString text = QString::fromStdString(path);
    // Starts at 1 because entry 0 is the Automatic label, not a path. A path already listed is
    // selected where it stands instead of being added twice.
    for (int i = 1; i < fonts.count(); ++i)
        if (fonts.text(i) == text) {
            if (select)
                fonts.setCurSel(i);
            return;
        }
    const int i = fonts.addString(text);
    if (select)
        fonts.setCurSel(i);
}

std::optional<MMSYNTHSETUP> Cwm_SoundSetupDlg::setupFromControls(bool report)
{
    // Starting from the snapshot keeps the value of any field that no control sets.
    MMSYNTHSETUP s = m_before;
    auto fonts = control<ui::CSimComboBox>(kSoundFontListId);
    const int font = fonts.curSel();
    // Entry 0 gives an empty path, which stands for the automatic choice.
    const std::string path = font > 0 ? fonts.text(font).toStdString() : std::string();
    std::snprintf(s.soundFont, sizeof s.soundFont, "%s", path.c_str());

    struct Field {
        int id;
        double lo, hi;
        const char *what;
        double *into;
    };
    // Read as a double so that it shares the table's checks, and converted to int only after the
    // whole-number test has passed.
    double polyphony = 0;
    const Field fields[] = {
        {kGainId, 0.0, MM_SYNTH_GAIN_MAX, "The gain must be a number from 0.0 to 2.0.", &s.gain},
        {kRoomSizeId, 0.0, 1.0, "The room size must be a number from 0.0 to 1.0.", &s.reverbRoom},
        {kReverbLevelId, 0.0, 1.0, "The reverb level must be a number from 0.0 to 1.0.", &s.reverbLevel},
        {kChorusLevelId, 0.0, MM_SYNTH_CHORUS_LEVEL_MAX, "The chorus level must be a number from 0.0 to 10.0.",
         &s.chorusLevel},
        {kPolyphonyId, MM_SYNTH_POLYPHONY_MIN, MM_SYNTH_POLYPHONY_MAX,
         "The polyphony must be a whole number from 16 to 4096.", &polyphony},
    };
    for (const Field &f : fields) {
        bool ok = false;
        const double v = control<ui::CSimEdit>(f.id).text().trimmed().toDouble(&ok);
        // Written as a negated range test so that NaN, for which every comparison is false, is
        // refused too. Only polyphony must be whole: 64.5 differs from its floor 64 and is
        // refused.
        if (!ok || !(v >= f.lo && v <= f.hi) || (f.into == &polyphony && v != std::floor(v))) {
            if (report) {
                ui::messageBox(f.what, midiout::SoundSetupCaption, ui::MessageIcon::Exclamation,
                               midiout::ownerHandle());
                if (auto *edit = control<ui::CSimEdit>(f.id).edit()) {
                    edit->setFocus();
                    edit->selectAll();
                }
            }
            return std::nullopt;
        }
        *f.into = v;
    }
    s.polyphony = static_cast<int>(polyphony);
    s.reverbOn = control<ui::CSimButton>(kReverbId).check() ? 1 : 0;
    s.chorusOn = control<ui::CSimButton>(kChorusId).check() ? 1 : 0;
    // No selection (a negative index) falls back to 0, Automatic.
    s.audioOutput = std::max(0, control<ui::CSimComboBox>(kAudioOutputId).curSel());
    const int rate = control<ui::CSimComboBox>(kSampleRateId).curSel();
    s.sampleRate = rate >= 0 ? control<ui::CSimComboBox>(kSampleRateId).text(rate).toInt() : m_before.sampleRate;
    return s;
}

void Cwm_SoundSetupDlg::onCommand(int id)
{
    switch (id) {
    case kOkId: onOk(); break;
    case kCancelId: onCancelPressed(); break;
    case kBrowseId: onBrowse(); break;
    case kTestId: onTest(); break;
    default: CSimModalDlg::onCommand(id); break;
    }
}

void Cwm_SoundSetupDlg::onBrowse()
{
    const QString chosen = QFileDialog::getOpenFileName(this, QStringLiteral("SoundFont"), QString(),
                                                        QStringLiteral("SoundFonts (*.sf2 *.sf3 *.SF2 *.SF3)"));
    // An empty name means the file dialog was cancelled. A chosen file is only listed and selected
    // here; it is loaded after OK.
    if (!chosen.isEmpty())
        addSoundFont(chosen.toStdString(), true);
}

void Cwm_SoundSetupDlg::onOk()
{
    stopTest();
    // Nothing is applied or written for another device; OK merely closes.
    if (!m_forSynth) {
        endDialog(kOkId);
        return;
    }
    const std::optional<MMSYNTHSETUP> wanted = setupFromControls(true);
    if (!wanted)
        return; // the dialog stays for the value to be mended
    const MMSYNTHSETUP s = *wanted;
    if (midiout::sameSoundAside(s, m_before)) {
        mmSynthApplySetup(&s, nullptr, 0); // live values only: at once, no gap
        midiout::keepSetup(s);
    } else {
        // Everything but the new SoundFont (or rate) holds at once; that one is kept in
        // the settings file only when it has loaded.
        MMSYNTHSETUP meanwhile = s;
        // Changing SoundFont A to B and gain 0.5 to 0.8 first stores A with 0.8, then B with 0.8
        // once B has loaded.
        std::snprintf(meanwhile.soundFont, sizeof meanwhile.soundFont, "%s", m_before.soundFont);
        meanwhile.sampleRate = m_before.sampleRate;
        midiout::keepSetup(meanwhile);
        // Captures s by value and not this: the dialog may be gone by the time the result arrives.
        midiout::applySoundSetupInBackground(s, [s](MMRESULT r, const std::string &message) {
            if (r == MMSYSERR_NOERROR) {
                midiout::keepSetup(s);
            } else {
                MMSYNTHSETUP kept;
                mmSynthGetSetup(&kept);
                midiout::keepSetup(kept);
                midiout::sayRefused(message);
            }
        });
    }
    endDialog(kOkId);
}

void Cwm_SoundSetupDlg::onCancelPressed()
{
    stopTest();
    if (m_previewed) // Test changed the sound for a hearing: take it back
        mmSynthApplySetup(&m_before, nullptr, 0);
    endDialog(kCancelId);
}

void Cwm_SoundSetupDlg::onTest()
{
    if (testing() || MIDIISPLAYING())
        return;
    std::optional<MMSYNTHSETUP> s = setupFromControls(true);
    if (!s)
        return;
    // Heard with the dialog's live values; a new SoundFont is heard once OK has loaded it.
    std::snprintf(s->soundFont, sizeof s->soundFont, "%s", m_before.soundFont);
    s->sampleRate = m_before.sampleRate;
    mmSynthApplySetup(&*s, nullptr, 0);
    // Set before the device is opened, so Cancel takes the values back even when opening fails.
    m_previewed = true;
    if (midiOutOpen(&m_testHandle, mmSynthDeviceId(), 0, 0, 0) != MMSYSERR_NOERROR) {
        m_testHandle = 0;
        ui::messageBox("Cannot Open Midi Device!", midiout::SoundSetupCaption, ui::MessageIcon::Exclamation,
                       midiout::ownerHandle());
        return;
    }
    // Program change on the first channel, program number in the second byte: 0xC0 | 22 << 8 is
    // 0x16C0. It must precede the first note.
    midiOutShortMsg(m_testHandle, 0xC0 | (kTestProgram << 8));
    m_testStep = 0;
    // Plays the first note at once; the timer's first tick comes only 180 ms later.
    testStep();
    m_testTimer.start();
}

void Cwm_SoundSetupDlg::testStep()
{
    // C major from middle C up and back, as on the middle holes of a C harp.
    static constexpr int scale[] = {60, 62, 64, 65, 67, 69, 71, 72};
    if (!m_testHandle)
        return;
    // Each step ends the note before it, then starts its own. Step 0 has none to end; step 8 ends
    // 72 and closes the test.
    if (m_testStep > 0)
        midiOutShortMsg(m_testHandle, 0x80 | (scale[m_testStep - 1] << 8));
    if (m_testStep == static_cast<int>(std::size(scale))) {
        stopTest();
        return;
    }
    // Note on with the key in the second byte and velocity 100 in the third: for key 60 this is
    // 0x643C90.
    midiOutShortMsg(m_testHandle, 0x90 | (scale[m_testStep] << 8) | (100 << 16));
    ++m_testStep;
}

void Cwm_SoundSetupDlg::stopTest()
{
    // The timer stops before the handle closes, and the handle is zeroed so that testing() turns
    // false and a repeated call closes nothing.
    m_testTimer.stop();
    if (m_testHandle)
        midiOutClose(m_testHandle); // turns off whatever still sounds
    m_testHandle = 0;
}
