// How the listening session (ListeningSession.h) opens the input that Practice > Listen and
// Practice > Wait for Me both hear: the recording QORVINA_LISTEN_WAV names, or else the
// microphone chosen in Listen Setup, with the input level and tolerances of QORVINA.INI
// [Listen]. Each mode says in its own words that it stays off when the input cannot be opened.
#pragma once

#include "ListenSettings.h"
#include "LiveListener.h"

#include <memory>
#include <string>

namespace qorvina::shell {

/// The listening settings kept in QORVINA.INI (defaults for what is missing or bad).
listen::ListenSettings storedListenSettings();

/// A listener started on the microphone of settings, at its input level; null with problem
/// saying why not.
std::unique_ptr<listen::LiveListener> openMicrophone(const listen::ListenSettings &settings,
                                                     std::string &problem);

/// The listening input: when QORVINA_LISTEN_WAV names a recording, it is read now (so that a
/// bad one is refused at once) and wavPath names it; the listener is not started, the caller
/// plays the recording once the song plays. Otherwise the microphone, started, and wavPath
/// is left alone. Null with problem saying why not.
std::unique_ptr<listen::LiveListener> openListeningInput(const listen::ListenSettings &settings,
                                                         std::string &wavPath, std::string &problem);

} // namespace qorvina::shell
