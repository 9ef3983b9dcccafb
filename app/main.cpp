// qorvina: the harmonica tablature MIDI player.
#include "TabCommand.h"

#include <iostream>
#include <string>
#include <vector>

namespace {

// The window program: file names on the command line fill the play list.
int runWindowProgram(const std::string &program, const std::vector<std::string> &)
{
    std::cerr << program << ": this build has no window yet; try --tab FILE\n"
              << qorvina::shell::usageText(program) << '\n';
    return qorvina::shell::kExitUsage;
}

} // namespace

int main(int argc, char **argv)
{
    const std::string program = "qorvina";
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (auto status = qorvina::shell::runCommandLine(program, args, std::cout, std::cerr))
        return *status;
    return runWindowProgram(program, args);
}
