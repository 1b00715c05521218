// In-graph widgets without a display: the debounced notification on a test clock, value
// ranges, labels, menu choices of the selectors, the slider's sizes and handle, the crop
// toggle, the spectrograph panel's texts, and listeners called with no widget lock held.

#include "graph/CGraphPlot.h"
#include "graph/CMenuProxy.h"
#include "graph/CWidgetCbo.h"
#include "graph/CWidgetIRCrop.h"
#include "graph/CWidgetIRSpectrograph.h"
#include "graph/CWidgetSlider.h"
#include "graph/CWidgetSmoothing.h"
#include "graph/CWidgetTraceStack.h"
#include "graph/CWidgetView.h"
#include "app/ChangeMessageHub.h"

#include <gtest/gtest.h>

#include <future>

namespace
{
// Counts notifications and copies what the widget reports during the call. The chosen text has to
// be read here, because a selector gives an empty one again once its listeners have returned.
struct Recorder : IWidgetListener
{
    void widgetChanged (IWidget* widget) override
    {
        ++count;
        // Sliders and the crop button use this recorder too; for a widget that is no menu selector
        // the cast gives null and no text is added.
        if (auto* selector = dynamic_cast<CWidgetMenuSelector*> (widget))
            texts.add (selector->getChosenText());
        lastY = widget->getValueY();
    }
    int count = 0;
    juce::StringArray texts;
    double lastY = 0.0;
};

const juce::StringArray viewItems { "RTA", "Spectrograph", "Phase", "Magnitude" };
}

TEST (Widget, TenChangesFiveMillisecondsApartNotifyOnceAfterTheInterval)
{
    CWidgetSlider slider ("CohBlanking", "Magnitude1");
    juce::int64 now = 1000;
    // The slider reads its time from this variable and the timer callback is called by hand, so
    // the test needs neither real waiting nor a running message loop.
    slider.setClock ([&now] { return now; });
    Recorder recorder;
    slider.addListener (&recorder);
    for (int i = 1; i <= 10; ++i)
    {
        // The second argument asks for the delayed notification; with false a value is set without
        // one.
        slider.setValueY (0.05 * i, true);
        // The last change falls at 1045 and the loop ends at 1050. More than 20 ms have passed
        // since the first change by then, so a count of 0 shows that each change starts the wait
        // again.
        now += 5;
        slider.timerCallback();
    }
    EXPECT_EQ (recorder.count, 0);
    now += 16;   // 21 ms after the last change
    slider.timerCallback();
    EXPECT_EQ (recorder.count, 1);
    EXPECT_DOUBLE_EQ (recorder.lastY, 0.5);
    // The notification uses up the pending change, so a further tick has nothing to tell.
    slider.timerCallback();
    EXPECT_EQ (recorder.count, 1);
    EXPECT_EQ (slider.getNotifyInterval(), 20);
}

TEST (Widget, AnEqualValueMarksNothingAndTheRangeClampsAndOnlyAnOrderedRangeIsTaken)
{
    CWidgetSlider slider ("S", "P");
    // The value starts at 0.0, so setting it again is no change and starts no timer even though a
    // notification is asked for.
    slider.setValueY (0.0, true);
    EXPECT_FALSE (slider.isChangedY());
    EXPECT_FALSE (slider.isTimerRunning());
    slider.setRangeY (0.0, 1.0);
    // 1.5 is clamped to 1.0, which still differs from the old 0.0, so the value counts as changed
    // although nobody is to be notified.
    slider.setValueY (1.5, false);
    EXPECT_DOUBLE_EQ (slider.getValueY(), 1.0);
    EXPECT_TRUE (slider.isChangedY());
    // A range whose lower end is above its upper end is ignored and 0 to 1 stays in force, which
    // is why -3 below becomes 0.
    slider.setRangeY (2.0, 1.0);
    EXPECT_EQ (slider.getRangeY(), juce::Range<double> (0.0, 1.0));
    slider.setValueY (-3.0, false);
    EXPECT_DOUBLE_EQ (slider.getValueY(), 0.0);
    // Removes only the mark of the change made just above.
    slider.clearValueY();
    EXPECT_FALSE (slider.isChangedY());
}

