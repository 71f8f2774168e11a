// The map-data loader on arbitrary file contents; the checks are in
// map_data_checks.h.
#include <cstdio>
#include <cstdlib>

#include "tests/fuzz/map_data_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzz::MapLoaderWorld* world = new fuzz::MapLoaderWorld;
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::string bad = world->Check("fuzz_radar_sites", input);
    if (!bad.empty()) {
        std::fprintf(stderr, "fuzz_radar_sites: %s\n", bad.c_str());
        std::abort();
    }
    return 0;
}
