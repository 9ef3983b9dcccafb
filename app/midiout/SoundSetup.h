// The built-in synthesizer's sound as the program keeps it: the [SoundSetup] section of
// the settings file, the SoundFonts found on the system, and applying a setup to the
// synthesizer off the user interface's thread (a new SoundFont can take a while to load).
#pragma once

#include "SynthSetup.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace qorvina::settings {
class Settings;
}

namespace qorvina::midiout {

/// The settings file's section.
inline constexpr const char *SoundSetupSection = "SoundSetup";

/// The setup kept in the settings file. A missing or damaged value reads as its default;
/// repaired, when not null, counts the damaged ones (missing values are not damaged).
MMSYNTHSETUP readSoundSetup(const settings::Settings &file, int *repaired = nullptr);
/// Writes every value of setup; false when the file cannot be written.
bool writeSoundSetup(settings::Settings &file, const MMSYNTHSETUP &setup);
/// The same with the program's settings.
MMSYNTHSETUP readSoundSetup(int *repaired);
bool writeSoundSetup(const MMSYNTHSETUP &setup);

/// The settings file's names of the audio outputs: auto, pulseaudio, alsa, jack.
const char *audioOutputKey(int output);

/// The SoundFonts a user can choose from, each once, in this order: QORVINA_SOUNDFONT when
/// it names a readable file, then the .sf2 and .sf3 files (any letter case, sorted by name)
/// of the sounds/sf2, sounds/sf3 and soundfonts folders of each system data folder
/// ($XDG_DATA_DIRS, else /usr/local/share and /usr/share), then of the soundfonts folder of
/// the user's data folder ($XDG_DATA_HOME, else ~/.local/share). Links count once, by the
/// file they lead to.
std::vector<std::filesystem::path> findSoundFonts();

/// Applies setup to the synthesizer on a worker thread and calls done on the user
/// interface's thread with the result (MMSYSERR_NOERROR, or an error and its message).
/// The worker runs its work in order: a setup applies after the work queued before it.
using SoundSetupDone = std::function<void(MMRESULT result, const std::string &message)>;
void applySoundSetupInBackground(const MMSYNTHSETUP &setup, SoundSetupDone done);
/// Makes the synthesizer ready to sound on the worker (mmSynthPrepare: built, its audio
/// output open, what plan names loaded; null keeps the last plan), then calls done.
void prepareSoundInBackground(const MMSYNTHPLAN *plan, SoundSetupDone done);
/// Whether the device id (the mapper is device 0) is the built-in synthesizer, and
/// whether it is the chosen device of theMidiOut, the one the player opens.
bool isSynthDevice(int id);
bool chosenDeviceIsSynth();
/// Whether work handed to the worker is queued or running (its done not yet returned).
bool soundSetupBusy();
/// Calls ready on the user interface's thread once the worker has nothing left to do: at
/// once when it is idle, else after the last done has returned (a box it showed was closed).
void whenSoundSetupIdle(std::function<void()> ready);
/// Whether the synthesizer can sound a song with plan at once: the worker is idle and
/// the last plan handed to it is this one. Hands it plan when it is not.
bool soundReadyFor(const MMSYNTHPLAN &plan);
/// Waits for the work in progress and queued (at exit).
void waitForSoundSetup();

} // namespace qorvina::midiout
