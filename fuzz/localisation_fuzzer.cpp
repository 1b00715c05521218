// "localization.xml": loaded by the localiser, then texts looked up by key.
#include "FuzzFiles.h"

#include "app/Localiser.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    Localiser localiser;
    if (localiser.loadFile (writeFuzzFile ("localization.xml", data, size)))
    {
        localiser.getText ("InvalidAudioFile", "default");
        localiser.getText ("a", {});
    }
    return 0;
}
