// Writes the seed files of the load fuzzer (HostileSeeds.h, RealWorldSeeds.h) into a folder.
// Usage: fuzz-seeds FOLDER
#include "HostileSeeds.h"
#include "RealWorldSeeds.h"

#include <cstdio>
#include <filesystem>
#include <utility>

using namespace qorvina::testing;

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    // The error code keeps this call from throwing; if the folder cannot be made, the first
    // writeFile below fails and the exit status is 1.
    std::filesystem::create_directories(dir, ec);
    auto seeds = hostileSeeds();
    for (auto &seed : realWorldSeeds())
        seeds.push_back(std::move(seed));
    for (const auto &[name, bytes] : seeds) {
        // The builder serves as a file writer here: the finished bytes replace its empty content,
        // so "riff-rmid-wrapper" becomes riff-rmid-wrapper.mid.
        SmfBuilder b;
        b.bytes = bytes;
        if (!b.writeFile((dir / (name + ".mid")).string())) {
            std::fprintf(stderr, "cannot write %s\n", (dir / name).c_str());
            return 1;
        }
    }
    return 0;
}
