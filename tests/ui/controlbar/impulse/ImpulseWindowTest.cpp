// The impulse control panel and its row in a real top-level window beside a real graph, with a
// stand-in impulse view, on the JACK dummy server and the generator's loopback: the TF Pair
// list from the data manager's tabs, the FFT list at the global rate, and a user choosing,
// starting and typing with real clicks and keys, checked on the screen and in the stored keys.

#include "ImpulsePanelSupport.h"

#include "../ControlBarWindowFixture.h"

#include "app/ConfigStore.h"
#include "data/CMeasurementLive.h"
#include "ui/controlbar/panels/CCtrlPanelIR.h"
#include "ui/controlbar/panels/CMeasurementCtrlIR.h"

#include <thread>

using vantor::test::ConfigurationRecorder;
using vantor::test::ControlBarWindowFixture;
using vantor::test::descendant;
using vantor::test::itemsOf;
using vantor::test::pick;
using vantor::test::runMessageLoopUntil;

namespace
{
/** The graph on the left and the impulse panel on the right, as the view places them. */
class ImpulseBench : public juce::Component
{
public:
    explicit ImpulseBench (ICtrlPanelIR::Owner& view) : panel (&view)
    {
        addAndMakeVisible (graph);
        addAndMakeVisible (panel);
    }

    void resized() override
    {
        graph.setBounds (0, 0, 300, getHeight());
        panel.setBounds (getWidth() - 196, 0, CCtrlPanelIR::panelWidth, getHeight() - 10);
    }

    CGraph graph { "GraphIRAnalysis" };
    CCtrlPanelIR panel;
};

int storedInt (const juce::String& key)
{
    int value = -1;
    ConfigStore::getInstance()->getInt ({ "IRAnalysis" }, key, value, -1);
    return value;
}

/** Pixels of the area clearly lighter than the background: the text drawn there. */
int textPixels (const juce::Image& shot, juce::Rectangle<int> area)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += shot.getPixelAt (x, y).getBrightness() > 0.5f ? 1 : 0;
    return count;
}
}

class ImpulseWindow : public ControlBarWindowFixture
{
protected:
    void SetUp() override
    {
        ControlBarWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        auto content = std::make_unique<ImpulseBench> (view);
        bench = content.get();
        openWindow ("Impulse panel", std::move (content), bench->graph, 520, 560);
        view.calls.clear();
    }

    CCtrlPanelIR& panel() { return bench->panel; }
    CMeasurementCtrlIR& row() { return panel().getRow(); }
    juce::ComboBox& combo (const juce::String& name) { return descendant<juce::ComboBox> (panel(), name); }

    /** A transfer function (kind 1) or spectrum (0) of the tab, both inputs on the generator's
        loopback unless a reference source is given; a live average for kinds 2 and 3. Its id. */
    juce::String add (int kind, const juce::String& name, const juce::String& tab = "Tab", const juce::String& referenceSource = {},
                      const juce::String& referenceChannel = {})
    {
        bool made = false;
        if (kind >= 2)
            made = manager().createLiveAverage (kind - 2, tab, name);
        else
            made = manager().createMeasurement (tab, kind, 16384, name, generatorSource, loopbackChannel,
                                                kind == 1 ? (referenceSource.isEmpty() ? generatorSource : referenceSource) : juce::String(),
                                                kind == 1 ? (referenceChannel.isEmpty() ? loopbackChannel : referenceChannel) : juce::String());
        return made ? manager().findGroup (tab)->findMeasurementByName (name)->getId() : juce::String();
    }

    /** The window's tabs as the view hands them to the panel, then one of them shown. */
    void showTabs (const juce::StringArray& tabs, const juce::String& shown = "Tab")
    {
        juce::StringPairArray list;
        for (const auto& tab : tabs)
            list.set (manager().findGroup (tab)->getUuidString(), tab);
        panel().setGroups (list);
        panel().selectGroup (uuidOf (shown));
    }

    juce::Rectangle<int> inWindow (juce::Component& c)
    {
        return window->getWindow().getLocalArea (c.getParentComponent(), c.getBounds());
    }

    /** Opens the list with a click and moves the highlight by steps (negative up), then Return. */
    bool chooseWithKeys (juce::ComboBox& box, int steps)
    {
        if (! driver->click (box) || ! runMessageLoopUntil ([] { return vantor::test::isTopModalShowing(); }))
            return false;
        for (int i = 0; i < std::abs (steps); ++i)
            if (! driver->key (steps < 0 ? "Up" : "Down"))
                return false;
        return driver->key ("Return");
    }