TEST (Widget, TheLabelFormatsTheValuesItShows)
{
    CWidgetSlider marker ("Ld", "IRLog1");
    marker.setValueX (12.5, false);
    marker.setValueY (-3.25, false);
    EXPECT_EQ (marker.getLabelText(), "");
    // With false the format receives the X value alone; with true it receives X and then Y, so the
    // number of placeholders has to match the flag.
    marker.setLabel ("%.1f ms", false);
    EXPECT_EQ (marker.getLabelText(), "12.5 ms");
    marker.setLabel ("%.1f ms %.2f dB", true);
    EXPECT_EQ (marker.getLabelText(), "12.5 ms -3.25 dB");
    marker.setLabel ({}, true);
    EXPECT_EQ (marker.getLabelText(), "");
}

TEST (Widget, ListenersAreCalledWithNoWidgetLockHeld)
{
    // A listener that waits for another thread setting the widget's value: with the value
    // lock still held by the notification it would wait for ever (a deadlock in the real
    // graph, whose render thread sets values under the graph's, view's and plot's locks).
    struct OtherThreadSetter : IWidgetListener
    {
        void widgetChanged (IWidget* widget) override
        {
            // The value is set from a second thread because a lock held by the notifying thread
            // might let that same thread in again and hide the problem. False keeps the change
            // from asking for another notification.
            auto done = std::async (std::launch::async, [widget] { widget->setValueY (widget->getValueY() + 0.1, false); });
            finished += done.wait_for (std::chrono::seconds (2)) == std::future_status::ready ? 1 : 0;
        }
        int finished = 0;
    };
    // Two listeners also cover the time between calls: the lock must be free for the second
    // listener as well as for the first.
    for (int listenerCount : { 1, 2 })
    {
        CWidgetSlider slider ("S", "P");
        std::vector<OtherThreadSetter> listeners ((size_t) listenerCount);
        for (auto& listener : listeners)
            slider.addListener (&listener);
        slider.notifyListeners();
        for (const auto& listener : listeners)
            EXPECT_EQ (listener.finished, 1) << listenerCount << " listeners";
    }
}

TEST (Widget, MenuChoicesOfTheSelectors)
{
    CWidgetCbo cbo ("IRHistogram", "IRHistogram1");
    Recorder recorder;
    cbo.addListener (&recorder);
    cbo.setItems ({ "Oct RT60", "Oct EDT", "Oct D/R" });
    EXPECT_EQ (cbo.getSelectedText(), "Oct RT60");
    const juce::PopupMenu menu;
    // Menu results count from 1 and 0 means that nothing was picked, so result 3 below is the item
    // at index 2, "Oct D/R".
    cbo.menuItemChosen (menu, 0);   // dismissed
    cbo.menuItemChosen (menu, 1);   // the item shown
    EXPECT_EQ (recorder.count, 0);
    cbo.menuItemChosen (menu, 3);
    EXPECT_EQ (recorder.count, 1);
    EXPECT_EQ (recorder.texts, juce::StringArray { "Oct D/R" });
    EXPECT_EQ (cbo.getSelectedText(), "Oct D/R");
    // The chosen text lasts only for the notification, whereas the selected text stays.
    EXPECT_EQ (cbo.getChosenText(), "");
    cbo.menuItemChosen (menu, 9);   // no such item
    // An empty list is ignored, so the three items stay.
    cbo.setItems ({});
    EXPECT_EQ (cbo.getItems().size(), 3);
    EXPECT_EQ (recorder.count, 1);

    // A view choice is told but not shown until the listener sets the items again.
    CWidgetView view ("WidgetView", "Spectrum1");
    Recorder viewRecorder;
    view.addListener (&viewRecorder);
    view.setItems (viewItems, 0);
    // Result 3 is index 2, "Phase". The listener hears of it while the view still shows index 0,
    // "RTA".
    view.menuItemChosen (menu, 3);
    EXPECT_EQ (viewRecorder.texts, juce::StringArray { "Phase" });
    EXPECT_EQ (view.getCurrentText(), "RTA");

    CWidgetSmoothing smoothing;
    smoothing.setItems ({ "None", "1/3 Oct" });
    // Item texts are matched with their case, and a text that is not found leaves the current item
    // alone.
    EXPECT_FALSE (smoothing.selectItem ("1/3 oct"));
    EXPECT_EQ (smoothing.getCurrentText(), "None");
    EXPECT_TRUE (smoothing.selectItem ("1/3 Oct"));
    EXPECT_EQ (smoothing.getCurrentText(), "1/3 Oct");
}

