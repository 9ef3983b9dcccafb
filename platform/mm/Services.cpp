// The end of the services at process exit: the timer thread stops before any device is
// closed, so that no callback sends to a device being torn down.
#include "Devices.h"
#include "ManualClock.h"
#include "DeviceServices.h"

#include <cstdlib>
#include <mutex>

namespace qorvina::mm {

void closeAllDevices();
void teardownSynth();

namespace {

void atExit()
{
    shutdownTimer();
    closeAllDevices();
    teardownSynth();
}

} // namespace

void registerExitHook()
{
    static std::once_flag once;
    std::call_once(once, [] { std::atexit(atExit); });
}

} // namespace qorvina::mm

extern "C" void mmShutdownSynth(void)
{
    qorvina::mm::shutdownSynth();
}
