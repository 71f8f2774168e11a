// The network intake on arbitrary bytes (see fuzz_intake.h).
#include <cstdio>
#include <cstdlib>

#include "tests/fuzz/fuzz_intake.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bad = fuzz::Check(fuzz::Run(data, size, 1));
    if (!bad.empty()) {
        std::fprintf(stderr, "intake bookkeeping broken: %s\n", bad.c_str());
        std::abort();
    }
    return 0;
}
