// The command line run in the test's process, and the note lines of its --tab output.
#pragma once

#include "ExportCommand.h"
#include "TabCommand.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace qorvina::testing {

struct CommandRun {
    int status = -1;
    std::string out, err;
};

inline CommandRun runQorvina(const std::vector<std::string> &args)
{
    shell::setExportCommand(shell::runExportCommand);
    std::ostringstream out, err;
    CommandRun r;
    r.status = shell::runCommandLine("qorvina", args, out, err).value_or(-1);
    r.out = out.str();
    r.err = err.str();
    return r;
}

/// The note lines of --tab (start, end, key, text, technique) below the harp line.
inline std::vector<std::string> noteLines(const std::string &tab)
{
    std::vector<std::string> lines;
    std::istringstream in(tab);
    bool notes = false;
    for (std::string line; std::getline(in, line);) {
        if (line.find(" Harp (") != std::string::npos)
            notes = true;
        if (notes && std::count(line.begin(), line.end(), '\t') == 4)
            lines.push_back(line);
    }
    return lines;
}

/// The keys of the note lines, in order.
inline std::vector<int> keysOf(const std::vector<std::string> &lines)
{
    std::vector<int> keys;
    for (const std::string &line : lines) {
        std::istringstream fields(line);
        int start = 0, end = 0, key = 0;
        fields >> start >> end >> key;
        keys.push_back(key);
    }
    return keys;
}

} // namespace qorvina::testing
