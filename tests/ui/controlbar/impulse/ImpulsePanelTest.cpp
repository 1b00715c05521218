// The impulse control panel on its own with a stand-in impulse view: its controls and lists,
// the stored "IRAnalysis" keys, Start / Stop / Record / Cont, the status line and the layout
// when the scroll bar comes and goes.

#include "ImpulsePanelSupport.h"

#include "../ControlBarWindowFixture.h"

#include "TestSupport.h"

#include "app/ChangeMessageHub.h"
#include "app/ConfigStore.h"
#include "app/Localiser.h"
#include "ui/controlbar/panels/CCtrlPanelIR.h"
#include "ui/controlbar/panels/CMeasurementCtrlIR.h"

#include <thread>

using vantor::test::descendant;
using vantor::test::itemsOf;
using vantor::test::pick;
using vantor::test::runMessageLoopUntil;

namespace
{
int storedInt (const juce::String& key, int defaultValue = -1)
{
    // Starts at the default, so a missing key reads as -1, which none of the lists here stores;
    // Broadband, for instance, is stored as 0.
    int value = defaultValue;
    ConfigStore::getInstance()->getInt ({ "IRAnalysis" }, key, value, defaultValue);
    return value;
}

// Goes past the panel straight into the store: a living panel keeps its old choice until a
// configuration message or a rebuild.
void store (const juce::String& key, int value)
{
    ConfigStore::getInstance()->setValue ({ "IRAnalysis" }, key, juce::String (value));
}

// The key alone tells the panel what to reload, so the value stays empty.
void sendConfigurationMessage (const juce::String& key)
{
    CChangeMsg message (CChangeMsg::kindConfiguration);
    message.setValue (key, "");
    ChangeMessageHub::getInstance()->sendChangeMessage (message);
}
}

// Holds a panel together with everything it points to or calls back. The view, recorder and clock
// value have to outlive the panel, so they are declared before it and TearDown destroys it first.
class ImpulsePanel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Installed before the panel is built, with a presenter that collects alerts in a list
        // instead of showing them.
        auto* localiser = new Localiser();
        localiser->setClock ([this] { return now; });
        localiser->setPresenter (std::make_unique<vantor::test::CountingPresenter> (alerts));
        Localiser::setInstance (localiser);
        makePanel();
    }

    void TearDown() override
    {
        // The panel goes first, while the store and the localiser it works with are still there.
        panel.reset();
        ConfigStore::deleteInstance();
        Localiser::setInstance (nullptr);
    }

    // Also serves as a restart: the new panel takes its choices from whatever the store holds by
    // then. References from combo() or button() taken before this call dangle afterwards.
    void makePanel()
    {
        // Assigning alone would build the new panel while the old one still existed, so for a
        // moment two panels would share the view and the store.
        panel.reset();
        panel = std::make_unique<CCtrlPanelIR> (&view);
        // The same hand-moved time as the localiser's, and needed again for every new panel.
        panel->setAlertClock ([this] { return now; });
        panel->addListener (&configurations);
        panel->setSize (CCtrlPanelIR::panelWidth, 600);
        panel->setVisible (true);   // as the view shows it
        // Drops whatever building and showing the panel reported, so a test sees just the calls it
        // causes.
        view.calls.clear();
    }

    // Searches by name on each call; a missing name or a wrong type ends the test program.
    juce::ComboBox& combo (const juce::String& name) { return descendant<juce::ComboBox> (*panel, name); }
    juce::Button& button (const juce::String& name) { return descendant<juce::Button> (*panel, name); }

    /** A user's click on a button: a toggling button changes its state first. */
    void press (const juce::String& name)
    {
        auto& b = button (name);
        // A real click flips the state before the handler runs. Doing it without a notification
        // keeps the handler to the one call below.
        if (b.getClickingTogglesState())
            b.setToggleState (! b.getToggleState(), juce::dontSendNotification);
        // Calls the handler directly, so the button's enabled state is not consulted; tests check
        // that separately.
        panel->buttonClicked (&b);
    }

    // Keeps the list order, so index 0 is the first item shown.
    juce::StringArray labels (const juce::ComboBox& box)
    {
        juce::StringArray texts;
        for (const auto& [text, id] : itemsOf (box))
            texts.add (text);
        return texts;
    }

    // Declared first and therefore destroyed last, after everything that may still use the home
    // folder.
    vantor::test::ScopedFreshHome home;
    // In milliseconds; it moves only when a test adds to it.
    juce::int64 now = 1'000'000;
    juce::StringArray alerts;
    vantor::test::StandInImpulseView view;
    vantor::test::ConfigurationRecorder configurations;
    std::unique_ptr<CCtrlPanelIR> panel;
};

