// The clock shared by the timer and the capture device: the monotonic clock, or the
// manual clock of the tests.
#pragma once

#include <cstdint>

namespace qorvina::mm {

/// Nanoseconds of the clock in use (monotonic, or the manual clock while it is on).
int64_t nowNanoseconds();

} // namespace qorvina::mm
