#include "AllocationCounter.h"
#include "ModuleTestSupport.h"

#include "engine/CInputSignalSync.h"

#include <thread>

using namespace vantor::test;

namespace
{
/** Blocks the module thread inside its frame (the module holds its lock) until released. */
class BlockingFaultListener : public ISignalFaultListener
{
public:
    void signalFaultChanged (const juce::String&, int, bool) override
    {
        entered.signal();
        release.wait (20000);
    }

    juce::WaitableEvent entered, release;
};
}

class DriverPath : public SpectrumModuleFixture
{
};

// The driver thread never waits for the module: blocks keep arriving, and are kept, while the
// module thread is stuck in the middle of a frame holding the module lock.
TEST_F (DriverPath, BlocksArriveWhileAFrameHoldsTheModuleLock)
{
    startModule (4096);
    BlockingFaultListener listener;
    module->setFaultListener (&listener);
    feed (std::vector<float> (4096, 0.0f));   // a change of verdict: the listener is called
    module->getDataSet();
    std::thread moduleStep ([this] { clock->step(); });
    ASSERT_TRUE (listener.entered.wait (20000));

    feed (sine (4096, 1000.0, 0.5));   // each delivery fails the test if it does not return

    listener.release.signal();
    moduleStep.join();
    module->setFaultListener (nullptr);
    const auto set = nextFrame();
    ASSERT_NE (set, nullptr);
    EXPECT_NEAR (sumBins (*set, set->getLevels (false), 940.0, 1060.0), 0.125, 1e-3)
        << "the samples that came during the frame were kept";
}

// What runs on a driver thread allocates nothing, also when the module's ring changes size.
TEST_F (DriverPath, AllocatesNothing)
{
    if (! ScopedAllocationCount::isAvailable())
        GTEST_SKIP() << "the sanitizer's runtime owns the allocator";

    startModule (4096);
    const auto block = sine (512, 1000.0, 0.5);
    const float* channels[] = { block.data(), block.data() };
    nextFrame();   // the first frame asks the ring to grow: the next push moves it over

    CSampleRing reference (8192), measurement (8192);
    CInputSignalSync sync (&reference, &measurement);
    long allocations = 0;
    {
        ScopedAllocationCount count;
        for (int i = 0; i < 20; ++i)
        {
            input->audioBlockReceived (fullName, channels, 2, 512, 48000.0f, 24);
            sync.push (block.data(), nullptr, 512);
            sync.push (nullptr, block.data(), 300);
            sync.push (block.data(), block.data(), 512);
        }
        allocations = count.get();
    }
    EXPECT_EQ (allocations, 0);
    EXPECT_NE (nextFrame(), nullptr);
    EXPECT_GT (reference.getSize(), 0);
}