//==============================================================================
TEST_F (ImpulsePanel, ControlsSitInTheViewportWithTheirLabelsAndLists)
{
    EXPECT_EQ (panel->getName(), "CtrlPanel");
    EXPECT_EQ (button ("Impulse Response").getBounds(), juce::Rectangle<int> (7, 10, 170, 19));
    EXPECT_EQ (button ("Impulse Response").getParentComponent(), panel.get());
    // The viewport starts at 45 and leaves 3 pixels at the bottom, so it is 552 high here.
    EXPECT_EQ (panel->getViewport().getBounds(), juce::Rectangle<int> (5, 45, 179, 600 - 45 - 3));
    auto* content = panel->getViewport().getViewedComponent();
    ASSERT_NE (content, nullptr);
    // 262 pixels of content fit into those 552, so no scroll bar takes any width and the places
    // below are the full-width ones.
    EXPECT_EQ (content->getBounds().withZeroOrigin(), juce::Rectangle<int> (0, 0, 179, 40 + 177 + 45));

    struct Place { const char* name; juce::Rectangle<int> bounds; };
    // Positions are relative to the scrolled content. The columns share a right edge: four buttons
    // of 41 from x 7 end at 171, as do the status line (7 + 164) and the wide lists (51 + 120).
    for (const auto& p : { Place { "CboFFT", { 51, 0, 120, 20 } }, Place { "CboAvg", { 51, 25, 120, 20 } },
                           Place { "CboGroup", { 51, 63, 98, 20 } }, Place { "BtnConfig", { 152, 63, 20, 19 } },
                           Place { "CboMeas", { 51, 88, 98, 20 } }, Place { "BtnStart", { 7, 113, 41, 19 } },
                           Place { "BtnStop", { 48, 113, 41, 19 } }, Place { "BtnRecord", { 89, 113, 41, 19 } },
                           Place { "Cont", { 130, 113, 41, 19 } }, Place { "Status", { 7, 137, 164, 18 } },
                           Place { "CtrlMeas", { 7, 160, 164, 40 } }, Place { "CboFilters", { 51, 217, 120, 20 } },
                           Place { "CboBand", { 51, 242, 120, 20 } } })
    {
        auto& c = descendant (*panel, p.name);
        EXPECT_EQ (c.getBounds(), p.bounds) << p.name;
        EXPECT_EQ (c.getParentComponent(), content) << p.name;
    }

    // Labels: three attached on the left with 5 more pixels of right border, three at x 0.
    std::map<juce::String, juce::Label*> labelsByText;
    // All captions carry the component name "Lbl", so they are told apart by their text.
    for (auto* child : content->getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getName() == "Lbl")
            labelsByText[label->getText()] = label;
    for (const auto* text : { "FFT:", "Avg:", "Tab:" })
    {
        // A caption that does not exist gives a null entry here, which the next check turns into a
        // failure before it is used.
        auto* label = labelsByText[text];
        ASSERT_NE (label, nullptr) << text;
        EXPECT_TRUE (label->isAttachedOnLeft()) << text;
        // Measured against a fresh label, so the check does not depend on the library's default
        // border.
        EXPECT_EQ (label->getBorderSize().getRight(), juce::Label().getBorderSize().getRight() + 5) << text;
    }
    EXPECT_EQ (labelsByText["FFT:"]->getAttachedComponent(), &combo ("CboFFT"));
    for (const auto& [text, y] : { std::pair<const char*, int> ("TF Pair:", 88), { "Filters:", 217 }, { "Band:", 242 } })
    {
        auto* label = labelsByText[text];
        ASSERT_NE (label, nullptr) << text;
        EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (0, y, 50, 20)) << text;
        EXPECT_EQ (label->getFont().getHeight(), 14.0f);
        EXPECT_EQ (label->getJustificationType(), juce::Justification (juce::Justification::centredRight));
    }

    using Items = std::vector<std::pair<juce::String, int>>;
    // The item id is the number of averages itself. "None" is 1 because a JUCE combo box reserves
    // id 0 for no selection.
    EXPECT_EQ (itemsOf (combo ("CboAvg")), (Items { { "None", 1 }, { "2", 2 }, { "4", 4 }, { "8", 8 }, { "16", 16 },
                                                    { "32", 32 }, { "64", 64 }, { "128", 128 }, { "256", 256 } }));
    // The id is the denominator of the octave fraction, 1 or 3, and it is what gets stored under
    // "Filter".
    EXPECT_EQ (itemsOf (combo ("CboFilters")), (Items { { "Octave", 1 }, { "1/3 Octave", 3 } }));
    EXPECT_EQ (combo ("CboAvg").getSelectedId(), 1);
    EXPECT_EQ (combo ("CboFilters").getSelectedId(), 1);
    EXPECT_EQ (combo ("CboBand").getText(), "Broadband");
    // Nothing is stored in the fresh home, so this is the default size.
    EXPECT_EQ (combo ("CboFFT").getSelectedId(), 16384);

    using B = juce::Button;
    EXPECT_TRUE (button ("BtnStart").getClickingTogglesState());
    EXPECT_TRUE (button ("BtnRecord").getClickingTogglesState());
    EXPECT_TRUE (button ("Cont").getClickingTogglesState());
    EXPECT_FALSE (button ("BtnStop").getClickingTogglesState());
    // Only inner edges are joined: the outer buttons connect on one side, the two middle ones on
    // both. The casts are there because a single flag is an enum value while the getter returns an
    // int.
    EXPECT_EQ (button ("BtnStart").getConnectedEdgeFlags(), (int) B::ConnectedOnRight);
    EXPECT_EQ (button ("BtnStop").getConnectedEdgeFlags(), B::ConnectedOnLeft | B::ConnectedOnRight);
    EXPECT_EQ (button ("BtnRecord").getConnectedEdgeFlags(), B::ConnectedOnLeft | B::ConnectedOnRight);
    EXPECT_EQ (button ("Cont").getConnectedEdgeFlags(), (int) B::ConnectedOnLeft);
    auto& status = descendant<juce::Label> (*panel, "Status");
    EXPECT_EQ (status.getFont().getHeight(), 13.0f);
    EXPECT_EQ (status.getJustificationType(), juce::Justification (juce::Justification::centred));
    EXPECT_TRUE (status.getText().isEmpty());
}