    vantor::test::StandInImpulseView view;
    ImpulseBench* bench = nullptr;
};

//==============================================================================
TEST_F (ImpulseWindow, TheTFPairListHoldsTheTabsLiveTransferFunctionsByMemberPosition)
{
    // Members in list order: the spectrum, then the transfer-function family A, average, B.
    ASSERT_TRUE (add (0, "S").isNotEmpty());
    ASSERT_TRUE (add (1, "A").isNotEmpty());
    ASSERT_TRUE (add (3, "A Avg").isNotEmpty());
    ASSERT_TRUE (add (1, "B").isNotEmpty());
    ASSERT_TRUE (manager().createGroup ("Vantor", "Spectra", {}) != nullptr);
    ASSERT_TRUE (add (0, "S2", "Spectra").isNotEmpty());
    ASSERT_TRUE (manager().createGroup ("Vantor", "Room", {}) != nullptr);
    ASSERT_TRUE (add (1, "R", "Room").isNotEmpty());

    using Items = std::vector<std::pair<juce::String, int>>;
    auto& pairs = combo ("CboMeas");
    showTabs ({ "Tab", "Spectra", "Room" });
    EXPECT_EQ (itemsOf (pairs), (Items { { "A", 2 }, { "B", 4 } }));
    EXPECT_EQ (pairs.getText(), "A");
    EXPECT_EQ (view.sourceTab, uuidOf ("Tab"));
    EXPECT_EQ (view.sourcePair, "A");
    EXPECT_EQ (row().getMeasurementName(), "A");

    // The user picks B; a refill keeps it.
    pick (pairs, "B");
    EXPECT_EQ (view.sourcePair, "B");
    panel().updateMeasurementList();
    EXPECT_EQ (pairs.getText(), "B");

    // A tab of spectra only: nothing to capture from.
    showTabs ({ "Tab", "Spectra", "Room" }, "Spectra");
    EXPECT_TRUE (itemsOf (pairs).empty());
    EXPECT_EQ (view.sourceTab, uuidOf ("Spectra"));
    EXPECT_EQ (view.sourcePair, "");

    // The shown tab renamed: still selected, its list refreshed.
    showTabs ({ "Tab", "Spectra", "Room" }, "Room");
    ASSERT_TRUE (manager().renameGroup ("Room", "Hall"));
    view.calls.clear();
    showTabs ({ "Tab", "Spectra", "Hall" }, "Hall");
    auto& tabs = combo ("CboGroup");
    EXPECT_EQ (tabs.getText(), "Hall");
    EXPECT_EQ (itemsOf (pairs), (Items { { "R", 1 } }));

    // The shown tab gone: nothing selected, the TF Pair list empty, the view told.
    juce::StringPairArray without;
    for (const auto* tab : { "Tab", "Spectra" })
        without.set (manager().findGroup (tab)->getUuidString(), tab);
    panel().setGroups (without);
    EXPECT_EQ (tabs.getSelectedId(), 0);
    EXPECT_TRUE (itemsOf (pairs).empty());
    EXPECT_TRUE (view.sourceTab.isNull());
    EXPECT_EQ (view.sourcePair, "");

    // A user's tab pick activates that tab in the data manager.
    struct Activations : IChangeMessageListener
    {
        Activations() { ChangeMessageHub::getInstance()->addListener (this); }
        ~Activations() override { ChangeMessageHub::getInstance()->removeListener (this); }
        void changeMessageReceived (const CChangeMsg& message) override
        {
            if (message.getValue ("Groups") == "GroupActivated")
                names.add (message.getValue ("ChangeSource"));
        }
        juce::StringArray names;
    } activations;
    pick (tabs, "Tab");
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! activations.names.isEmpty(); }));
    EXPECT_EQ (activations.names, juce::StringArray ("Tab"));
    EXPECT_EQ (pairs.getText(), "A");
}

TEST_F (ImpulseWindow, TheFFTListFollowsTheGlobalRate)
{
    ASSERT_EQ (manager().getSampleRate(), 48000);
    ConfigStore::getInstance()->setValue ({ "IRAnalysis" }, "FFT", "240000");
    panel().restoreSettings();
    auto& fft = combo ("CboFFT");
    EXPECT_EQ (fft.getSelectedId(), 240000);
    EXPECT_EQ (fft.getText(), "240k / 5000 ms");

    // At 44.1 kHz the data manager's device message rebuilds the list: five seconds are
    // 220500 samples, and the stored 240000 is no longer offered.
    manager().setGlobalSampleRate (44100, 0);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return fft.indexOfItemId (220500) == 2; }));
    EXPECT_TRUE (fft.getItemText (2).endsWith (" / 5000 ms"));
    EXPECT_EQ (fft.getSelectedId(), 16384);
    EXPECT_EQ (fft.getText(), "16k / 371 ms");
    EXPECT_EQ (fft.getNumItems(), 14);
}

