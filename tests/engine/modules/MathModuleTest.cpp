/*
 * Checks what a CMathModuleSpectrum does apart from analysing samples: its default settings, its
 * two lists of listeners and the start and stop of its thread. The modules are built directly,
 * without a device. Both listener classes append to a log that several instances share, so that
 * one vector shows who was told and in which order. Only the thread test runs the module, and a
 * stepped clock paces it.
 */
#include "ModuleTestSupport.h"

#include <mutex>

using namespace vantor::test;

namespace
{
class RecordingDelayListener : public IDelayListener
{
public:
    explicit RecordingDelayListener (std::vector<juce::String>& sharedLog, const char* tag) : log (sharedLog), name (tag) {}

    void delayChanged (const juce::String& moduleName, float ms) override
    {
        log.push_back (name + " " + moduleName + " " + juce::String (ms, 2));
    }

    // Refers to the test's own vector, which has to be declared before the listener and outlive
    // it.
    std::vector<juce::String>& log;
    juce::String name;
};

class DeletionListener : public IMathModule::Listener
{
public:
    DeletionListener (std::vector<juce::String>& sharedLog, const char* tag) : log (sharedLog), name (tag) {}

    void mathModuleDeleted (IMathModule* module) override
    {
        log.push_back (name + " " + module->getName());
        module->removeListener (this);   // harmless: it has left the list already
    }

    std::vector<juce::String>& log;
    juce::String name;
};
}

TEST (MathModule, StartsWithTheDefaults)
{
    CMathModuleSpectrum module ("Meas 1", "Mic", 2);
    EXPECT_EQ (module.getName(), "Meas 1");
    EXPECT_EQ (module.getSourceName(), "Mic");
    EXPECT_EQ (module.getChannel(), 2);
    EXPECT_EQ (module.getFFTSize(), 16384);
    // The frame length stays 0 until setFFTSize is called, although an FFT size of 16384 is
    // already reported. After the call below the two agree.
    EXPECT_EQ (module.getFrameLength(), 0);
    EXPECT_EQ (module.getDelay(), 0.0f);
    EXPECT_EQ (module.getPeriodMs(), 42);
    EXPECT_EQ (module.getWindowType(), 6);
    EXPECT_EQ (module.getAverageCount(), 0);
    EXPECT_EQ (module.getAveragingName(), "");
    EXPECT_FALSE (module.isRunning());
    EXPECT_EQ (module.getDataSet(), nullptr);

    module.setFFTSize (65536);
    EXPECT_EQ (module.getFFTSize(), 65536);
    EXPECT_EQ (module.getFrameLength(), 65536);
    module.setWindowType (3);
    EXPECT_EQ (module.getWindowType(), 3);
}

TEST (MathModule, DelayChangesReachEveryDelayListener)
{
    std::vector<juce::String> log;
    RecordingDelayListener first (log, "first"), second (log, "second");
    CMathModuleSpectrum module ("Meas 1", "Mic", 0);
    module.addSettingsListener (&first);
    // A null listener must not enter the list, or the next notification would call through it.
    module.addSettingsListener (nullptr);
    module.addSettingsListener (&second);

    module.setDelay (12.5f);
    EXPECT_EQ (module.getDelay(), 12.5f);
    module.notifySettingsListeners (3.0f);
    module.removeSettingsListener (&first);
    // Only the second listener is left, and the negative delay reaches it unclamped.
    module.setDelay (-1.0f);

    EXPECT_EQ (log, (std::vector<juce::String> { "first Meas 1 12.50", "second Meas 1 12.50",
                                                 "first Meas 1 3.00", "second Meas 1 3.00",
                                                 "second Meas 1 -1.00" }));
}

TEST (MathModule, ListenersHearOfTheDeletionLastAddedFirst)
{
    std::vector<juce::String> log;
    DeletionListener a (log, "a"), b (log, "b"), c (log, "c"), removed (log, "removed");
    {
        // The inner scope destroys the module before the log is compared, while the listeners
        // outlive it.
        CMathModuleSpectrum module ("Meas 1", "Mic", 0);
        module.addListener (&a);
        module.addListener (&b);
        module.addListener (&a);   // already there
        module.addListener (&removed);
        module.addListener (&c);
        module.removeListener (&removed);
    }
    // Adding a twice neither tells it twice nor moves it: moved behind b, the order would be c, a,
    // b.
    EXPECT_EQ (log, (std::vector<juce::String> { "c Meas 1", "b Meas 1", "a Meas 1" }));
}

TEST (MathModule, StartsAndStopsItsThreadOnRequest)
{
    auto clock = std::make_shared<SteppedClock>();
    CMathModuleSpectrum module ("Meas 1", "Mic", 0);
    module.setClock (clock);
    module.setRunning (true);
    // A repeated start needs no second stop: the single one below ends the run.
    module.setRunning (true);
    EXPECT_TRUE (module.isRunning());
    EXPECT_TRUE (clock->step()) << "the thread waits its period";
    module.setRunning (false);
    EXPECT_FALSE (module.isRunning());
    module.setRunning (true);
    EXPECT_TRUE (module.isRunning());
}   // the destructor stops the running thread