TEST_F (ImpulsePanel, TheScrollBarTakesItsWidthFromTheListsButtonsAndStatusLine)
{
    struct Layout { int wideList, narrowList, buttonWidth, configX, rowX, statusWidth; };
    // Measures the controls anew on each call, since every resize may move them.
    auto layout = [&] {
        return Layout { combo ("CboFFT").getWidth(), combo ("CboGroup").getWidth(), button ("BtnStart").getWidth(),
                        button ("BtnConfig").getX(), panel->getRow().getX(), descendant (*panel, "Status").getWidth() };
    };
    auto check = [&] (const Layout& expected, bool barShown) {
        const auto shown = panel->getViewport().getVerticalScrollBar().isVisible();
        // Inside a lambda a failed ASSERT leaves only the lambda; the test goes on with the next
        // size.
        ASSERT_EQ (shown, barShown);
        const auto l = layout();
        EXPECT_EQ (l.wideList, expected.wideList);
        EXPECT_EQ (l.narrowList, expected.narrowList);
        EXPECT_EQ (l.buttonWidth, expected.buttonWidth);
        EXPECT_EQ (l.configX, expected.configX);
        EXPECT_EQ (l.rowX, expected.rowX);
        EXPECT_EQ (l.statusWidth, expected.statusWidth);
        for (const auto* name : { "CboAvg", "CboFilters", "CboBand" })
            EXPECT_EQ (combo (name).getWidth(), expected.wideList) << name;
        EXPECT_EQ (combo ("CboMeas").getWidth(), expected.narrowList);
        // The four buttons edge to edge from Start's place.
        int x = 7;
        for (const auto* name : { "BtnStart", "BtnStop", "BtnRecord", "Cont" })
        {
            EXPECT_EQ (button (name).getBounds(), juce::Rectangle<int> (x, 113, expected.buttonWidth, 19)) << name;
            x += expected.buttonWidth;
        }
    };

    // With the bar, lists lose 6 pixels and the configure button moves left by the same 6, which
    // keeps its gap of 3 to the narrow list. Buttons shrink from 41 to 39, the row moves from x 7
    // to x 1 and the status line loses 10.
    const Layout hidden { 120, 98, 41, 152, 7, 164 }, shown { 114, 92, 39, 146, 1, 154 };
    check (hidden, false);
    // A height of 150 leaves 150 - 45 - 3 = 102 pixels for 262 pixels of content, so the bar
    // appears.
    panel->setSize (CCtrlPanelIR::panelWidth, 150);
    check (shown, true);
    panel->setSize (CCtrlPanelIR::panelWidth, 600);
    // Back at the old size each value has to be the original one, so widths must not be taken off
    // step by step.
    check (hidden, false);
}

