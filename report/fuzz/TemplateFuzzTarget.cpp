// Fuzz entry: the input is read as a template file; what reads is prepared over a
// few labels, its first page painted offscreen and the template written back (see
// templateexercise.h for what must hold).
#include "report/fuzz/templateexercise.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    ensureGuiApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    ensureGuiApplication();
    exerciseTemplate(QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)));
    return 0;
}
