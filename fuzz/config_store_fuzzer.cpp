// Configuration files: the working configuration and a stored one, read by the store as at
// start-up, then listed and looked up. A file the store cannot use is replaced by the defaults.
#include "FuzzFiles.h"

#include "app/ConfigStore.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto documents = fuzzFolder().getChildFile ("Documents");
    writeFuzzFile ("Documents/Vantor v8/Config/VantorConfig.xml", data, size);
    writeFuzzFile ("Documents/Vantor v8/Config/Sent.xml", data, size);
    writeFuzzFile ("Documents/Vantor v8/Config/Vantor.xml", data, size);

    ConfigStore store (documents, [] { return (std::time_t) 0; });
    store.getStoredConfigNames();
    juce::String text;
    double number = 0.0;
    int integer = 0;
    store.getValue ({ "Info" }, "ConfigVersion", text, {});
    store.getDouble ({ "Global" }, "SampleRate", number, 48000.0);
    store.getInt ({ "Global" }, "BitDepth", integer, 24);
    juce::StringArray names;
    store.getChildNames ({ "Groups" }, names);
    return 0;
}
