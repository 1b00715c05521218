// The delay finder through the device manager: a known delay found to the sample over four
// half-overlapped frames, its waits and tries, cancels, one registration for one device, and the
// refusal of a second JACK (ASIO) device, which it reports instead of showing.

#include "ImpulseCaptureSupport.h"

#include "app/Localiser.h"
#include "engine/CDelayFinder.h"

#include <gtest/gtest.h>

#include <random>

using namespace vantor::test;

namespace
{
constexpr int delaySamples = 480;   // 10.00 ms at 48 kHz

/** Instead of sleeping, delivers as many samples as the wait would have brought (none while
    starved) and records the waits. */
class FeedingClock : public CDelayFinder::Clock
{
public:
    FeedingClock (ScriptedDeviceType& deviceType, LoopFeeder& loopFeeder) : type (deviceType), feeder (loopFeeder) {}

    void wait (int ms) override
    {
        waits.push_back (ms);
        if (starved || woken)
            return;
        auto* driver = type.findDevice ("Analyser");
        ASSERT_NE (driver, nullptr);
        ASSERT_TRUE (feeder.feed (*driver, ms * 48, 480));
    }
    void wake() override { woken = true; }

    std::vector<int> waits;
    bool starved = false;
    std::atomic<bool> woken { false };

private:
    ScriptedDeviceType& type;
    LoopFeeder& feeder;
};

struct FrameRecorder : IDelayFinderProgress
{
    bool frameDone (int frame, int total) override
    {
        frames.push_back ({ frame, total });
        return frame < cancelAfter;
    }
    std::vector<std::pair<int, int>> frames;
    int cancelAfter = 1000;
};

/** Noise on input 0, the same noise delaySamples later on input 1. */
LoopFeeder delayedNoise()
{
    const auto reference = deterministicNoise (480000, 0.5);
    std::vector<double> measurement (reference.size());
    for (size_t i = 0; i < reference.size(); ++i)
        measurement[i] = reference[(i + reference.size() - delaySamples) % reference.size()];
    return LoopFeeder (reference, measurement);
}

class DelayFinder : public DeviceManagerTest
{
protected:
    void SetUp() override
    {
        install ({ { "Scripted", { inputDescription ("Analyser") } }, { "JACK", { inputDescription ("One"), inputDescription ("Two") } } });
        clock = std::make_shared<FeedingClock> (type(), feeder);
    }

    std::unique_ptr<CDelayFinder> makeFinder (const juce::String& reference = "Scripted: Analyser",
                                              const juce::String& measurement = "Scripted: Analyser")
    {
        auto finder = std::make_unique<CDelayFinder> (reference, 0, measurement, 1, 48000.0f, 24);
        finder->setClock (clock);
        return finder;
    }

    LoopFeeder feeder = delayedNoise();
    std::shared_ptr<FeedingClock> clock;
};
}

TEST_F (DelayFinder, FindsTenMillisecondsToTheSampleOverFourFrames)
{
    for (const bool etc : { false, true })
    {
        SCOPED_TRACE (etc);
        clock->waits.clear();
        auto finder = makeFinder();
        FrameRecorder progress;
        float delay = -1.0f;
        ASSERT_TRUE (finder->find (&delay, 65536, etc, 4, &progress));
        EXPECT_NEAR (delay, 10.0f, 1.0f / 48.0f);
        EXPECT_EQ (progress.frames, (std::vector<std::pair<int, int>> { { 1, 4 }, { 2, 4 }, { 3, 4 }, { 4, 4 } }));
        EXPECT_EQ (finder->getFailure(), CDelayFinder::Failure::none);
        // One frame's time first (1365 ms bring 65520 samples, 16 short of a frame, so one try
        // of 682 ms more); then half a frame of new samples before each further frame: 69 steps
        // of 10 ms bring 32768.
        std::vector<int> expected { 1365, 682 };
        expected.resize (2 + 3 * 69, 10);
        EXPECT_EQ (clock->waits, expected);
        // Both channels came from one opening of the one device, which is released again.
        EXPECT_EQ (type().getOpenLog ("Analyser").inputs, channelSet ({ 0, 1 }));
        EXPECT_FALSE (manager().isDeviceInUse ("Scripted: Analyser", true));
    }
}

TEST_F (DelayFinder, AveragingFindsTheDelayUnderAsMuchNoiseAsSignal)
{
    // The measurement is the delayed reference plus its own noise of the same power (0 dB
    // signal-to-noise). With 2k frames a single frame's peak wanders; the averaged impulse's
    // does not.
    for (std::uint32_t seed = 1; seed <= 20; ++seed)
    {
        SCOPED_TRACE (seed);
        std::mt19937 random (seed);
        std::normal_distribution<double> gauss (0.0, 0.1);
        std::vector<double> reference (240000), measurement (reference.size());
        for (auto& x : reference)
            x = gauss (random);
        for (size_t i = 0; i < reference.size(); ++i)
            measurement[i] = reference[(i + reference.size() - delaySamples) % reference.size()] + gauss (random);
        feeder = LoopFeeder (reference, measurement);

        for (const bool etc : { false, true })
        {
            auto finder = makeFinder();
            float delay = -1.0f;
            ASSERT_TRUE (finder->find (&delay, 2048, etc, 16, nullptr));
            EXPECT_NEAR (delay, 10.0f, 1.0f / 48.0f) << (etc ? "on the envelope" : "on the impulse");
        }
    }
}

