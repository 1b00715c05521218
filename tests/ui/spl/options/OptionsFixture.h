#pragma once

// The SPL options page and its dialogs over scripted devices: a source "Desk" whose "Mic" is
// calibrated (94 dB) and whose "In 2" is not, and a calibrated 10EaZy meter "Meter". Windows
// open at the screen's top left and are driven with real X input.

#include "DataManagerFixture.h"
#include "XDriver.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include "audio/SignalGeneratorEngine.h"
#include "spl/SPLEngine.h"
#include "ui/spl/BroadbandMeterController.h"

namespace vantor::test
{
class SplOptionsTest : public DataManagerTest
{
protected:
    SplOptionsTest()
    {
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
        scan ({ deviceWithInputs ("Desk", 2), deviceWithInputs ("10EaZy", 1), deviceWithInputs ("Rack", 12) });
        auto desk = makeSource ("Desk", "Scripted: Desk", { 0, 1 });
        desk->rebuildChannels ({ "Mic", "In 2" }, { 0, 1 }, { 94.0f, 0.0f }, {}, {});
        manager().addSource (std::move (desk));
        auto meter = makeSource ("Meter", "Scripted: 10EaZy", { 0 });
        meter->rebuildChannels ({ "SPL" }, { 0 }, { 100.0f }, {}, {});
        meter->setCalibratedDevice (true);
        manager().addSource (std::move (meter));
        deskId = manager().findSourceByName ("Desk")->getSourceId();
        meterId = manager().findSourceByName ("Meter")->getSourceId();
        controller.refreshDevices();
    }

    ~SplOptionsTest() override
    {
        if (auto* alert = findAlertWindow())
            alert->exitModalState (0);
        driver.reset();
        window.reset();
        engine.getLogger().setLogging (false);
        controller.shutdown();
        SignalGeneratorEngine::deleteInstance();   // made by refreshDevices
        runMessageLoopFor (50);
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    /** Shows the content in a window of its own at the screen's top left, with X's focus. */
    void show (juce::Component& content, const juce::String& title)
    {
        window = std::make_unique<juce::DocumentWindow> (title, juce::Colours::darkgrey, 0);
        window->setUsingNativeTitleBar (true);
        window->setContentNonOwned (&content, true);
        window->setTopLeftPosition (0, 0);
        window->setVisible (true);
        driver = std::make_unique<XDriver> (*window);
        ASSERT_TRUE (driver->focus());
    }

    /** A click into the editor, its text selected and replaced by what is typed, then keys. */
    bool typeInto (juce::Component& editor, const juce::String& text, const juce::String& then = "Return")
    {
        return driver->click (editor) && driver->key ("ctrl+a") && (text.isEmpty() ? driver->key ("BackSpace") : driver->type (text))
               && (then.isEmpty() || driver->key (then));
    }

    RecordingLookAndFeel lookAndFeel;
    SPLEngine engine;
    BroadbandMeter::Controller controller { engine };
    int deskId = 0, meterId = 0;
    std::unique_ptr<juce::DocumentWindow> window;
    std::unique_ptr<XDriver> driver;
    const juce::File artefacts { VANTOR_ARTEFACTS_DIR };
};
}
