// qorvina: the harmonica tablature MIDI player. This program links no Qt: the options that
// print and exit are answered here; the window (and the painting of PDF and PNG sheets)
// comes from the window module, loaded only then (WindowModule.h).
#include "ExportCommand.h"
#include "TabCommand.h"
#include "WindowModuleLoader.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char **argv)
{
    const std::string program = "qorvina";
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    qorvina::shell::setExportCommand(qorvina::shell::runExportCommand);
    if (auto status = qorvina::shell::runCommandLine(program, args, std::cout, std::cerr))
        return *status;
    return qorvina::runWindowModule(argc, argv, std::cerr);
}
