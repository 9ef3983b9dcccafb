// The floor the file benchmarks compare against: one plain pass over a file through the
// same buffered source the reader uses, summing the bytes so the loop is not optimised away.
#pragma once

#include "FileByteSource.h"

#include <string>

namespace qorvina::bench {

/// Sums every byte of path; false when the file cannot be opened.
inline bool sumFileBytes(qorvina::midifile::FileByteSource &source, const std::string &path,
                         unsigned long &sum)
{
    if (!source.open(path))
        return false;
    for (int c; (c = source.get()) >= 0;)
        sum += static_cast<unsigned>(c);
    source.close();
    return true;
}

} // namespace qorvina::bench
