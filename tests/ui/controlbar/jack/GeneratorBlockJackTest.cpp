// The generator block on the JACK dummy server: picked and switched on with xdotool in a real
// window, the generator plays into its "Generator" loopback input, and the block's level moves
// what arrives there.

#include "GeneratorLoopbackFixture.h"
#include "XDriver.h"

#include "app/ConfigKeys.h"
#include "audio/GlobalSignalGeneratorModel.h"
#include "ui/controlbar/CSignalGeneratorCtrl.h"

#include <atomic>
#include <iostream>
#include <cmath>
#include <vector>

using namespace vantor::test;

namespace
{
/** Keeps three periods of 16384 samples of the loopback input once asked, after skipping a few blocks so that
    what was queued before the request is left out. Allocates nothing on the driver thread. */
class LoopbackCapture : public IDeviceListener
{
public:
    static constexpr int capacity = 3 * 16384;

    void audioBlockReceived (const juce::String&, const float* const* channels, int numChannels, int numSamples,
                             float, int) override
    {
        if (! armed.load() || full.load() || numChannels < 1 || channels[0] == nullptr)
            return;
        if (++skipped <= 4)
            return;
        const int run = std::min (numSamples, capacity - filled);
        std::copy (channels[0], channels[0] + run, samples.begin() + filled);
        filled += run;
        if (filled == capacity)
            full.store (true);
    }

    void getRequiredChannels (juce::BigInteger& channels) override { channels.setBit (0); }
    void activeChannelsChanged (const juce::String&, juce::BigInteger) override {}

    /** Starts a new capture; the driver thread fills it. */
    void arm()
    {
        armed.store (false);
        skipped = 0;
        filled = 0;
        full.store (false);
        armed.store (true);
    }

    /** The rms level of the capture in dB. */
    double levelDb() const
    {
        double sum = 0.0;
        for (auto x : samples)
            sum += (double) x * x;
        return 10.0 * std::log10 (std::max (1e-30, sum / capacity));
    }

    std::vector<float> samples = std::vector<float> (capacity);
    std::atomic<bool> full { false }, armed { false };

private:
    int skipped = 0, filled = 0;
};

/** The capture outlives the devices, which the fixture closes after each test. */
class GeneratorBlockOnJack : public GeneratorLoopbackFixture
{
protected:
    LoopbackCapture capture;
};
}

TEST_F (GeneratorBlockOnJack, TheBlockSwitchesTheNoiseOnAndItsLevelMovesTheLoopback)
{
    if (! canDriveDisplay())
        GTEST_SKIP() << "needs the display and xdotool that scripts/test.sh provides";

    // The block starts on another kind; the user picks "Pink Noise" from its list. The noise is
    // the periodic one (16384 samples), so that whole periods have the same rms wherever they
    // start: level steps are then measured exactly, not through the spread of random noise.
    namespace Keys = ConfigKeys::SignalGenerator;
    storeGeneratorSettings ({ { Keys::type, "4" }, { Keys::random, "0" }, { Keys::cycles, "16384" } });
    engine->loadFromSettings();
    auto model = GlobalSignalGeneratorModel::create();

    juce::Component window;
    window.setName ("Generator block on JACK");
    window.setSize (200, 100);
    CSignalGeneratorCtrl block ("Signal Generator");
    window.addAndMakeVisible (block);
    window.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    window.setVisible (true);
    block.setModel (model.get());
    ASSERT_TRUE (runMessageLoopUntil ([&] { return block.getTypeCombo().getText() == "Pink Sweep"; }));
    EXPECT_EQ (block.getLevelLabel().getText(), "-10 dB");

    int listenerId = 0;
    const auto channel0 = juce::BigInteger (1);
    auto& devices = *CDAMgr::getInstance();
    ASSERT_TRUE (devices.addDeviceListener ("Generator", &capture, listenerId));
    ASSERT_TRUE (devices.openDevice ("Generator", &channel0, nullptr, false, false, 48000, 32));
    ASSERT_TRUE (devices.startDevice ("Generator"));

    XDriver driver (window);
    ASSERT_TRUE (driver.focus());
    ASSERT_TRUE (driver.click (block.getTypeCombo()));
    ASSERT_TRUE (runMessageLoopUntil ([] { return isTopModalShowing(); }));
    ASSERT_TRUE (driver.key ("Up"));
    ASSERT_TRUE (driver.key ("Return"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return model->getName() == "Pink Noise"; }));
    EXPECT_EQ (block.getTypeCombo().getText(), "Pink Noise");

    ASSERT_TRUE (driver.click (block.getOnButton()));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return engine->isRunning(); }));
    EXPECT_TRUE (block.getOnButton().getToggleState());

    capture.arm();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return capture.full.load(); }, 20000));
    const double atMinus10 = capture.levelDb();

    ASSERT_TRUE (driver.click (block.getLevelLabel()));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return block.getLevelLabel().isBeingEdited(); }));
    ASSERT_TRUE (driver.key ("ctrl+a"));
    ASSERT_TRUE (driver.type ("-20"));
    ASSERT_TRUE (driver.key ("Return"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return block.getLevelLabel().getText() == "-20 dB"; }));

    capture.arm();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return capture.full.load(); }, 20000));
    const double atMinus20 = capture.levelDb();
    std::cout << "loopback rms at -10 dB: " << atMinus10 << " dB, at -20 dB: " << atMinus20 << " dB\n";
    EXPECT_NEAR (atMinus10 - atMinus20, 10.0, 0.01);
    // A period of the noise has an rms of a quarter of its gain: -12.04 dB below the level.
    EXPECT_NEAR (atMinus10, -10.0 + 20.0 * std::log10 (0.25), 0.1);
    driver.screenshot (juce::File (VANTOR_ARTEFACT_DIR), "GeneratorBlockPlaying");

    engine->turnOff();
    devices.removeDeviceListener ("Generator", listenerId);
    block.setModel (nullptr);
    window.removeFromDesktop();
}
