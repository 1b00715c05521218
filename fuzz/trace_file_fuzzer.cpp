// Feeds arbitrary bytes to the trace-file readers (".srf" / ".trf" and the header-only
// information reader). Whatever the bytes, they must yield a trace or nothing, never a crash,
// a sanitizer report or an allocation out of proportion to the input.
#include "FuzzReaders.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Put the trace magic in front so that the block and array readers are reached often.
    static const uint8_t magic[8] = { 'W', 'E', 'X', 'O', 'R', 'E', 'F', '!' };
    std::vector<uint8_t> bytes (data, data + size);
    if (size >= 8 && (data[0] & 1) != 0)
        std::memcpy (bytes.data(), magic, 8);

    exerciseTraceReaders (bytes);
    return 0;
}
