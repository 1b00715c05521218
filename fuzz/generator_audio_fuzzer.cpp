// Audio files played by the generator: opened through the chunk check and the framework's
// readers, then decoded at the device rate when the decoded length is small enough for the
// fuzzer's allocation limit (the bound itself is checked by decodedLength).
#include "audio/AudioFileInfo.h"
#include "audio/CSignalGeneratorFile.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    AudioFileInfo info;
    auto reader = info.createReader (std::make_unique<juce::MemoryInputStream> (data, size, false));
    if (reader == nullptr)
        return 0;

    const auto length = CSignalGeneratorFile::decodedLength (*reader, 48000);
    if (length > 0 && length * (juce::int64) reader->numChannels <= 64 * 1024)
    {
        std::vector<std::vector<float>> channels;
        std::vector<float> peaks;
        CSignalGeneratorFile::decode (*reader, 48000, channels, peaks);
    }
    return 0;
}
