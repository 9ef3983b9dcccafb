// The tab sheet fuzzer: every input is loaded and its shown track laid out as a tab sheet
// (FuzzRoads.h).
#include "FuzzRoads.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    qorvina::fuzz::sheetRoad(data, size);
    return 0;
}