TEST (Widget, AMenuResultForADeletedWidgetIsDropped)
{
    auto cbo = std::make_unique<CWidgetCbo> ("C", "P");
    cbo->setItems ({ "A", "B" });
    Recorder recorder;
    cbo->addListener (&recorder);
    CMenuProxy live (juce::PopupMenu(), cbo.get());
    // Item 2 is "B" while "A" is shown, so this is a real change and the listener is called.
    live.modalStateFinished (2);
    EXPECT_EQ (recorder.count, 1);
    CMenuProxy late (juce::PopupMenu(), cbo.get());
    cbo.reset();
    // The widget last showed "B", so item 1 would have notified had it been alive; the unchanged
    // count therefore comes from its deletion.
    late.modalStateFinished (1);   // nothing to call: no crash, no notification
    EXPECT_EQ (recorder.count, 1);
}

TEST (Widget, SliderSizesAndHandles)
{
    CWidgetSlider slider ("Ld", "IRLog1");
    EXPECT_EQ (slider.getWidth(), 16.0f);
    slider.setSliderLabel ("Ld");
    const float textWidth = juce::Font (15.0f, juce::Font::bold).getStringWidthFloat ("Ld");
    // The width is a power of two with room for the text and 17 px more: a text 20 px wide needs
    // at least 37, for which 64 is the smallest that fits.
    EXPECT_GE (slider.getWidth(), textWidth + 17.0f);
    EXPECT_TRUE (juce::isPowerOfTwo ((int) slider.getWidth()));
    EXPECT_EQ (slider.getHeight(), 16.0f);
    slider.setSliderLabel ("A much longer label");
    EXPECT_EQ (slider.getWidth(), 256.0f);
    // An empty label brings back the unlabelled size of 16 by 16, so a width grown for a longer
    // text does not stick.
    slider.setSliderLabel ({});
    EXPECT_EQ (slider.getWidth(), 16.0f);
    EXPECT_EQ (slider.getHeight(), 16.0f);

    // Flags 1, 2, 4 and 16 each give a direction and 8 gives none. 12 combines 4 and 8 and also
    // gives 0, so 8 overrides the direction that 4 has alone.
    const std::pair<int, int> directions[] { { 1, -1 }, { 2, 3 }, { 4, 1 }, { 16, 2 }, { 8, 0 }, { 12, 0 } };
    for (auto [flags, direction] : directions)
    {
        slider.setLayoutFlags (flags);
        EXPECT_EQ (slider.getPointerDirection(), direction) << "flags " << flags;
    }
}

TEST (Widget, TwoClicksOnTheCropButtonNotifyTwiceAndLeaveItUntoggled)
{
    CWidgetIRCrop crop;
    Recorder recorder;
    crop.addListener (&recorder);
    crop.clicked (10, 10, true);
    EXPECT_TRUE (crop.isToggled());
    crop.clicked (10, 10, true);
    EXPECT_FALSE (crop.isToggled());
    EXPECT_EQ (recorder.count, 2);
}

TEST (Widget, SpectrographPanelTextsAndFftChoice)
{
    CWidgetIRSpectrograph panel;
    // The second argument is an index from 0, so 1 shows "2048", whereas the menu results further
    // down count from 1.
    panel.setFftItems ({ "1024", "2048", "4096" }, 1);
    panel.setOverlap (0.5f);
    EXPECT_EQ (panel.getPanelTexts(), (juce::StringArray { "Calc", "FFT: 2048", "Overlap: 50 %" }));
    struct ActionRecorder : IWidgetListener
    {
        void widgetChanged (IWidget* widget) override
        {
            auto* p = static_cast<CWidgetIRSpectrograph*> (widget);
            // The action code has to be read inside the call, as it is back at 0 once the
            // notification is over.
            actions.add (juce::String (p->getActionCode()) + " " + p->getFftText());
        }
        juce::StringArray actions;
    } recorder;
    panel.addListener (&recorder);
    panel.menuItemChosen (juce::PopupMenu(), 2);   // the size shown
    panel.menuItemChosen (juce::PopupMenu(), 0);
    panel.menuItemChosen (juce::PopupMenu(), 3);
    // Of the three results only the last is told: 2 is the size already shown and 0 is a dismissed
    // menu.
    EXPECT_EQ (recorder.actions, juce::StringArray { "2 4096" });
    EXPECT_EQ (panel.getActionCode(), 0);
}

