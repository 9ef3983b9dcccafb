// Writes the hostile seed files of the load fuzzer (HostileSeeds.h) into a folder.
// Usage: fuzz-seeds FOLDER
#include "HostileSeeds.h"

#include <cstdio>
#include <filesystem>

using namespace qorvina::testing;

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    for (const auto &[name, bytes] : hostileSeeds()) {
        SmfBuilder b;
        b.bytes = bytes;
        if (!b.writeFile((dir / (name + ".mid")).string())) {
            std::fprintf(stderr, "cannot write %s\n", (dir / name).c_str());
            return 1;
        }
    }
    return 0;
}