//==============================================================================
TEST_F (ImpulseWindow, AUserChoosesSizeAndAveragesStartsAndReadsTheStatusLine)
{
    ASSERT_TRUE (add (1, "Pair").isNotEmpty());
    showTabs ({ "Tab" });
    auto& fft = combo ("CboFFT");
    auto& averages = combo ("CboAvg");
    auto& status = descendant<juce::Label> (panel(), "Status");
    ASSERT_EQ (fft.getSelectedId(), 16384);

    // "64k" is two above "16k"; "4" two below "None".
    ASSERT_TRUE (chooseWithKeys (fft, -2));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return fft.getSelectedId() == 65536; }));
    ASSERT_TRUE (chooseWithKeys (averages, 2));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return averages.getSelectedId() == 4; }));
    EXPECT_EQ (storedInt ("FFT"), 65536);
    EXPECT_EQ (storedInt ("Avg"), 4);
    EXPECT_EQ (fft.getText(), "64k / 1365 ms");

    // Start: the view captures from the pair; its worker reports each frame, then "Ready".
    std::unique_ptr<std::thread> worker;
    int shownFrames = 0;
    auto& start = descendant<juce::Button> (panel(), "BtnStart");
    ASSERT_TRUE (driver->clickUntil (start, [&] { return view.calls.contains ("startCapture"); }));
    EXPECT_TRUE (start.getToggleState());
    EXPECT_FALSE (descendant (panel(), "BtnRecord").isEnabled());
    EXPECT_EQ (view.sourcePair, "Pair");
    EXPECT_EQ (panel().getSelectedAverages(), 4);
    EXPECT_EQ (panel().getSelectedFFTSize(), 65536);

    const auto statusArea = inWindow (status);
    auto shot = screenshot ("StatusEmpty");
    EXPECT_LT (textPixels (shot, statusArea), 5);
    for (int frame = 1; frame <= 4; ++frame)
    {
        const auto text = juce::String::formatted ("Processing frame %d of %d", frame, 4);
        std::thread ([&] { panel().setStatusText (text); }).join();
        ASSERT_TRUE (runMessageLoopUntil ([&] { return status.getText() == text; }));
        shot = screenshot ("StatusFrame" + juce::String (frame));
        EXPECT_GT (textPixels (shot, statusArea), 40) << frame;
        ++shownFrames;
    }
    std::thread ([&] { panel().setStatusText ("Ready"); }).join();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return status.getText() == "Ready"; }));
    const int readyPixels = textPixels (screenshot ("StatusReady"), statusArea);
    EXPECT_GT (readyPixels, 20);
    EXPECT_LT (readyPixels, textPixels (shot, statusArea));   // "Ready" is shorter than a frame line
    EXPECT_EQ (shownFrames, 4);

    // Stop: the capture ends and Record is back.
    ASSERT_TRUE (driver->clickUntil (descendant (panel(), "BtnStop"), [&] { return view.calls.contains ("stopCapture"); }));
    EXPECT_FALSE (start.getToggleState());
    EXPECT_TRUE (descendant (panel(), "BtnRecord").isEnabled());
}

