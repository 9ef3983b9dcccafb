// The capture device's file as the tests and the playback benchmarks read it: one line an
// event, "<microseconds> open", "... msg 90 3c 64", "... reset", "... close".
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace qorvina::testing {

/// One line of the capture file: its time and what follows it ("msg 90 3c 64", "open").
struct Captured {
    int64_t micros;
    std::string what;
};

inline std::vector<Captured> readCapture(const std::string &file)
{
    std::vector<Captured> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        const auto blank = line.find(' ');
        out.push_back({std::stoll(line.substr(0, blank)), line.substr(blank + 1)});
    }
    return out;
}

} // namespace qorvina::testing
