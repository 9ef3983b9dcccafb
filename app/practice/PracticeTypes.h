// The values practice works with: the loop and the speed trainer's settings.
#pragma once

#include <cstdint>

namespace qorvina::shell::practice {

/// The practice loop in ticks; start -1 and end -1 when there is none.
struct Loop {
    int32_t start = -1;
    int32_t end = -1;
    bool isSet() const { return start >= 0 && end > start; }
    bool operator==(const Loop &) const = default;
};

/// The speed trainer's values: from start % up by step % at each return to the loop's
/// start, up to target %.
struct Trainer {
    bool on = false;
    int start = 60;
    int step = 5;
    int target = 100;
    bool operator==(const Trainer &) const = default;
};

} // namespace qorvina::shell::practice