TEST_F (ImpulseWindow, TheRowTakesATypedDelayAndItsMetersShowTheGenerator)
{
    const auto id = add (1, "Pair");
    ASSERT_TRUE (id.isNotEmpty());
    ASSERT_TRUE (switchGenerator (true));
    showTabs ({ "Tab" });
    ASSERT_EQ (row().getMeasurementName(), "Pair");
    // Both inputs on one device: one level signal, and the reference meter still follows
    // its channel.
    EXPECT_EQ (row().getAttachedSignalCount(), 1);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return row().getMeasurementLevel() > -60.0f && row().getReferenceLevel() > -60.0f; }, 10000));

    auto& field = descendant<juce::TextEditor> (row(), "TxtDelay");
    EXPECT_EQ (field.getText(), "0.00");
    ASSERT_TRUE (typeInto (field, "12.5")) << field.getText();
    ASSERT_TRUE (driver->key ("Return"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return field.getText() == "12.50"; }));
    EXPECT_FLOAT_EQ (live (id)->getDelay(), 12.5f);
    EXPECT_FALSE (field.hasKeyboardFocus (false));

    // Escape brings back the measurement's delay.
    ASSERT_TRUE (typeInto (field, "7")) << field.getText();
    ASSERT_TRUE (driver->key ("Escape"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return field.getText() == "12.50"; }));
    EXPECT_FLOAT_EQ (live (id)->getDelay(), 12.5f);

    // Off the screen (a parent hidden, the panel taken out) the row lets go of the device
    // and its meters stop ticking; back on the screen it takes the device and ticks again.
    EXPECT_TRUE (row().isTicking());
    bench->setVisible (false);
    EXPECT_EQ (row().getAttachedSignalCount(), 0);
    EXPECT_FALSE (row().isTicking());
    bench->setVisible (true);
    EXPECT_EQ (row().getAttachedSignalCount(), 1);
    EXPECT_TRUE (row().isTicking());
    auto& panelRef = panel();
    bench->removeChildComponent (&panelRef);
    EXPECT_EQ (row().getAttachedSignalCount(), 0);
    EXPECT_FALSE (row().isTicking());
    bench->addAndMakeVisible (panelRef);
    EXPECT_EQ (row().getAttachedSignalCount(), 1);
    EXPECT_TRUE (row().isTicking());

    // The meters on the screen: green on the measurement meter, blue on the reference one.
    auto& measurementMeter = descendant (row(), "MeterMea");
    auto& referenceMeter = descendant (row(), "MeterRef");
    ASSERT_TRUE (runMessageLoopUntil ([&] { return dynamic_cast<CMeterCtrl&> (measurementMeter).getLevel() > -60.0f; }));
    const auto shot = screenshot ("RowMeters");
    EXPECT_GT (vantor::test::countPixelsOfColour (shot, inWindow (measurementMeter), juce::Colour (0xFF04B104)), 20);
    EXPECT_GT (vantor::test::countPixelsOfColour (shot, inWindow (referenceMeter), juce::Colour (0xFF568CE5)), 20);
}

TEST_F (ImpulseWindow, PeakToDelayNeedsAnImpulseAndTheRowFollowsTheSelection)
{
    const auto id = add (1, "Pair");
    ASSERT_TRUE (id.isNotEmpty());
    const auto systemChannel = manager().getSourceChannelNames ("system")[0];
    const auto apart = add (1, "Apart", "Tab", "system", systemChannel);
    ASSERT_TRUE (apart.isNotEmpty());
    ASSERT_TRUE (manager().setDelay (3.0f, id));
    showTabs ({ "Tab" });
    auto& field = descendant<juce::TextEditor> (row(), "TxtDelay");
    EXPECT_EQ (field.getText(), "3.00");

    // No impulse: "P" leaves the user's delay alone; with one, the peak becomes the delay.
    auto& peak = descendant (row(), "BtnPeakToDelay");
    ASSERT_TRUE (driver->click (peak));
    runMessageLoopUntil ([] { return false; }, 200);
    EXPECT_FLOAT_EQ (live (id)->getDelay(), 3.0f);
    view.peakMs = 20.25;
    ASSERT_TRUE (driver->clickUntil (peak, [&] { return live (id)->getDelay() != 3.0f; }));
    EXPECT_FLOAT_EQ (live (id)->getDelay(), 20.25f);
    EXPECT_EQ (field.getText(), "20.25");

    // Inputs on two devices: two level signals; the other pair's delay is its own.
    pick (combo ("CboMeas"), "Apart");
    EXPECT_EQ (row().getAttachedSignalCount(), 2);
    EXPECT_EQ (field.getText(), "0.00");

    // No tab: nothing attached, and a typed delay stays in the field.
    row().setMeasurement (juce::Uuid::null(), {});
    EXPECT_EQ (row().getAttachedSignalCount(), 0);
    EXPECT_EQ (field.getText(), "0.00");
    ASSERT_TRUE (typeInto (field, "5")) << field.getText();
    ASSERT_TRUE (driver->key ("Return"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! field.hasKeyboardFocus (false); }));
    EXPECT_EQ (field.getText(), "5");
    // A tab without that measurement: the field goes back to 0.00.
    row().setMeasurement (uuidOf ("Tab"), "Nothing");
    row().setDelay (4.0f);
    EXPECT_EQ (field.getText(), "0.00");
    EXPECT_FLOAT_EQ (live (id)->getDelay(), 20.25f);
}