//==============================================================================
TEST_F (ImpulsePanel, TheFFTListOffersFiveSecondsAtTheRateAndEachItemsFrameLength)
{
    // No global rate (no data manager): 48 kHz.
    using Items = std::vector<std::pair<juce::String, int>>;
    // The id is the size in samples and the time is size / 48 cut down to whole milliseconds:
    // 16384 / 48 = 341.3 gives 341, and 128 / 48 = 2.7 gives 2. The power-of-two sizes count a k
    // as 1024, but 240k is 240000 samples, five seconds at 48 kHz.
    const Items expected {
        { "512k / 10922 ms", 524288 }, { "256k / 5461 ms", 262144 }, { "240k / 5000 ms", 240000 }, { "128k / 2730 ms", 131072 },
        { "64k / 1365 ms", 65536 },    { "32k / 682 ms", 32768 },    { "16k / 341 ms", 16384 },    { "8k / 170 ms", 8192 },
        { "4k / 85 ms", 4096 },        { "2k / 42 ms", 2048 },       { "1k / 21 ms", 1024 },       { "512 / 10 ms", 512 },
        { "256 / 5 ms", 256 },         { "128 / 2 ms", 128 },
    };
    EXPECT_EQ (itemsOf (combo ("CboFFT")), expected);

    // A pick is stored and reaches the view; the five-second size comes back at the next start.
    pick (combo ("CboFFT"), "240k / 5000 ms");
    EXPECT_EQ (storedInt ("FFT"), 240000);
    EXPECT_EQ (view.calls, juce::StringArray ("setFFTSize"));
    EXPECT_EQ (panel->getSelectedFFTSize(), 240000);
    // The new panel has only the stored number to go by, and that number is not a power of two.
    makePanel();
    EXPECT_EQ (panel->getSelectedFFTSize(), 240000);

    // A size the list does not offer selects 16384.
    store ("FFT", 100000);
    // The stored size is read only while the panel is being built, so the store call above needs
    // this rebuild to count.
    makePanel();
    EXPECT_EQ (panel->getSelectedFFTSize(), 16384);
}

