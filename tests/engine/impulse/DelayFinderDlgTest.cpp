// The delay-finder dialog on the display the tests run with: its texts and layout, a found delay
// with its distances in feet and metres, "Insert" only after a search, the "ETC" setting, and
// closing during a search.

#include "ImpulseCaptureSupport.h"

#include "app/ConfigKeys.h"
#include "app/CLookAndFeel.h"
#include "app/ConfigStore.h"
#include "engine/CDelayFinderDlg.h"

#include <gtest/gtest.h>

#include <thread>

using namespace vantor::test;

namespace
{
namespace Keys = ConfigKeys::DelaySettings;

// Stores reported delays in a list owned by the fixture. The recorder itself is handed over to the
// dialog code, so the list is held by reference and can still be read once the dialog has closed.
// It must outlive every dialog that reports to it.
struct DelayRecorder : CDelayFinderDlg::Listener
{
    explicit DelayRecorder (std::vector<float>& list) : delays (list) {}
    void delayFound (float ms) override { delays.push_back (ms); }
    std::vector<float>& delays;
};

/** A picture of the dialog for a look at its layout, when VANTOR_SNAPSHOT_DIR names a folder. */
void saveSnapshot (CDelayFinderDlg& dialog, const juce::String& name)
{
    // Without the variable nothing is drawn or written, so ordinary runs leave no files behind.
    if (const auto* folder = std::getenv ("VANTOR_SNAPSHOT_DIR"))
    {
        const auto image = dialog.createComponentSnapshot (dialog.getLocalBounds());
        juce::FileOutputStream out (juce::File (folder).getChildFile (name + ".png"));
        // A JUCE file stream opens an existing file at its end. Going back to 0 and truncating
        // replaces an older picture instead of appending to it.
        out.setPosition (0);
        out.truncate();
        EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }
}

class DelayFinderDialog : public DeviceManagerTest
{
protected:
    // The device type and input named here together form "Scripted: Analyser", the name that open
    // and the in-use check pass on.
    void SetUp() override { install ({ { "Scripted", { inputDescription ("Analyser") } } }); }

    /** Opens the dialog on the scripted device: reference input 0, measurement input 1. */
    juce::Component::SafePointer<CDelayFinderDlg> open (int fftSize, float currentDelay)
    {
        // The returned SafePointer turns null when the dialog is deleted, which is how the tests
        // notice that it has closed.
        return showDelayFinderDialog (nullptr, fftSize, "Scripted: Analyser", 0, "Scripted: Analyser", 1, 48000.0f, 24, 4,
                                      currentDelay, std::make_unique<DelayRecorder> (inserted));
    }

    /** Delivers noise and the same noise 480 samples (10 ms) later, a few times faster than
        real time, until stopFeeding. */
    void startFeeding()
    {
        // Feeding needs its own thread because the test's thread is busy running the message loop.
        // It ends when TearDown sets stop.
        feeding = std::thread ([this]
        {
            const auto reference = deterministicNoise (480000, 0.5);
            std::vector<double> measurement (reference.size());
            // The shift wraps around: measurement[480] is reference[0] and measurement[0] is
            // reference[479520]. The delay of 480 samples therefore also holds across the seam if
            // the ten seconds of noise are repeated.
            for (size_t i = 0; i < reference.size(); ++i)
                measurement[i] = reference[(i + reference.size() - 480) % reference.size()];
            LoopFeeder feeder (reference, measurement);
            while (! stop)
            {
                // The device is looked up anew in each round and a null is skipped, so feeding may
                // start before a dialog has opened it.
                if (auto* driver = type().findDevice ("Analyser"))
                    feeder.feed (*driver, 480, 480);
                juce::Thread::sleep (2);
            }
        });
    }

    // The order matters. The feeder thread uses the fixture's device type, so it is stopped and
    // joined first; destroying a thread that is still joinable would end the program. Open dialogs
    // are then dismissed, and the message loop runs briefly because JUCE delivers the end of a
    // modal state asynchronously. The settings store and the base fixture go last, when no dialog
    // should need them.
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
    // Atomic because the test's thread writes it while the feeder thread reads it.
    std::atomic<bool> stop { false };
};
}

TEST (DelayFinderDialogTexts, DelaysAndDistances)
{
    EXPECT_EQ (CDelayFinderDlg::delayText (10.0f), "10.00 ms");
    EXPECT_EQ (CDelayFinderDlg::delayText (-2.345f), "-2.35 ms");
    // The last argument is the speed of sound per second in the unit shown: 0.010 s * 1127.35 ft/s
    // = 11.27 ft, and 0.010 s * 343.6 m/s = 3.44 m.
    EXPECT_EQ (CDelayFinderDlg::distanceText (10.0f, false, 1127.35f), "(11.27 ft)");
    EXPECT_EQ (CDelayFinderDlg::distanceText (10.0f, true, 343.6f), "(3.44 m)");
}

