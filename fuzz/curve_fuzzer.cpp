// Curve files: a weighting or microphone-correction curve and a target curve.
#include "FuzzFiles.h"

#include "dsp/CWeighting.h"
#include "traces/CTargetCurveSpectrum.h"

#include <vector>

// Both curve readers load the same file, and whatever loads is then used: evaluated on an axis or
// written back.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto file = writeFuzzFile ("Curve.crv", data, size);

    CWeighting weighting;
    if (weighting.loadFromFile ("Curve", file.getFullPathName()))
    {
        // Bins 0 to 512 of a 1024-point FFT at 48 kHz: 46.875 Hz apart, the last at 24000 Hz.
        std::vector<float> axis (513);
        for (size_t i = 0; i < axis.size(); ++i)
            axis[i] = 48000.0f / 1024.0f * (float) i;
        weighting.prepareForFrequencies (axis.data(), (int) axis.size());
    }

    CTargetCurveSpectrum target;
    if (target.load (file.getFullPathName()))
        target.save (fuzzFolder().getChildFile ("Saved.crv").getFullPathName());
    return 0;
}