TEST_F (ImpulsePanel, StoredChoicesComeBackAtConfigAndOnlyTheFFTListAtDevice)
{
    // Left of the semicolon is what is stored, right of it what the panel should make of it. Each
    // key falls back on its own: the last row keeps 128 and filter 3 although its averages and
    // band are unknown.
    struct Case { int fft, averages, filter, band; int expectFft, expectAverages, expectFilter; const char* expectBand; };
    const Case cases[] {
        { 65536, 256, 3, 20, 65536, 256, 3, "1 kHz" },      // 256 averages survive a restart
        { 4096, 128, 1, 7, 4096, 128, 1, "1 kHz" },
        { 1000, 3, 5, 2, 16384, 1, 1, "31.5 Hz" },          // unknown values: defaults
        { 128, 512, 3, 99, 128, 1, 3, "Broadband" },
    };
    for (const auto& c : cases)
    {
        store ("FFT", c.fft);
        store ("Avg", c.averages);
        store ("Filter", c.filter);
        store ("Band", c.band);
        // Sent on the message thread, so it takes effect before the call returns and the checks
        // can follow without running the loop.
        sendConfigurationMessage ("Config");
        EXPECT_EQ (panel->getSelectedFFTSize(), c.expectFft) << c.fft;
        EXPECT_EQ (panel->getSelectedAverages(), c.expectAverages) << c.averages;
        EXPECT_EQ (panel->getSelectedFilterFraction(), c.expectFilter) << c.filter;
        // The stored band is the position in the list of the chosen filter, with Broadband as 0,
        // so the filter has to be restored first: 1 kHz is number 20 among the third octaves but
        // number 7 among the octaves.
        EXPECT_EQ (combo ("CboBand").getText(), c.expectBand) << c.band;
    }
    // Restoring settings is not a user's pick, so the view hears nothing, not even about a new FFT
    // size.
    EXPECT_TRUE (view.calls.isEmpty());

    // "Device" rebuilds only the FFT list; a message from another thread comes round to the
    // message thread first.
    store ("FFT", 8192);
    // Changed in the store as well, to show that the device message leaves it unread.
    store ("Avg", 2);
    std::thread sender ([] { sendConfigurationMessage ("device"); });
    // The sender has finished before the loop runs, so the change seen below is made by the
    // message thread.
    sender.join();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return panel->getSelectedFFTSize() == 8192; }));
    // Still the 1 that the last case fell back to, not the stored 2.
    EXPECT_EQ (panel->getSelectedAverages(), 1);

    // The user's picks are stored as item ids.
    pick (combo ("CboAvg"), "256");
    EXPECT_EQ (storedInt ("Avg"), 256);
    pick (combo ("CboAvg"), "None");
    EXPECT_EQ (storedInt ("Avg"), 1);
    // Unlike an FFT size, a new number of averages is stored without a call to the view.
    EXPECT_TRUE (view.calls.isEmpty());
}