TEST_F (DelayFinderDialog, LayoutAndTexts)
{
    auto dialog = open (65536, 5.0f);
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "Delay Finder");
    // Three buttons of 80 pixels with two gaps of 5 make 250, and that row is centred; a width of
    // 300 would put left at 25.
    const int width = dialog->getContent().getWidth(), left = (width - 250) / 2;
    EXPECT_GE (width, 300);
    EXPECT_EQ (dialog->getContent().getHeight(), 205);
    // 65536 samples at 48000 Hz last 1365.3 ms, shown without decimals.
    EXPECT_EQ (dialog->getLabelText ("fftsize"), "FFT Size: 64k / 1365 ms (4 frames)");
    EXPECT_EQ (dialog->getLabelText ("measuredCaption"), "Measured Delay: ");
    EXPECT_EQ (dialog->getLabelText ("currentCaption"), "Current Delay Setting: ");
    EXPECT_EQ (dialog->getLabelText ("deltaCaption"), "Delta Delay: ");
    EXPECT_EQ (dialog->getLabelText ("current"), "5.00 ms");
    EXPECT_EQ (dialog->getLabelText ("currentDistance"), "(5.64 ft)");   // at 68 degrees F
    // The measured value stays empty until a search has found something; later tests use this as
    // their signal.
    EXPECT_EQ (dialog->getLabelText ("measured"), "");
    EXPECT_EQ (dialog->getButton ("Insert").getBounds(), juce::Rectangle<int> (left, 176, 80, 19));
    EXPECT_EQ (dialog->getButton ("Find Delay").getBounds(), juce::Rectangle<int> (left + 85, 176, 80, 19));
    EXPECT_EQ (dialog->getButton ("Cancel").getBounds(), juce::Rectangle<int> (left + 170, 176, 80, 19));
    EXPECT_FALSE (dialog->getButton ("Insert").isEnabled());
    EXPECT_TRUE (dialog->isCurrentlyModal());
    saveSnapshot (*dialog, "DelayFinderDialog");
}

