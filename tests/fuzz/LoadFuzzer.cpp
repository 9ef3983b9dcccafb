// The load fuzzer: every input takes the load road (FuzzRoads.h).
#include "FuzzRoads.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    qorvina::fuzz::loadRoad(data, size);
    return 0;
}