//==============================================================================
TEST_F (ImpulsePanel, BandListsFollowTheRateAndTheCentreIsTheNominalOne)
{
    auto& filters = combo ("CboFilters");
    auto& bands = combo ("CboBand");
    // The rate and the filter together set the upper end: at 44.1 kHz third octaves reach 16 kHz
    // while octaves stop at 8 kHz. A rate of 0 gives the same list as 48 kHz, and 96 kHz adds no
    // octave above 16 kHz.
    struct Case { int rate; const char* filter; const char* first; const char* last; };
    for (const auto& c : { Case { 48000, "Octave", "16 Hz", "16 kHz" }, Case { 48000, "1/3 Octave", "12.5 Hz", "20 kHz" },
                           Case { 44100, "Octave", "16 Hz", "8 kHz" }, Case { 44100, "1/3 Octave", "12.5 Hz", "16 kHz" },
                           Case { 0, "1/3 Octave", "12.5 Hz", "20 kHz" }, Case { 96000, "Octave", "16 Hz", "16 kHz" } })
    {
        // Has to rebuild the list by itself. When the filter is already the selected one, as in
        // the fifth case, the pick below changes nothing and sends no notification.
        panel->setSampleRate (c.rate);
        pick (filters, c.filter);
        const auto texts = labels (bands);
        // Stops here on a short list, because the checks below index the first band and the last
        // item.
        ASSERT_GE (texts.size(), 3) << c.rate << c.filter;
        EXPECT_EQ (texts[0], "Broadband");
        EXPECT_EQ (texts[1], c.first) << c.rate << " " << c.filter;
        EXPECT_EQ (texts[texts.size() - 1], c.last) << c.rate << " " << c.filter;
        // Item ids are the band's index in the table + 2.
        EXPECT_EQ (bands.getItemId (1), 2);
        // Ids run one ahead of the position because Broadband takes id 1, so the last item's id
        // equals the number of items.
        EXPECT_EQ (bands.getItemId (texts.size() - 1), texts.size());
    }

    // 44.1 kHz octaves stop at the last band whose exact centre is at most 8820 Hz: 7943 Hz
    // is in, 15849 Hz is not.
    panel->setSampleRate (44100);
    // Octave is still selected from the last case, so it is the new rate that shortens the list.
    pick (filters, "Octave");
    EXPECT_FALSE (labels (bands).contains ("16 kHz"));
    EXPECT_TRUE (labels (bands).contains ("8 kHz"));

    panel->setSampleRate (48000);
    pick (filters, "1/3 Octave");
    for (const auto* label : { "31.5 Hz", "1 kHz", "1.25 kHz", "3.15 kHz", "12.5 kHz" })
        EXPECT_TRUE (labels (bands).contains (label)) << label;

    // A band pick is stored (item id - 1) and reaches the view, which reads the nominal centre.
    struct Pick { const char* label; float centre; };
    // Each pick differs from the current item; choosing the same one again would send no
    // notification. Broadband reads as centre 0 and is stored as 0.
    for (const auto& p : { Pick { "1 kHz", 1000.0f }, Pick { "31.5 Hz", 31.5f }, Pick { "12.5 kHz", 12500.0f }, Pick { "Broadband", 0.0f } })
    {
        // Cleared for each pick, so exactly one call per pick is expected.
        view.calls.clear();
        pick (bands, p.label);
        EXPECT_FLOAT_EQ (panel->getSelectedBandCentre(), p.centre) << p.label;
        EXPECT_EQ (storedInt ("Band"), bands.getSelectedId() - 1) << p.label;
        EXPECT_EQ (view.calls, juce::StringArray ("selectAnalysisBand")) << p.label;
    }

    // Changing Filters rebuilds the list on Broadband without telling the view or writing
    // "Band".
    pick (bands, "1 kHz");
    // This is 20, the place of 1 kHz among the third octaves. It stays stored after the switch to
    // octaves even though the list then shows Broadband.
    const int band = storedInt ("Band");
    view.calls.clear();
    pick (filters, "Octave");
    EXPECT_EQ (bands.getText(), "Broadband");
    EXPECT_EQ (storedInt ("Filter"), 1);
    EXPECT_EQ (storedInt ("Band"), band);
    EXPECT_TRUE (view.calls.isEmpty());
    EXPECT_FLOAT_EQ (panel->getSelectedBandCentre(), 0.0f);

    // The view starts a new impulse on broadband without hearing back.
    pick (bands, "1 kHz");
    view.calls.clear();
    panel->selectBroadband();
    EXPECT_EQ (bands.getText(), "Broadband");
    EXPECT_TRUE (view.calls.isEmpty());
}

TEST_F (ImpulsePanel, BandLabelsReadAsTheNominalCentres)
{
    // From 1000 Hz upwards the label changes to kHz, and decimals appear only where needed: 1250
    // gives "1.25 kHz" but 1000 gives "1 kHz".
    for (const auto& [centre, text] : { std::pair<double, const char*> (31.5, "31.5 Hz"), { 125.0, "125 Hz" }, { 1000.0, "1 kHz" },
                                        { 1250.0, "1.25 kHz" }, { 3150.0, "3.15 kHz" }, { 12500.0, "12.5 kHz" }, { 20000.0, "20 kHz" } })
        EXPECT_EQ (CCtrlPanelIR::bandLabel (centre), text) << centre;
}

