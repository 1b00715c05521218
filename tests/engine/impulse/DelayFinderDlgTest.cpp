// The delay-finder dialog on the display the tests run with: its texts and layout, a found delay
// with its distances in feet and metres, "Insert" only after a search, the "ETC" setting, and
// closing during a search.

#include "ImpulseCaptureSupport.h"

#include "app/ConfigKeys.h"
#include "app/ConfigStore.h"
#include "engine/CDelayFinderDlg.h"

#include <gtest/gtest.h>

#include <thread>

using namespace vantor::test;

namespace
{
namespace Keys = ConfigKeys::DelaySettings;

struct DelayRecorder : CDelayFinderDlg::Listener
{
    explicit DelayRecorder (std::vector<float>& list) : delays (list) {}
    void delayFound (float ms) override { delays.push_back (ms); }
    std::vector<float>& delays;
};

/** A picture of the dialog for a look at its layout, when VANTOR_SNAPSHOT_DIR names a folder. */
void saveSnapshot (CDelayFinderDlg& dialog, const juce::String& name)
{
    if (const auto* folder = std::getenv ("VANTOR_SNAPSHOT_DIR"))
    {
        const auto image = dialog.createComponentSnapshot (dialog.getLocalBounds());
        juce::FileOutputStream out (juce::File (folder).getChildFile (name + ".png"));
        out.setPosition (0);
        out.truncate();
        EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }
}

class DelayFinderDialog : public DeviceManagerTest
{
protected:
    void SetUp() override { install ({ { "Scripted", { inputDescription ("Analyser") } } }); }

    /** Opens the dialog on the scripted device: reference input 0, measurement input 1. */
    juce::Component::SafePointer<CDelayFinderDlg> open (int fftSize, float currentDelay)
    {
        return showDelayFinderDialog (nullptr, fftSize, "Scripted: Analyser", 0, "Scripted: Analyser", 1, 48000.0f, 24, 4,
                                      currentDelay, std::make_unique<DelayRecorder> (inserted));
    }

    /** Delivers noise and the same noise 480 samples (10 ms) later, a few times faster than
        real time, until stopFeeding. */
    void startFeeding()
    {
        feeding = std::thread ([this]
        {
            const auto reference = deterministicNoise (480000, 0.5);
            std::vector<double> measurement (reference.size());
            for (size_t i = 0; i < reference.size(); ++i)
                measurement[i] = reference[(i + reference.size() - 480) % reference.size()];
            LoopFeeder feeder (reference, measurement);
            while (! stop)
            {
                if (auto* driver = type().findDevice ("Analyser"))
                    feeder.feed (*driver, 480, 480);
                juce::Thread::sleep (2);
            }
        });
    }

    void TearDown() override
    {
        stop = true;
        if (feeding.joinable())
            feeding.join();
        while (juce::Component::getNumCurrentlyModalComponents() > 0)
            if (auto* modal = juce::Component::getCurrentlyModalComponent())
                modal->exitModalState (0);
        runMessageLoopFor (50);
        ConfigStore::deleteInstance();
        DeviceManagerTest::TearDown();
    }

    std::vector<float> inserted;
    std::thread feeding;
    std::atomic<bool> stop { false };
};
}

TEST (DelayFinderDialogTexts, DelaysAndDistances)
{
    EXPECT_EQ (CDelayFinderDlg::delayText (10.0f), "10.00 ms");
    EXPECT_EQ (CDelayFinderDlg::delayText (-2.345f), "-2.35 ms");
    EXPECT_EQ (CDelayFinderDlg::distanceText (10.0f, false, 1127.35f), "(11.27 ft)");
    EXPECT_EQ (CDelayFinderDlg::distanceText (10.0f, true, 343.6f), "(3.44 m)");
}

TEST_F (DelayFinderDialog, LayoutAndTexts)
{
    auto dialog = open (65536, 5.0f);
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "Delay Finder");
    EXPECT_EQ (dialog->getContent().getWidth(), 300);
    EXPECT_EQ (dialog->getContent().getHeight(), 205);
    EXPECT_EQ (dialog->getLabelText ("fftsize"), "FFT Size: 64k / 1365 ms (4 frames)");
    EXPECT_EQ (dialog->getLabelText ("measuredCaption"), "Measured Delay: ");
    EXPECT_EQ (dialog->getLabelText ("currentCaption"), "Current Delay Setting: ");
    EXPECT_EQ (dialog->getLabelText ("deltaCaption"), "Delta Delay: ");
    EXPECT_EQ (dialog->getLabelText ("current"), "5.00 ms");
    EXPECT_EQ (dialog->getLabelText ("currentDistance"), "(5.64 ft)");   // at 68 degrees F
    EXPECT_EQ (dialog->getLabelText ("measured"), "");
    EXPECT_EQ (dialog->getButton ("Insert").getBounds(), juce::Rectangle<int> (25, 176, 80, 19));
    EXPECT_EQ (dialog->getButton ("Find Delay").getBounds(), juce::Rectangle<int> (110, 176, 80, 19));
    EXPECT_EQ (dialog->getButton ("Cancel").getBounds(), juce::Rectangle<int> (195, 176, 80, 19));
    EXPECT_FALSE (dialog->getButton ("Insert").isEnabled());
    EXPECT_TRUE (dialog->isCurrentlyModal());
    saveSnapshot (*dialog, "DelayFinderDialog");
}

