// The Sound Setup dialog: the built-in synthesizer's SoundFont, gain, reverb, chorus,
// polyphony, audio output and sample rate. OK applies (gain, reverb, chorus and polyphony
// at once, even while a song plays; a new SoundFont once it has loaded in the background)
// and keeps the setup in the settings file; Cancel changes nothing; Test plays a short
// scale on the harmonica with the values in the dialog. With another MIDI device chosen
// the dialog says so and offers nothing to change.
#pragma once

#include "ControlIds.h"
#include "Controls.h"
#include "Dialog.h"
#include "SynthSetup.h"

#include <QTimer>

#include <optional>
#include <string>

class QWidget;

class Cwm_SoundSetupDlg : public qorvina::ui::CSimModalDlg
{
    Q_OBJECT
public:
    explicit Cwm_SoundSetupDlg(QWidget *owner);
    ~Cwm_SoundSetupDlg() override;

    static constexpr int kSoundFontListId = qorvina::res::ctl::soundsetup::SoundFontList;
    static constexpr int kBrowseId = qorvina::res::ctl::soundsetup::Browse;
    static constexpr int kStatusId = qorvina::res::ctl::soundsetup::Status;
    static constexpr int kGainId = qorvina::res::ctl::soundsetup::Gain;
    static constexpr int kReverbId = qorvina::res::ctl::soundsetup::Reverb;
    static constexpr int kRoomSizeId = qorvina::res::ctl::soundsetup::RoomSize;
    static constexpr int kReverbLevelId = qorvina::res::ctl::soundsetup::ReverbLevel;
    static constexpr int kChorusId = qorvina::res::ctl::soundsetup::Chorus;
    static constexpr int kChorusLevelId = qorvina::res::ctl::soundsetup::ChorusLevel;
    static constexpr int kPolyphonyId = qorvina::res::ctl::soundsetup::Polyphony;
    static constexpr int kAudioOutputId = qorvina::res::ctl::soundsetup::AudioOutput;
    static constexpr int kSampleRateId = qorvina::res::ctl::soundsetup::SampleRate;
    static constexpr int kOkId = qorvina::res::ctl::soundsetup::Ok;
    static constexpr int kCancelId = qorvina::res::ctl::soundsetup::Cancel;
    static constexpr int kTestId = qorvina::res::ctl::soundsetup::Test;

    /// General MIDI program 22 counted from 0: Harmonica.
    static constexpr int kTestProgram = 22;
    /// The sample rates the list offers.
    static constexpr int kSampleRates[] = {22050, 44100, 48000, 96000};

    /// The setup the controls show, or nothing (after a message naming the bad field,
    /// with the focus on it) when a value is not a number in its range.
    std::optional<MMSYNTHSETUP> setupFromControls(bool report);
    /// Whether Test is playing its scale.
    bool testing() const { return m_testHandle != 0; }

protected:
    bool onInitDialog() override;
    void onCommand(int id) override;
    void onCancel() override { onCancelPressed(); }

private:
    void fillControls(const MMSYNTHSETUP &s);
    void addSoundFont(const std::string &path, bool select);
    void onBrowse();
    void onOk();
    void onCancelPressed();
    void onTest();
    void testStep();
    void stopTest();

    MMSYNTHSETUP m_before{};   ///< the setup in force when the dialog opened
    bool m_forSynth = true;    ///< the chosen device is the built-in synthesizer
    bool m_previewed = false;  ///< Test applied the dialog's values for a hearing
    QTimer m_testTimer;
    HMIDIOUT m_testHandle = 0;
    int m_testStep = 0;
};

namespace qorvina::midiout {

/// The dialog's caption, also that of its messages.
inline constexpr const char *SoundSetupCaption = "Sound Setup";

/// Opens the dialog modally, owned by owner; returns its result (10122 confirmed, 10123 or
/// IDCANCEL cancelled, -1 when it could not be created).
int openSoundSetup(QWidget *owner);

/// At start-up, before the device first opens: the setup kept in the settings file (its
/// damaged values repaired in the file) applied to the synthesizer, with a message when
/// its SoundFont cannot be loaded; and the synthesizer's notices shown as messages.
void applyStoredSoundSetup();

} // namespace qorvina::midiout