//==============================================================================
TEST_F (ImpulsePanel, RecordAndContExcludeEachOtherAndStartStopDriveTheView)
{
    // Cont on, then Record: Cont goes off; and the other way round.
    press ("Cont");
    EXPECT_TRUE (button ("Cont").getToggleState());
    press ("BtnRecord");
    EXPECT_TRUE (button ("BtnRecord").getToggleState());
    EXPECT_FALSE (button ("Cont").getToggleState());
    press ("Cont");
    EXPECT_FALSE (button ("BtnRecord").getToggleState());
    // The view hears only about Cont: switched on, switched off by Record, switched on again.
    // Record itself is reported no earlier than at Start.
    EXPECT_EQ (view.calls, juce::StringArray ({ "continuous", "single", "continuous" }));

    // Record, then Start: a recording, Cont disabled; Stop ends it and enables both.
    press ("Cont");
    // Cont was switched off just before, so Record goes on here without another "single" reaching
    // the view.
    press ("BtnRecord");
    view.calls.clear();
    press ("BtnStart");
    EXPECT_EQ (view.calls, juce::StringArray ("startRecording"));
    // While recording, the other mode is locked so that it cannot switch Record off in the middle
    // of a run.
    EXPECT_FALSE (button ("Cont").isEnabled());
    EXPECT_TRUE (button ("BtnRecord").isEnabled());
    press ("BtnStop");
    // Stop has to know which kind of run it ends: a recording gets stopRecording, a capture
    // stopCapture.
    EXPECT_EQ (view.calls, juce::StringArray ({ "startRecording", "stopRecording" }));
    EXPECT_TRUE (button ("Cont").isEnabled());
    EXPECT_TRUE (button ("BtnRecord").isEnabled());
    // Stop also releases Start; otherwise the next press would toggle it off instead of starting.
    EXPECT_FALSE (button ("BtnStart").getToggleState());

    // A capture: Record disabled until Stop; Start toggled off stops too.
    press ("BtnRecord");
    // Record stayed on after Stop, so the press above switches it off and the next Start is a
    // capture.
    view.calls.clear();
    press ("BtnStart");
    EXPECT_EQ (view.calls, juce::StringArray ("startCapture"));
    EXPECT_FALSE (button ("BtnRecord").isEnabled());
    EXPECT_TRUE (button ("Cont").isEnabled());
    // The second press toggles Start off, which ends the capture just as Stop does.
    press ("BtnStart");
    EXPECT_EQ (view.calls, juce::StringArray ({ "startCapture", "stopCapture" }));
    EXPECT_TRUE (button ("BtnRecord").isEnabled());
    EXPECT_TRUE (alerts.isEmpty());
}

TEST_F (ImpulsePanel, StartErrorsShowOnceASecondAndAFailedRecordingStops)
{
    view.captureError = "No TF Pair";
    press ("BtnStart");
    // Only 400 ms after the first alert, so the same error at the next press must stay silent.
    now += 400;
    // Without the release, the next press would toggle Start off and stop instead of trying again.
    panel->releaseStartButton();   // the view stops a failed capture
    press ("BtnStart");
    EXPECT_EQ (alerts, juce::StringArray ("No TF Pair"));
    // Now 1500 ms after the alert that was shown, so the error may appear again.
    now += 1100;
    panel->releaseStartButton();
    press ("BtnStart");
    EXPECT_EQ (alerts, juce::StringArray ({ "No TF Pair", "No TF Pair" }));

    panel->releaseStartButton();
    press ("BtnStop");
    press ("BtnRecord");
    view.calls.clear();
    view.recordingError = "Cannot record";
    // Far beyond the one-second limit, so the recording error cannot be held back by the earlier
    // alerts.
    now += 5000;
    press ("BtnStart");
    // After a failed recording the panel calls stopRecording itself and releases Start, whereas a
    // failed capture waits for releaseStartButton.
    EXPECT_EQ (view.calls, juce::StringArray ({ "startRecording", "stopRecording" }));
    // An index past the end of a StringArray gives an empty string, so a missing alert fails here
    // without a crash.
    EXPECT_EQ (alerts[2], "Cannot record");
    EXPECT_FALSE (button ("BtnStart").getToggleState());
    EXPECT_TRUE (button ("Cont").isEnabled());
}