TEST_F (DelayFinder, WithoutSamplesItTriesForTwoSecondsAndReportsNothingFound)
{
    // 4 tries of half a frame, or as many as make up 2000 ms (23 of 85 ms).
    struct Case { int fftSize; std::vector<int> waits; };
    for (const auto& c : { Case { 65536, { 1365, 682, 682, 682, 682 } },
                           Case { 8192, { 170, 85, 85, 85, 85, 85, 85, 85, 85, 85, 85, 85, 85, 85, 85, 85, 85, 85, 85, 85, 85, 85, 85, 85 } } })
    {
        SCOPED_TRACE (c.fftSize);
        clock->waits.clear();
        clock->starved = true;
        auto finder = makeFinder();
        float delay = -1.0f;
        EXPECT_FALSE (finder->find (&delay, c.fftSize, false, 4, nullptr));
        EXPECT_EQ (delay, 0.0f);
        EXPECT_EQ (finder->getFailure(), CDelayFinder::Failure::noSamples);
        EXPECT_EQ (clock->waits, c.waits);
    }
}

TEST_F (DelayFinder, ACancelLeavesTheDelayAtZero)
{
    // From the progress interface after the first frame.
    auto finder = makeFinder();
    FrameRecorder progress;
    progress.cancelAfter = 1;
    float delay = -1.0f;
    EXPECT_FALSE (finder->find (&delay, 16384, false, 4, &progress));
    EXPECT_EQ (delay, 0.0f);
    EXPECT_EQ (progress.frames.size(), 1u);
    EXPECT_EQ (finder->getFailure(), CDelayFinder::Failure::cancelled);

    // From another thread, during the first wait, with real time: the search ends at once.
    auto realTime = std::make_unique<CDelayFinder> ("Scripted: Analyser", 0, "Scripted: Analyser", 1, 48000.0f, 24);
    const auto started = juce::Time::getMillisecondCounter();
    std::thread canceller ([&] { juce::Thread::sleep (50); realTime->cancel(); });
    EXPECT_FALSE (realTime->find (&delay, 524288, false, 4, nullptr));   // would first sleep 10922 ms
    canceller.join();
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 5000u);
    EXPECT_EQ (delay, 0.0f);
    EXPECT_EQ (realTime->getFailure(), CDelayFinder::Failure::cancelled);
}

namespace
{
/** Records alerts instead of showing them. */
struct AlertRecorder : Localiser::Presenter
{
    void showAlert (const juce::String& text) override { alerts.add (text); }
    void showAlertAsync (const juce::String& text, std::function<void()> onClosed) override
    {
        alerts.add (text);
        if (onClosed)
            onClosed();
    }
    bool askYesNo (const juce::String&) override { return false; }
    void askYesNoAsync (const juce::String&, std::function<void (bool)> onAnswer) override { onAnswer (false); }
    juce::StringArray& alerts;
    explicit AlertRecorder (juce::StringArray& list) : alerts (list) {}
};
}

TEST_F (DelayFinder, ASecondJackDeviceIsRefusedWithTheReasonAndNoAlert)
{
    juce::StringArray alerts;
    Localiser::getInstance()->setPresenter (std::make_unique<AlertRecorder> (alerts));
    // A measurement on "One".
    int id = -1;
    ASSERT_TRUE (CDAMgr::getInstance()->addDeviceListener ("JACK: One", &makeListener (channelSet ({ 0 })), id));
    openAndStart ("JACK: One", channelSet ({ 0 }));
    for (const auto& [reference, measurement] : { std::pair<juce::String, juce::String> { "JACK: Two", "JACK: Two" },
                                                  { "Scripted: Analyser", "JACK: Two" }, { "JACK: Two", "Scripted: Analyser" } })
    {
        auto finder = makeFinder (reference, measurement);
        float delay = -1.0f;
        EXPECT_FALSE (finder->find (&delay, 8192, false, 1, nullptr));
        EXPECT_EQ (delay, 0.0f);
        EXPECT_EQ (finder->getFailure(), CDelayFinder::Failure::otherAsioDeviceOpen);
        EXPECT_EQ (CDelayFinder::failureAlertKey (finder->getFailure()), "OtherAsioDeviceOpen");
    }
    EXPECT_TRUE (alerts.isEmpty());
    EXPECT_TRUE (clock->waits.empty());
    EXPECT_EQ (CDelayFinder::failureAlertKey (CDelayFinder::Failure::noSamples), "");

    // A finder without channels never captures; the multi-time-window size is not handled.
    CDelayFinder noChannels ("Scripted: Analyser", -1, "Scripted: Analyser", 1, 48000.0f, 24);
    float delay = -1.0f;
    EXPECT_FALSE (noChannels.find (&delay, 8192, false, 1, nullptr));
    EXPECT_EQ (delay, 0.0f);
    auto finder = makeFinder();
    EXPECT_FALSE (finder->find (&delay, 1, false, 1, nullptr));
    EXPECT_EQ (finder->getFailure(), CDelayFinder::Failure::unsupportedSize);
    Localiser::getInstance()->setPresenter ({});
}
