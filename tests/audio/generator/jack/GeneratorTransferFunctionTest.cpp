// The generator measured against itself: pink noise on the JACK dummy server's output, the
// "Generator" loopback as both reference and measurement of a transfer-function module. The
// loopback carries exactly what the generator rendered to both sides, so the response is flat
// at 0 dB with a coherence of 1 in every bin the noise reaches.

#include "GeneratorSettings.h"
#include "TestSupport.h"

#include "app/ConfigKeys.h"
#include "app/ConfigStore.h"
#include "audio/CDAMgr.h"
#include "audio/SignalGeneratorEngine.h"
#include "engine/CInput.h"
#include "engine/CMathModuleResponse.h"
#include "dsp/IAverage.h"

#include <cstdlib>
#include <vector>

using namespace vantor::test;

TEST (GeneratorTransferFunction, TheLoopbackAgainstItselfIsFlatAtZeroDecibelsWithCoherenceOne)
{
    if (std::getenv ("JACK_DEFAULT_SERVER") == nullptr)
        GTEST_SKIP() << "needs the JACK server that scripts/test.sh starts";

    ScopedFreshHome home;
    storePinkNoiseSettings();

    auto& devices = *CDAMgr::getInstance();
    devices.scanDevices();
    const auto channel0 = juce::BigInteger (1);
    ASSERT_TRUE (devices.openDevice ("JACK: system", &channel0, nullptr, true, true, 48000, 32)) << devices.getLastError();

    CMathModuleResponse module ("TF 1", "Generator", 0, "Generator", 0, 48000 + 32768);
    module.clearFaultDetection();
    module.setFFTSize (16384);
    module.setAverager (createAverage (1));
    // Far below the noise's quietest bin, so that every bin from 20 Hz to 20 kHz is judged.
    module.setThresholdDb (-150.0f);
    module.setRunning (true);
    CInput input (&module, "Generator", 0, "Generator", 0);
    int inputId = 0;
    ASSERT_TRUE (devices.addDeviceListener ("Generator", &input, inputId));
    ASSERT_TRUE (devices.openDevice ("Generator", &channel0, nullptr, false, false, 48000, 32));
    ASSERT_TRUE (devices.startDevice ("Generator"));

    {
        SignalGeneratorEngine engine;
        engine.loadFromSettings();
        juce::String deviceName;
        EXPECT_TRUE (engine.getDeviceName (deviceName));
        EXPECT_EQ (deviceName, "JACK: system");
        ASSERT_TRUE (engine.turnOn());

        // The first frames may hold silence from before the generator started.
        std::shared_ptr<CDataSetResponse> set;
        const bool settled = runMessageLoopUntil ([&]
        {
            set = module.getDataSet();
            if (set == nullptr || set->getMagnitude (true, false) == nullptr)
                return false;
            const int k1k = (int) std::lround (1000.0 * 16384 / 48000.0);
            return std::abs (set->getMagnitude (true, false)[k1k]) < 1e-6;
        }, 20000);
        ASSERT_TRUE (settled) << "no settled transfer function arrived";

        // From 20 Hz to 20 kHz every bin is 0 dB and fully coherent.
        const int bins = set->getBinCount();
        std::vector<double> coherence ((size_t) bins);
        ASSERT_TRUE (set->copyCoherence (coherence.data(), bins));
        const auto* magnitude = set->getMagnitude (true, false);
        double worstMagnitude = 0.0, worstCoherence = 1.0;
        for (int k = 0; k < bins; ++k)
        {
            const double f = set->getFrequencies()[k];
            if (f < 20.0 || f > 20000.0)
                continue;
            worstMagnitude = std::max (worstMagnitude, std::abs (magnitude[k]));
            worstCoherence = std::min (worstCoherence, coherence[(size_t) k]);
        }
        EXPECT_LT (worstMagnitude, 0.01) << "dB";
        EXPECT_GT (worstCoherence, 0.9999);

        engine.turnOff();
    }

    // The input leaves the device before its module stops.
    devices.removeDeviceListener ("Generator", inputId);
    module.setRunning (false);
    CDAMgr::closeAll();
    ConfigStore::deleteInstance();
}
