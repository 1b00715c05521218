// A sine from the signal generator, played on our JACK output port wired back to our input
// port, assessed as a calibrated input: its LAeq 1 is what the samples on the device say.

#include "GeneratorSettings.h"
#include "JackDataManagerFixture.h"
#include "JackPorts.h"

#include "app/ConfigKeys.h"
#include "audio/SignalGeneratorEngine.h"
#include "data/GeneratorDestinations.h"
#include "spl/LevelAssessor.h"

#include <atomic>
#include <cmath>
#include <mutex>

using namespace vantor::test;

namespace
{
/** Sums the squares of input 0 from the moment it is armed. Allocates nothing on the driver thread. */
class SquareSummer : public IDeviceListener
{
public:
    // Sums the block into a local first and takes the lock only for the two additions, so the
    // driver thread holds it briefly.
    void audioBlockReceived (const juce::String&, const float* const* channels, int numChannels, int numSamples,
                             float, int) override
    {
        // A skipped block adds neither squares nor samples, so it cannot pull the mean down.
        if (! armed.load() || numChannels < 1 || channels[0] == nullptr)
            return;
        double sum = 0.0;
        // Summed in double, as seconds of small squares would lose digits in a float.
        for (int i = 0; i < numSamples; ++i)
            sum += (double) channels[0][i] * channels[0][i];
        const std::lock_guard<std::mutex> lock (mutex);
        squares += sum;
        samples += numSamples;
    }
    void getRequiredChannels (juce::BigInteger& channels) override { channels.setBit (0); }
    void activeChannelsChanged (const juce::String&, juce::BigInteger) override {}

    // Without samples the mean is 0, which avoids a division by zero; its logarithm is then minus
    // infinity and the test's comparison fails.
    double meanSquare()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return samples > 0 ? squares / (double) samples : 0.0;
    }

    // Set by the test while the driver thread reads it, hence atomic.
    std::atomic<bool> armed { false };
    std::mutex mutex;
    double squares = 0.0;
    juce::int64 samples = 0;
};

// Keeps a copy of channel 0's last assessment. The lock keeps the test from reading one that is
// half overwritten, and the count tells whether any has arrived.
class LatestAssessment : public ILevelAssessor::Listener
{
public:
    void assessed (int, int channel, const ILevelAssessor::Assessment& assessment) override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        if (channel == 0)
        {
            latest.copyFrom (assessment);
            ++count;
        }
    }
    void channelReset (int, int) override {}

    std::mutex mutex;
    ILevelAssessor::Assessment latest;
    int count = 0;
};
}

class SplJack : public JackDataManagerFixture {};

TEST_F (SplJack, TheLAeqOfALoopedBackSineIsTheMeanSquareOfItsSamplesPlusTheOffset)
{
    namespace Keys = ConfigKeys::SignalGenerator;
    storeGeneratorSettings ({ { Keys::type, "2" }, { Keys::level, "0" }, { Keys::level1, "-12.5" }, { Keys::freq1, "1000" } });
    auto* source = manager().findSourceByDeviceName ("JACK: system");
    ASSERT_NE (source, nullptr);
    source->setChannelCalibrationOffset (94.0f, 0, false);

    SquareSummer summer;
    // Filled in by addDeviceListener and needed again to remove the listener at the end.
    int summerId = -1;
    ASSERT_TRUE (CDAMgr::getInstance()->addDeviceListener ("JACK: system", &summer, summerId));
    LatestAssessment listener;
    LevelAssessor assessor;
    assessor.setListener (&listener);
    assessor.startAssessing (source->getSourceId(), 0);

    auto* engine = SignalGeneratorEngine::getInstance();
    engine->setDataManager (std::make_unique<GeneratorDestinations>());
    engine->loadFromSettings();
    ASSERT_TRUE (engine->turnOn());
    ASSERT_TRUE (loopOwnOutputToInput());

    // Once the sine has settled, both start afresh and measure the same seconds of it.
    runMessageLoopFor (1000);
    // The reset and the arming stand next to each other so that the two measurements cover nearly
    // the same samples.
    assessor.resetChannel (source->getSourceId(), 0);
    summer.armed = true;
    runMessageLoopFor (4000);

    float laeq1 = 0.0f;
    {
        const std::lock_guard<std::mutex> lock (listener.mutex);
        ASSERT_GT (listener.count, 0);
        laeq1 = listener.latest.leq1A;
    }
    const double expected = 10.0 * std::log10 (summer.meanSquare()) + 94.0;
    // Checks the reference itself first. A sine's mean square is half its squared amplitude,
    // 3.0103 dB below the peak level, so -12.5 - 3.0103 + 94 gives about 78.49 dB.
    EXPECT_NEAR (expected, -12.5 - 3.0103 + 94.0, 0.05);
    // A weighting is 0 dB at 1000 Hz, so the weighted level must match the unweighted mean square.
    EXPECT_NEAR (laeq1, expected, 0.05);

    engine->turnOff();
    assessor.resetToDefaults();
    // The summer is a local, so it has to be off the device before it goes out of scope, or the
    // driver thread would call a dead object.
    CDAMgr::getInstance()->removeDeviceListener ("JACK: system", summerId);
}