TEST_F (DelayFinderDialog, AFoundDelayIsShownWithItsDistanceAndInsertedOnRequest)
{
    struct Case { bool metric; float temperature; const char* distance; const char* deltaDistance; };
    startFeeding();
    for (const auto& c : { Case { false, 68.0f, "(11.27 ft)", "(5.64 ft)" }, Case { true, 20.0f, "(3.44 m)", "(1.72 m)" } })
    {
        SCOPED_TRACE (c.metric);
        inserted.clear();
        auto* store = ConfigStore::getInstance();
        ASSERT_TRUE (store->createPath ({ Keys::section }));
        store->setValue ({ Keys::section }, Keys::speedOfSoundMetric, c.metric ? "1" : "0");
        store->setFloat ({ Keys::section }, Keys::speedOfSoundTemperature, c.temperature);

        auto dialog = open (65536, 5.0f);
        // While the search runs, "Insert" has nothing to insert.
        ASSERT_TRUE (runMessageLoopUntil ([&] { return dialog->isSearching(); }));
        dialog->getButton ("Insert").triggerClick();
        runMessageLoopFor (50);
        EXPECT_TRUE (inserted.empty());
        ASSERT_NE (dialog, nullptr);

        ASSERT_TRUE (runMessageLoopUntil ([&] { return dialog->getLabelText ("measured").isNotEmpty(); }, 20000));
        EXPECT_EQ (dialog->getLabelText ("measured"), "10.00 ms");
        EXPECT_EQ (dialog->getLabelText ("measuredDistance"), juce::String (c.distance));
        EXPECT_EQ (dialog->getLabelText ("delta"), "5.00 ms");
        EXPECT_EQ (dialog->getLabelText ("deltaDistance"), juce::String (c.deltaDistance));
        EXPECT_DOUBLE_EQ (dialog->getProgress(), 1.0);
        EXPECT_TRUE (dialog->getButton ("Insert").isEnabled());
        saveSnapshot (*dialog, c.metric ? "DelayFinderDialogFoundMetric" : "DelayFinderDialogFound");

        dialog->getButton ("Insert").triggerClick();
        ASSERT_TRUE (runMessageLoopUntil ([&] { return dialog == nullptr; }));
        ASSERT_EQ (inserted.size(), 1u);
        EXPECT_NEAR (inserted.front(), 10.0f, 1.0f / 48.0f);
    }
}

TEST_F (DelayFinderDialog, TheEtcToggleIsStoredWithoutClosingOrRestarting)
{
    auto dialog = open (524288, 0.0f);   // a search that waits 10922 ms before its first frame
    ASSERT_TRUE (runMessageLoopUntil ([&] { return dialog->isSearching(); }));
    dialog->getButton ("ETC").triggerClick();
    runMessageLoopFor (100);
    ASSERT_NE (dialog, nullptr);
    EXPECT_TRUE (dialog->isSearching());
    bool etc = false;
    EXPECT_TRUE (ConfigStore::getInstance()->getBool ({ Keys::section }, Keys::etc, etc, false));
    EXPECT_TRUE (etc);
}

TEST_F (DelayFinderDialog, ClosingDuringASearchEndsAtOnce)
{
    for (const auto* how : { "Cancel", "close button" })
    {
        SCOPED_TRACE (how);
        auto dialog = open (524288, 0.0f);
        ASSERT_TRUE (runMessageLoopUntil ([&] { return dialog->isSearching(); }));
        const auto started = juce::Time::getMillisecondCounter();
        if (juce::String (how) == "Cancel")
            dialog->getButton ("Cancel").triggerClick();
        else
            dialog->closeButtonPressed();
        ASSERT_TRUE (runMessageLoopUntil ([&] { return dialog == nullptr; }));
        EXPECT_LT (juce::Time::getMillisecondCounter() - started, 2000u);
        EXPECT_TRUE (inserted.empty());
        EXPECT_FALSE (manager().isDeviceInUse ("Scripted: Analyser", true));
    }
}
