// Fuzz entry: the input is read as the Access reader's stream (see
// accessstreamexercise.h for what must hold).
#include "access/fuzz/accessstreamexercise.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// Undefined behaviour ends the run like a crash, so that the fuzzer keeps the input.
extern "C" const char *__ubsan_default_options() { return "halt_on_error=1:print_stacktrace=1"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    (void)exerciseAccessStream(std::string_view(reinterpret_cast<const char *>(data), size));
    return 0;
}
