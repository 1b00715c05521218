// Impulse files as the impulse view loads them (WAV or AIFF, any header), then saved again
// with what was read, as the view's next save does: the file's own depth and metadata.
#include "FuzzFiles.h"

#include "ui/main/ImpulseWavFile.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto file = writeFuzzFile ("Impulse.wav", data, size);

    ImpulseWavFile::Contents contents;
    if (! ImpulseWavFile::read (file, contents))
        return 0;

    const auto saved = fuzzFolder().getChildFile ("Saved.wav");
    if (ImpulseWavFile::write (saved, contents.samples.data(), (int) contents.samples.size(), contents.sampleRate,
                               contents.bitDepth, contents.metadata))
    {
        ImpulseWavFile::Contents again;
        ImpulseWavFile::read (saved, again);
    }
    return 0;
}
