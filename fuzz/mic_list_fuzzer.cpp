// "Mics.txt", the microphone list: loaded on first use, then looked up.
#include "FuzzFiles.h"

#include "traces/MicrophoneList.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    MicrophoneList list (writeFuzzFile ("Mics/Mics.txt", data, size));
    const auto names = list.getNames();
    for (int i = 0; i < names.size(); ++i)
        list.getSensitivity (list.indexOf (names[i]));
    return 0;
}