TEST_F (ImpulsePanel, TitleAndConfigureAskForTheirPagesAndControlsLockOut)
{
    // A default-constructed Uuid is a new random one, not the null id.
    const juce::Uuid tab;
    juce::StringPairArray tabs;
    tabs.set (tab.toString(), "Room");
    // Maps each tab's id to its name. Selection goes by id, but the configure request further down
    // carries the name "Room".
    panel->setGroups (tabs);
    panel->selectGroup (tab);
    press ("Impulse Response");
    press ("BtnConfig");
    // Both requests have to be there before they are indexed; they arrive in the order of the
    // presses.
    ASSERT_EQ (configurations.requests.size(), 2);
    EXPECT_EQ (configurations.requests[0].getAllKeys(), juce::StringArray ("optionsTab"));
    EXPECT_EQ (configurations.requests[0]["optionsTab"], "4");
    EXPECT_EQ (configurations.requests[1].getAllKeys(), juce::StringArray ("groupName"));
    EXPECT_EQ (configurations.requests[1]["groupName"], "Room");

    // The lock leaves Start, Stop, Cont and the status line usable, so a run can still be ended
    // while the choices are frozen.
    panel->setControlsEnabled (false);
    for (const auto* name : { "Impulse Response", "CboFFT", "CboAvg", "CboGroup", "CboMeas", "BtnConfig", "BtnRecord", "CtrlMeas",
                              "CboFilters", "CboBand" })
        EXPECT_FALSE (descendant (*panel, name).isEnabled()) << name;
    for (const auto* name : { "BtnStart", "BtnStop", "Cont", "Status" })
        EXPECT_TRUE (descendant (*panel, name).isEnabled()) << name;
    panel->setControlsEnabled (true);
    EXPECT_TRUE (button ("BtnConfig").isEnabled());
    // A second switch on the same button: it goes off although the controls have just been enabled
    // again.
    panel->setNotificationsEnabled (false);
    EXPECT_FALSE (button ("BtnConfig").isEnabled());
}

TEST_F (ImpulsePanel, StatusTextFromAnotherThreadShowsWithinATickAndTheLastOneWins)
{
    auto& status = descendant<juce::Label> (*panel, "Status");
    // Five texts are set from the worker thread, none of which can show before the message loop
    // runs.
    std::thread worker ([this] {
        for (int frame = 1; frame <= 4; ++frame)
            panel->setStatusText (juce::String::formatted ("Processing frame %d of %d", frame, 4));
        panel->setStatusText ("Ready");
    });
    // All texts are in place before the loop starts, so the label can go straight to the last one.
    worker.join();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return status.getText() == "Ready"; }));
    EXPECT_EQ (panel->getStatusText(), "Ready");

    // A text whose tick the hiding of the panel stopped shows once it is visible again.
    panel->setStatusText ("Processing frame 1 of 2");
    // Hidden before the loop has run again, so the text set above has had no tick to reach the
    // label.
    panel->setVisible (false);
    // The condition is never true, so the loop runs for its full 150 ms, giving a tick that had
    // not stopped the time to show itself.
    runMessageLoopUntil ([] { return false; }, 150);
    EXPECT_EQ (status.getText(), "Ready");
    // Showing the panel has to start the ticks again by itself; no new text is set to trigger
    // them.
    panel->setVisible (true);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return status.getText() == "Processing frame 1 of 2"; }));
}
