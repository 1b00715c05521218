// A transfer function on two inputs of one JACK device, both fed by our first output, re-patched
// while it runs as a user at a patchbay does: both inputs of a cycle are the same instant, so
// after every settle the response is flat in phase with a coherence of one, whatever was
// unplugged and plugged in again.

#include "GeneratorSettings.h"
#include "JackPorts.h"
#include "TestSupport.h"

#include "app/ConfigStore.h"
#include "audio/CDAMgr.h"
#include "audio/SignalGeneratorEngine.h"
#include "dsp/IAverage.h"
#include "engine/CInput.h"
#include "engine/CMathModuleResponse.h"

#include <cstdlib>
#include <vector>

using namespace vantor::test;

namespace
{
constexpr const char* jackDevice = "JACK: system";
constexpr int fftSize = 8192;

struct Worst
{
    double phaseDegrees = 0.0, coherence = 1.0;
};

/** The worst phase and coherence of the frame from 100 Hz to 10 kHz. */
Worst worstOf (CDataSetResponse& set)
{
    const int bins = set.getBinCount();
    std::vector<double> phase ((size_t) bins), coherence ((size_t) bins);
    Worst worst;
    if (set.copyPhase (phase.data(), bins, false, false, nullptr) != bins || ! set.copyCoherence (coherence.data(), bins))
        return { 180.0, 0.0 };
    for (int k = 0; k < bins; ++k)
    {
        const double f = set.getFrequencies()[k];
        if (f < 100.0 || f > 10000.0)
            continue;
        worst.phaseDegrees = std::max (worst.phaseDegrees, std::abs (phase[(size_t) k]));
        worst.coherence = std::min (worst.coherence, coherence[(size_t) k]);
    }
    return worst;
}
}

TEST (RepatchedTransferFunction, BothInputsStayTheSameInstantThroughAHundredRepatches)
{
    if (std::getenv ("JACK_DEFAULT_SERVER") == nullptr)
        GTEST_SKIP() << "needs the JACK server that scripts/test.sh starts";

    ScopedFreshHome home;
    ConfigStore::deleteInstance();
    storePinkNoiseSettings();

    auto& devices = *CDAMgr::getInstance();
    devices.scanDevices();

    // Reference on input 2, measurement on input 1.
    CMathModuleResponse module ("TF 1", jackDevice, 1, jackDevice, 0, 48000 + 32768);
    module.clearFaultDetection();
    module.setFFTSize (fftSize);
    module.setAverager (createAverage (1));
    module.setThresholdDb (-150.0f);
    module.setRunning (true);
    CInput input (&module, jackDevice, 0, jackDevice, 1);
    int inputId = 0;
    const juce::BigInteger bothInputs (0b11);
    ASSERT_TRUE (devices.addDeviceListener (jackDevice, &input, inputId));
    ASSERT_TRUE (devices.openDevice (jackDevice, &bothInputs, nullptr, true, true, 48000, 32)) << devices.getLastError();
    ASSERT_TRUE (devices.startDevice (jackDevice));

    SignalGeneratorEngine engine;
    engine.loadFromSettings();
    ASSERT_TRUE (engine.turnOn());

    for (const auto* input : { "Vantor:in_1", "Vantor:in_2" })
    {
        runJackTool ("jack_disconnect", juce::String ("system:capture_") + juce::String (input).getLastCharacters (1), input);
        ASSERT_TRUE (runJackTool ("jack_connect", "Vantor:out_1", input)) << ourWiring();
    }

    // After each patch the frames settle (a frame that held the moment of the patch, and the
    // coherence's memory of it, pass); then the response is flat and fully coherent again.
    for (int round = 0; round < 100; ++round)
    {
        const auto input = round % 2 == 0 ? juce::String ("Vantor:in_1") : juce::String ("Vantor:in_2");
        ASSERT_TRUE (runJackTool ("jack_disconnect", "Vantor:out_1", input));
        ASSERT_TRUE (runJackTool ("jack_connect", "Vantor:out_1", input));

        std::shared_ptr<CDataSetResponse> set = module.getDataSet();
        Worst worst { 180.0, 0.0 };
        int framesAfterPatch = 0;
        const bool settled = runMessageLoopUntil ([&]
        {
            auto next = module.getDataSet();
            if (next == nullptr || next == set)
                return false;
            set = next;
            // The first new frames may have been computed before the patch.
            if (++framesAfterPatch < 3)
                return false;
            worst = worstOf (*set);
            return worst.phaseDegrees < 1.0 && worst.coherence >= 0.99;
        }, 10000);
        ASSERT_TRUE (settled) << "round " << round << ": phase within " << worst.phaseDegrees << " degrees, coherence down to " << worst.coherence;
    }

    engine.turnOff();
    devices.removeDeviceListener (jackDevice, inputId);
    module.setRunning (false);
    CDAMgr::closeAll();
    ConfigStore::deleteInstance();
}