namespace
{
/** WCAG's contrast ratio of two colours (1 .. 21). */
double contrastRatio (juce::Colour a, juce::Colour b)
{
    // Relative luminance: each channel is first made linear, then weighted. The weights add up to
    // 1, so white gives 1 and black 0, and the ratio below becomes 1.05 / 0.05 = 21.
    const auto luminance = [] (juce::Colour c)
    {
        const auto linear = [] (float v) { return v <= 0.03928f ? v / 12.92 : std::pow ((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear (c.getFloatRed()) + 0.7152 * linear (c.getFloatGreen()) + 0.0722 * linear (c.getFloatBlue());
    };
    const double la = luminance (a), lb = luminance (b);
    // Taking the larger value on top makes the order of the two colours irrelevant.
    return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
}
}

// In the program's look, every text of the dialog is in the one 14-point size, whole in its
// label (the value and distance columns room for the widest delay and distance), no label on
// another, and each reads against the dialog's background at a contrast of at least 4.5.
TEST_F (DelayFinderDialog, EveryTextStandsWholeInOneReadableSize)
{
    CLookAndFeel lookAndFeel;
    // Set before any dialog opens, so that labels take their fonts and colours from the program's
    // look.
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    // One frame lasts about 341 ms at the first size and almost 11 seconds at the second, so the
    // size label is tried with a short and a long text.
    for (const int fftSize : { 16384, 524288 })
    {
        SCOPED_TRACE (fftSize);
        // A current delay of -1000 ms fills that column with a text as wide as the one measured
        // against below.
        auto dialog = open (fftSize, -1000.0f);
        ASSERT_NE (dialog, nullptr);
        auto& content = dialog->getContent();
        std::vector<juce::Label*> labels;
        for (auto* child : content.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                labels.push_back (label);
        // A fixed count keeps the loop below from passing just because labels were missing.
        ASSERT_EQ (labels.size(), 11u);
        const auto background = dialog->getBackgroundColour();
        for (auto* label : labels)
        {
            // Captions end in a space, as in "Delta Delay: ", which needs no room of its own.
            const auto text = label->getText().trimEnd();
            const auto font = label->getFont();
            const auto room = label->getWidth() - label->getBorderSize().getLeftAndRight();
            EXPECT_EQ (font.getHeight(), 14.0f) << text;
            EXPECT_LE (font.getStringWidthFloat (text), (float) room) << "\"" << text << "\" does not fit";
            const auto role = label->getName();
            // The measured and delta labels are still empty here, so their own text would fit any
            // width; the widest delay is measured in its place.
            if (role == "measured" || role == "current" || role == "delta")
                EXPECT_LE (font.getStringWidthFloat ("-1000.00 ms"), (float) room) << role;
            if (role.endsWith ("Distance"))
                EXPECT_LE (font.getStringWidthFloat ("(-1125.33 ft)"), (float) room) << role;
            EXPECT_TRUE (content.getLocalBounds().contains (label->getBounds())) << text;
            EXPECT_GE (contrastRatio (label->findColour (juce::Label::textColourId), background), 4.5) << text;
            for (auto* other : labels)
                if (other != label)
                    EXPECT_FALSE (label->getBounds().intersects (other->getBounds())) << text << " / " << other->getText();
        }
        saveSnapshot (*dialog, "DelayFinderDialogWhole" + juce::String (fftSize));
        // The dialog is dismissed and the loop run so that it can go before the next size opens or
        // the look is withdrawn.
        dialog->exitModalState (0);
        runMessageLoopFor (50);
    }
    // The look is a local object, so JUCE is put back to its own default before it goes out of
    // scope.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

TEST_F (DelayFinderDialog, AFoundDelayIsShownWithItsDistanceAndInsertedOnRequest)
{
    struct Case { bool metric; float temperature; const char* distance; const char* deltaDistance; };
    startFeeding();
    // 68 degrees F equals 20 degrees C, so both cases describe the same speed of sound. The delta
    // is 10 ms found minus 5 ms set, which halves the distance: 5.64 of 11.27 ft and 1.72 of 3.44
    // m.
    for (const auto& c : { Case { false, 68.0f, "(11.27 ft)", "(5.64 ft)" }, Case { true, 20.0f, "(3.44 m)", "(1.72 m)" } })
    {
        SCOPED_TRACE (c.metric);
        // Emptied for each case, so that the count of one after "Insert" belongs to this dialog
        // alone.
        inserted.clear();
        auto* store = ConfigStore::getInstance();
        ASSERT_TRUE (store->createPath ({ Keys::section }));
        // Unit and temperature are stored before the dialog opens, and the temperature is given in
        // the scale that goes with the unit.
        store->setValue ({ Keys::section }, Keys::speedOfSoundMetric, c.metric ? "1" : "0");
        store->setFloat ({ Keys::section }, Keys::speedOfSoundTemperature, c.temperature);

        auto dialog = open (65536, 5.0f);
        // While the search runs, "Insert" has nothing to insert.
        ASSERT_TRUE (runMessageLoopUntil ([&] { return dialog->isSearching(); }));
        // triggerClick only posts the click, so the loop has to run before its effect, or the lack
        // of one, can be judged.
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
        // The tolerance is one sample at 48 kHz, about 0.021 ms.
        EXPECT_NEAR (inserted.front(), 10.0f, 1.0f / 48.0f);
    }
}

TEST_F (DelayFinderDialog, TheEtcToggleIsStoredWithoutClosingOrRestarting)
{
    // No feeder runs here, so the search cannot finish and is still under way when the toggle is
    // clicked.
    auto dialog = open (524288, 0.0f);   // a search that waits 10922 ms before its first frame
    ASSERT_TRUE (runMessageLoopUntil ([&] { return dialog->isSearching(); }));
    dialog->getButton ("ETC").triggerClick();
    runMessageLoopFor (100);
    ASSERT_NE (dialog, nullptr);
    EXPECT_TRUE (dialog->isSearching());
    bool etc = false;
    // The default passed is false and etc starts as false, so a true result has to come from the
    // stored setting.
    EXPECT_TRUE (ConfigStore::getInstance()->getBool ({ Keys::section }, Keys::etc, etc, false));
    EXPECT_TRUE (etc);
}

TEST_F (DelayFinderDialog, ClosingDuringASearchEndsAtOnce)
{
    // Both ways of closing must behave alike, and the second pass also opens the device again
    // after the first released it.
    for (const auto* how : { "Cancel", "close button" })
    {
        SCOPED_TRACE (how);
        auto dialog = open (524288, 0.0f);
        ASSERT_TRUE (runMessageLoopUntil ([&] { return dialog->isSearching(); }));
        // Timing starts once the search is running, so opening the dialog does not count.
        const auto started = juce::Time::getMillisecondCounter();
        if (juce::String (how) == "Cancel")
            dialog->getButton ("Cancel").triggerClick();
        else
            dialog->closeButtonPressed();
        ASSERT_TRUE (runMessageLoopUntil ([&] { return dialog == nullptr; }));
        // Two seconds is far less than the nearly 11 seconds of one frame, so a close that waited
        // for a full frame would fail. The unsigned difference stays right even if the millisecond
        // counter wraps.
        EXPECT_LT (juce::Time::getMillisecondCounter() - started, 2000u);
        EXPECT_TRUE (inserted.empty());
        // Closing must also give the input back, not just remove the window.
        EXPECT_FALSE (manager().isDeviceInUse ("Scripted: Analyser", true));
    }
}