TEST (Widget, PlotSlotsFindingAndChangeMessages)
{
    CGraphPlot plot ("Spectrum1");
    plot.setPlotKind (CGraphPlot::spectrumKind);
    auto coherence = std::make_shared<CWidgetSlider> ("CohBlanking", "Magnitude1");
    auto low = std::make_shared<CWidgetSlider> ("SpectroRangeMin", "Spectrum1");
    auto high = std::make_shared<CWidgetSlider> ("SpectroRangeMax", "Spectrum1");
    auto stack = std::make_shared<CWidgetTraceStack> ("WidgetTraceStack:Spectrum1", "Spectrum1");
    plot.addWidget (coherence, CGraphPlot::coherenceBlankingRole);
    plot.addWidget (low, CGraphPlot::spectroMinRole);
    plot.addWidget (high, CGraphPlot::spectroMaxRole);
    plot.addWidget (stack, CGraphPlot::traceStackRole);
    // A null widget must be accepted without harm to the lookups that follow.
    plot.addWidget (nullptr, 0);
    EXPECT_EQ (plot.findWidget ("CohBlanking"), coherence);
    EXPECT_EQ (plot.getTraceStack(), stack);
    EXPECT_EQ (plot.findWidget ("Nothing"), nullptr);

    Recorder coherenceRecorder, lowRecorder, highRecorder;
    EXPECT_TRUE (plot.setWidgetListener (&coherenceRecorder, "CohBlanking"));
    EXPECT_TRUE (plot.setWidgetListener (&lowRecorder, "SpectroRangeMin"));
    EXPECT_TRUE (plot.setWidgetListener (&highRecorder, "SpectroRangeMax"));
    // A listener can be set only on a widget the plot finds by name; otherwise the call reports
    // false.
    EXPECT_FALSE (plot.setWidgetListener (&highRecorder, "Nothing"));

    // Sends through the process-wide hub that the plot listens to. The values are checked straight
    // afterwards with no message loop in between, so delivery has to finish before the call
    // returns.
    const auto send = [] (const char* key, const char* value)
    {
        CChangeMsg message (CChangeMsg::kindConfiguration);
        message.setValue (key, value);
        ChangeMessageHub::getInstance()->sendChangeMessage (message);
    };
    send ("CohBlanking", "0.4");
    // The message key is "SpectroMin" although the slider is named "SpectroRangeMin", so the two
    // names must not be taken as one.
    send ("SpectroMin", "-70");
    send ("SpectroMax", "-20");
    EXPECT_DOUBLE_EQ (coherence->getValueY(), 0.4);
    EXPECT_DOUBLE_EQ (low->getValueY(), -70.0);
    EXPECT_DOUBLE_EQ (high->getValueY(), -20.0);
    EXPECT_FALSE (coherence->isTimerRunning());   // set without telling its listener
    // The two limits, unlike the coherence value, are set with a notification, so their timers are
    // waiting to tell the listeners.
    EXPECT_TRUE (low->isTimerRunning());
    EXPECT_TRUE (high->isTimerRunning());

    plot.clearWidgets();
    EXPECT_EQ (plot.findWidget ("CohBlanking"), nullptr);
}

TEST (Widget, TheHistogramPlotMakesItsSelectorAndFollowsItsChoice)
{
    CGraphPlot plot ("IRHistogram1");
    // Choosing this kind makes the plot create its own selector, so no widget has to be added by
    // hand.
    plot.setPlotKind (CGraphPlot::impulseHistogramKind);
    auto selector = plot.getHistogramSelector();
    ASSERT_NE (selector, nullptr);
    EXPECT_EQ (selector->getItems(), (juce::StringArray { "Oct RT60", "Oct EDT", "Oct D/R", "Oct C10", "Oct C35", "Oct C50", "Oct C80",
                                                          "1/3 RT60", "1/3 EDT", "1/3 D/R", "1/3 C10", "1/3 C35", "1/3 C50", "1/3 C80" }));
    EXPECT_EQ (plot.findWidget ("IRHistogram"), selector);
    // The metric is 1 for values in seconds, such as the first item "Oct RT60", and 0 for
    // decibels.
    EXPECT_EQ (plot.getHistogramMetric(), 1);
    selector->menuItemChosen (juce::PopupMenu(), 3);   // "Oct D/R": decibels
    EXPECT_EQ (plot.getHistogramMetric(), 0);
    // Result 9 is index 8: seven octave items come first, then "1/3 RT60" and "1/3 EDT".
    selector->menuItemChosen (juce::PopupMenu(), 9);   // "1/3 EDT": seconds
    EXPECT_EQ (plot.getHistogramMetric(), 1);
    // Another kind takes the selector out of both its slot and the search by name.
    plot.setPlotKind (CGraphPlot::impulseLogKind);
    EXPECT_EQ (plot.getHistogramSelector(), nullptr);
    EXPECT_EQ (plot.findWidget ("IRHistogram"), nullptr);
}
