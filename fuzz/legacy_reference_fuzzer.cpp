// Feeds arbitrary bytes to the legacy reference-file reader (".ref"): the legacy magic and a
// valid tag are put in front so that the chunk reader is reached. Any input must yield a trace
// or nothing, never a crash, a sanitizer report, an endless loop or an outsized allocation.
#include "FuzzReaders.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const uint8_t magic[8] = { 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF };
    std::vector<uint8_t> bytes (data, data + size);
    if (bytes.size() >= 12)
    {
        std::memcpy (bytes.data(), magic, 8);
        if ((data[0] & 1) != 0)
            std::memcpy (bytes.data() + 8, (data[1] & 1) != 0 ? "REF" : "ZUV", 4);
    }

    exerciseTraceReaders (bytes);
    return 0;
}
