// The libFuzzer entry of one fuzz executable; VARNEK_FUZZ_HARNESS names its harness.
#include "FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return VARNEK_FUZZ_HARNESS(data, size);
}
