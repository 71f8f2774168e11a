#include "tests/fuzz/fuzz_intake.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Run(data, size, 1);
    return 0;
}
