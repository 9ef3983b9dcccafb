#include "ListeningInput.h"

#include "MicInput.h"

#include <cstdlib>

namespace qorvina::shell {

listen::ListenSettings storedListenSettings()
{
    return listen::readListenSettings();
}

std::unique_ptr<listen::LiveListener> openMicrophone(const listen::ListenSettings &settings,
                                                     std::string &problem)
{
    std::string error;
    std::unique_ptr<listen::AudioInput> input = listen::microphoneInput(settings.device, error);
    if (!input) {
        problem = "There is no input device to listen to: " + error +
                  " and QORVINA_LISTEN_WAV names no recording.";
        return nullptr;
    }
    auto listener = std::make_unique<listen::LiveListener>();
    listener->setGainDb(settings.gainDb);
    if (!listener->start(std::move(input), error)) {
        problem = "The input device cannot be opened: " + error;
        return nullptr;
    }
    return listener;
}

std::unique_ptr<listen::LiveListener> openListeningInput(const listen::ListenSettings &settings,
                                                         std::string &wavPath, std::string &problem)
{
    const char *wav = std::getenv("QORVINA_LISTEN_WAV");
    if (!wav || !*wav)
        return openMicrophone(settings, problem);
    std::string error;
    if (!listen::wavInput(wav, error)) {
        problem = "The recording to listen to cannot be read: " + error;
        return nullptr;
    }
    auto listener = std::make_unique<listen::LiveListener>();
    listener->setGainDb(settings.gainDb);
    wavPath = wav;
    return listener;
}

} // namespace qorvina::shell
