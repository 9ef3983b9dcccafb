// Text handed out through the C calls: into the caller's buffer of size bytes, cut to fit
// and always ended (the synthesizer device and its FluidSynth module both answer this way).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace qorvina::mm {

inline void copyOut(const std::string &text, char *out, uint32_t size)
{
    if (!out || size == 0)
        return;
    const size_t n = std::min<size_t>(text.size(), size - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

} // namespace qorvina::mm
