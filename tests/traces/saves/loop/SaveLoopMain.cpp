// Saves a configuration, a spectrum trace and a target curve over and over into the folders
// given, writing "saved" after the first round (and closing its output), until it is killed.
//   vantor_save_loop <Documents folder> <curve file to load>

#include "app/ConfigStore.h"
#include "engine/CDataSetSpectrum.h"
#include "traces/CTargetCurveSpectrum.h"
#include "traces/CTraceFile.h"
#include "traces/CTraceSpectrum.h"

#include <iostream>
#include <unistd.h>

int main (int argc, char* argv[])
{
    if (argc != 3)
        return 2;
    const juce::File documents (juce::String::fromUTF8 (argv[1]));
    const auto data = documents.getChildFile ("Vantor v8");

    // Large enough that a kill often lands inside a write.
    ConfigStore store (documents);
    for (int i = 0; i < 500; ++i)
        store.setValue ({ "Loop" }, "Key" + juce::String (i), juce::String (i * 0.5));

    constexpr int bins = 16385;
    auto set = std::make_shared<CDataSetSpectrum> ("Loop", 0, bins);
    auto* levels = set->getLevelBuffer (false);
    for (int i = 0; i < bins; ++i)
    {
        levels[i] = 1.0 + i;
        set->getFrequencies()[i] = 0.5f * (float) i;
    }
    set->fftSize = 2 * (bins - 1);
    set->sampleRate = 48000.0f;
    CTraceSpectrum trace ("1:1", "Loop");
    trace.setDataSet (set);

    CTargetCurveSpectrum curve;
    if (! curve.load (juce::String::fromUTF8 (argv[2])))
        return 3;

    const auto traceFile = data.getChildFile ("Traces").getChildFile ("Loop.srf");
    const auto curveFile = data.getChildFile ("TargetCurves").getChildFile ("Loop.crv");
    traceFile.getParentDirectory().createDirectory();
    curveFile.getParentDirectory().createDirectory();

    for (bool first = true;; first = false)
    {
        if (! store.saveAs ("Loop", true) || ! CTraceFile::writeTraceFile (trace, traceFile) || ! curve.save (curveFile.getFullPathName()))
            return 4;
        if (first)
        {
            // Closed at once, so that the reader sees the end of the output and stops waiting.
            std::cout << "saved" << std::endl;
            ::close (STDOUT_FILENO);
        }
    }
}
