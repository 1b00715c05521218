// The "Input Meters" window over the data manager with scripted devices and a USB interface on
// replayed HID reports: strip layouts, window sizes and placement on displays of chosen sizes,
// change messages, and the gain slider, "48V" and polarity buttons used with xdotool.

#include "AudioTestSupport.h"
#include "FakeHidPlatform.h"
#include "PipeTestSupport.h"
#include "ChangeRecorder.h"
#include "StartStopFixture.h"
#include "XDriver.h"

#include "app/InputMetersModel.h"
#include "audio/CVantorIOMgr.h"
#include "ui/audio/DisplayAreas.h"
#include "ui/audio/InputMeterWindow.h"
#include "ui/widgets/IconFactory.h"

#include <thread>

using namespace vantor::test;

namespace
{
using Rect = juce::Rectangle<int>;

// Opens the real window over scripted devices, with only "Desk IO" having a gain interface. Tests
// act through the model, change messages or the mouse, and compare what the strips show with what
// reached the model, the source and the fake HID state.
class InputMeters : public StartStopTest
{
protected:
    void SetUp() override
    {
        // Skipping leaves SetUp at this point, but TearDown still runs and so must cope with a
        // window that was never made.
        if (! canDriveDisplay())
            GTEST_SKIP() << "needs the display and xdotool that scripts/test.sh provides";
        scan ({ { "Scripted", { device ("Desk IO", 2), device ("Plain", 2), device ("Trio", 3) } },
                { "USB", { device ("10EaZy", 1) } } });
        auto platform = std::make_shared<FakeHidPlatform>();
        hid = platform->addInterface ("Desk IO");
        io = std::make_unique<CVantorIOMgr> (platform);
        manager().setInterfaceFinder ([this] (const juce::String& name) { return io->findDevice (name); });
        // The lambda reads area at each call, so a test can choose another display by assigning
        // area before it opens the window.
        DisplayAreas::setFinder ([this] (juce::Point<int>) { return area; });
    }

    void TearDown() override
    {
        // Null when the window closed itself or was deleted by the test. One still open is deleted
        // here, before the model and icons it was given are destroyed.
        if (window != nullptr)
            delete window.getComponent();
        // Both finders capture the fixture, so they are replaced before it goes away.
        DisplayAreas::setFinder ({});
        manager().setInterfaceFinder ([] (const juce::String&) -> IIODevice* { return nullptr; });
    }

    /** The window as the application opens it: made, given its icons, then the model that
        says visible. */
    void open()
    {
        model.setWindowVisible (true);
        window = dynamic_cast<InputMeterWindow*> (createInputMeterWindow());
        window->setIconFactory (&icons);
        // Showing happens inside this call. With no strip to show, the window deletes itself here
        // and the safe pointer is null once open() returns.
        window->setModel (&model);
    }

    /** Opened at that place, with the strips' first gain notifications delivered. */
    void openAt (juce::Point<int> position)
    {
        // The place goes into the model first, because the window reads it from there when it is
        // shown.
        model.setWindowPosition (position.x, position.y);
        open();
        drainMessages();
    }

    // The index must be below getNumStrips(), as the pointer is dereferenced unchecked. Fetch the
    // strip again after a message that may rebuild the array.
    MeterComponent& strip (int index) { return *window->getArray().getStrip (index); }
    // The area inside the window's borders and title bar, which is what the strip sizes add up to.
    Rect content() { return window->getViewport().getBounds(); }

    static void drainMessages()
    {
        auto reached = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([reached] { *reached = true; });
        runMessageLoopUntil ([reached] { return *reached; });
    }

    // Takes keys and values in turn and sends them as one configuration message; a last key
    // without a value is ignored.
    static void send (const juce::StringArray& keysAndValues)
    {
        CChangeMsg message (CChangeMsg::kindConfiguration);
        for (int i = 0; i + 1 < keysAndValues.size(); i += 2)
            message.setValue (keysAndValues[i], keysAndValues[i + 1]);
        // Sent on the message thread, the message has taken effect when this returns; sent from
        // another thread, it takes effect once the message loop runs. The tests below rely on
        // both.
        ChangeMessageHub::getInstance()->sendChangeMessage (message);
    }

    ScopedRuntimeDir runtime;
    std::shared_ptr<FakeHidState> hid;
    std::unique_ptr<CVantorIOMgr> io;
    IconFactory icons;
    // The centre of this display is (800, 500), the point the centring check calculates from.
    Rect area { 0, 0, 1600, 1000 };
    InputMetersModel model;
    juce::Component::SafePointer<InputMeterWindow> window;
};
}

TEST_F (InputMeters, StripsShareTheArrayLengthTheFirstOnesAPixelLonger)
{
    addSource ("Trio", 3);
    MeterArrayComponent array;
    array.rebuild();
    ASSERT_EQ (array.getNumStrips(), 3);
    // An upright strip prefers 100 x 200 and a lying one 300 x 100; the array adds them up along
    // its own direction.
    EXPECT_EQ (array.getPreferredSize(), juce::Point<int> (300, 200));

    // 301 / 3 is 100 with 1 left over, so the first strip gets 101 and the next starts at 101.
    array.setSize (301, 200);
    EXPECT_EQ (array.getStrip (0)->getBounds(), Rect (0, 0, 101, 200));
    EXPECT_EQ (array.getStrip (1)->getBounds(), Rect (101, 0, 100, 200));
    EXPECT_EQ (array.getStrip (2)->getBounds(), Rect (201, 0, 100, 200));

    array.setVertical (false);
    EXPECT_EQ (array.getPreferredSize(), juce::Point<int> (300, 300));
    // 302 / 3 leaves 2, so the first two strips are 101 high and the third, starting at 202, is
    // 100.
    array.setSize (300, 302);
    EXPECT_EQ (array.getStrip (1)->getBounds(), Rect (0, 101, 300, 101));
    EXPECT_EQ (array.getStrip (2)->getBounds(), Rect (0, 202, 300, 100));
    EXPECT_FALSE (array.getStrip (2)->isVertical());

    // A channel whose meter is switched off gets no strip.
    manager().findSourceByName ("Trio")->setChannelIgnored ("In 2", true);
    array.rebuild();
    ASSERT_EQ (array.getNumStrips(), 2);
    EXPECT_EQ (array.getStrip (0)->getChannelName(), "In 1");
    EXPECT_EQ (array.getStrip (1)->getChannelName(), "In 3");
    // The index is the channel's place in its source, not the strip's place in the array, so it
    // stays 2 although the strip is now second.
    EXPECT_EQ (array.getStrip (1)->getChannelIndex(), 2);
}

TEST_F (InputMeters, AStripLaysItsControlsOutForItsSizeAndOrientation)
{
    struct Case
    {
        bool vertical, gain;
        Rect bounds, device, channel, slider, phantom, well, meter, polarity;
    };
    // Upright, the rows use gaps of 5: labels at 5 and 30, the well from 55 to 171, the buttons
    // from 176 to 195. The meter sits in its well with 10 pixels free at each end and 4 at each
    // side, so a well of { 62, 55, 26, 116 } holds a meter of { 66, 65, 18, 96 }. Without gain
    // controls the well moves to the middle, (100 - 26) / 2 = 37, and the polarity button follows
    // it.
    const Case cases[] = {
        { true, true, { 0, 0, 100, 200 }, { 5, 5, 90, 20 }, { 5, 30, 90, 20 }, { 5, 55, 50, 116 }, { 5, 176, 45, 19 },
          { 62, 55, 26, 116 }, { 66, 65, 18, 96 }, { 53, 176, 45, 19 } },
        { true, false, { 0, 0, 100, 200 }, { 5, 5, 90, 20 }, { 5, 30, 90, 20 }, {}, {},
          { 37, 55, 26, 116 }, { 41, 65, 18, 96 }, { 28, 176, 45, 19 } },
        { false, true, { 0, 0, 300, 100 }, { 5, 5, 140, 20 }, { 155, 5, 140, 20 }, { 60, 67, 235, 28 }, { 5, 72, 50, 18 },
          { 5, 30, 235, 37 }, { 15, 34, 215, 29 }, { 245, 39, 50, 18 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.vertical ? "upright" : "lying") + (c.gain ? " with gain" : ""));
        MeterComponent s;
        s.setVertical (c.vertical);
        if (c.gain)
            s.showGainControls();
        // Comes after orientation and gain controls, so that the layout run by the new size
        // already knows both.
        s.setBounds (c.bounds);
        EXPECT_EQ (s.getDeviceLabel().getBounds(), c.device);
        EXPECT_EQ (s.getChannelLabel().getBounds(), c.channel);
        EXPECT_EQ (s.getMeterWell(), c.well.toFloat());
        EXPECT_EQ (s.getMeter().getBounds(), c.meter);
        EXPECT_EQ (s.getMeter().vertical, c.vertical ? 1 : 0);
        EXPECT_EQ (s.getPolarityButton().getBounds(), c.polarity);
        EXPECT_EQ (s.getGainSlider().isVisible(), c.gain);
        EXPECT_EQ (s.getPhantomButton().isVisible(), c.gain);
        if (c.gain)
        {
            EXPECT_EQ (s.getGainSlider().getBounds(), c.slider);
            EXPECT_EQ (s.getPhantomButton().getBounds(), c.phantom);
        }
    }
}

// The model stores the size of one strip, not of the window, so the window multiplies it by the
// number of strips.
TEST_F (InputMeters, TheWindowTakesItsSizeAndPlaceFromTheModel)
{
    addSource ("Plain", 2);

    struct Case { juce::Point<int> stored, position; Rect content; };
    // Two strips of 120 x 260 need a content of 240 x 260. A stored size of 0 x 0 falls back to
    // the preferred 100 x 200 for each, and a position of (0, 0) counts as none.
    const Case cases[] = {
        { { 120, 260 }, { 300, 200 }, { 0, 0, 240, 260 } },
        { { 0, 0 }, { 300, 200 }, { 0, 0, 200, 200 } },
        { { 0, 0 }, { 0, 0 }, { 0, 0, 200, 200 } },   // no stored position: centred on the display
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored.toString() + " at " + c.position.toString());
        model.fromXml (nullptr);
        model.setMeterSize (c.stored.x, c.stored.y);
        model.setWindowPosition (c.position.x, c.position.y);
        open();
        ASSERT_NE (window, nullptr);
        ASSERT_TRUE (window->isVisible());
        EXPECT_EQ (content().withZeroOrigin(), c.content);
        const auto borders = window->getContentComponentBorder();
        // Position and centring apply to the whole window, so the borders are added to the content
        // before half the size is taken off the display's centre.
        const int w = c.content.getWidth() + borders.getLeftAndRight(), h = c.content.getHeight() + borders.getTopAndBottom();
        const auto expected = c.position == juce::Point<int>() ? juce::Point<int> (800 - w / 2, 500 - h / 2) : c.position;
        EXPECT_EQ (window->getPosition(), expected);
        // The place actually used is written back, so a centred window leaves a real position in
        // the model.
        EXPECT_EQ (model.getWindowPosition(), expected);
        delete window.getComponent();
    }
}

// The strips here have their preferred size, so turning them gives the preferred size of the other
// orientation, and turning back restores the first one without drift.
TEST_F (InputMeters, TurningTheWindowKeepsTheStripsScale)
{
    addSource ("Plain", 2);
    openAt ({ 100, 100 });
    ASSERT_EQ (content().withZeroOrigin(), Rect (0, 0, 200, 200));

    // The window follows the model within this call. Two lying strips of 300 x 100 are stacked,
    // which makes 300 x 200.
    model.setVerticalOrientation (false);
    EXPECT_EQ (content().withZeroOrigin(), Rect (0, 0, 300, 200));
    EXPECT_EQ (strip (0).getBounds(), Rect (0, 0, 300, 100));
    EXPECT_EQ (strip (1).getBounds(), Rect (0, 100, 300, 100));
    EXPECT_EQ (model.getMeterWidth(), 300);
    EXPECT_EQ (model.getMeterHeight(), 100);

    model.setVerticalOrientation (true);
    EXPECT_EQ (content().withZeroOrigin(), Rect (0, 0, 200, 200));
}

// Six strips of 100 need 600 pixels and the display has 500. The window then takes the display's
// full width and its left edge, 40, in place of the stored 200.
TEST_F (InputMeters, SixStripsOnANarrowDisplaySpanItAndScrollSideways)
{
    area = { 40, 0, 500, 1000 };
    addSource ("Trio", 3);
    addSource ("Plain", 2);
    addSource ("10EaZy", 1, 48000, "USB");
    openAt ({ 200, 100 });
    ASSERT_EQ (window->getArray().getNumStrips(), 6);

    EXPECT_EQ (window->getX(), 40);
    EXPECT_EQ (window->getWidth(), 500);
    auto& viewport = window->getViewport();
    // The height grows by the scroll bar, so the strips keep their full 200 instead of being
    // covered or squeezed.
    EXPECT_EQ (content().getHeight(), 200 + viewport.getScrollBarThickness());
    EXPECT_TRUE (viewport.hasHorizontalScrollFlag());
    EXPECT_TRUE (viewport.getHorizontalScrollBar().isVisible());
    EXPECT_EQ (window->getArray().getBounds().withZeroOrigin(), Rect (0, 0, 600, 200));
    XDriver (*window).screenshot (juce::File (VANTOR_ARTEFACT_DIR), "InputMetersScrolling");
}

// Follows one window from no sources to two and back to none. The steps depend on each other,
// above all on the steps the fake interface holds at each point.
TEST_F (InputMeters, StripsFollowChangeMessagesAndTheWindowClosesWithoutSources)
{

    // No strip at the first showing: the model turns hidden and nothing shows.
    open();
    EXPECT_EQ (window, nullptr);
    EXPECT_FALSE (model.isWindowVisible());

    addSource ("10EaZy", 1, 48000, "USB");
    addSource ("Desk IO", 2);
    hid->featureValues[2] = 12;   // input 1 at step 12
    hid->featureValues[3] = 30;   // input 2 at step 30
    open();
    ASSERT_NE (window, nullptr);
    // The strips learn their gain through posted notifications, so the sliders show the
    // interface's steps only after the loop has run.
    drainMessages();
    ASSERT_EQ (window->getArray().getNumStrips(), 3);
    // The newest source first: Desk IO's two strips, then the 10EaZy meter's.
    EXPECT_EQ (strip (0).getSourceName(), "Desk IO");
    EXPECT_TRUE (strip (0).getPolarityButton().isEnabled());
    EXPECT_TRUE (strip (0).hasGainControls());
    EXPECT_EQ (strip (2).getSourceName(), "10EaZy");
    EXPECT_FALSE (strip (2).getPolarityButton().isEnabled());
    EXPECT_FALSE (strip (2).hasGainControls());
    EXPECT_EQ (strip (1).getGainSlider().getValue(), 30.0);

    // A "Gain" for a channel no strip shows, or for a device without interface: nothing.
    hid->featureValues[2] = 40;
    // Both inputs now hold 40 while the sliders show 12 and 30, so a strip that wrongly reacts to
    // either message would give itself away by reading 40.
    hid->featureValues[3] = 40;
    send ({ "Gain", "0", "ChangeSource", "Scripted: Desk IO", "GroupInsertionIndex", "5" });
    send ({ "Gain", "0", "ChangeSource", "USB: 10EaZy", "GroupInsertionIndex", "0" });
    drainMessages();
    EXPECT_EQ (strip (0).getGainSlider().getValue(), 12.0);
    EXPECT_EQ (strip (1).getGainSlider().getValue(), 30.0);
    // Its own channel: only that strip follows.
    send ({ "Gain", "0", "ChangeSource", "Scripted: Desk IO", "GroupInsertionIndex", "1" });
    // Checked without running the loop, since a message sent on the message thread is handled
    // during the send. Strip 0 keeps 12 although its input holds 40 as well.
    EXPECT_EQ (strip (1).getGainSlider().getValue(), 40.0);
    EXPECT_EQ (strip (0).getGainSlider().getValue(), 12.0);

    // A "Device" message after which one source remains: one strip, the window shrinks.
    manager().findSourceByName ("Desk IO")->setIgnored (true);
    send ({ "Device", "0" });
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getArray().getNumStrips(), 1);
    // One upright strip of 100 remains from three, so the content narrows from 300 to 100.
    EXPECT_EQ (content().getWidth(), 100);
    // None remains: the window closes and the model says hidden.
    manager().findSourceByName ("10EaZy")->setIgnored (true);
    send ({ "Device", "0" });
    EXPECT_EQ (window, nullptr);
    EXPECT_FALSE (model.isWindowVisible());
}

TEST_F (InputMeters, AGainMessageFromAnotherThreadReachesItsStripOnTheMessageThread)
{
    addSource ("Desk IO", 2);
    open();
    drainMessages();
    hid->featureValues[2] = 22;
    std::thread sender ([] { send ({ "Gain", "0", "ChangeSource", "Scripted: Desk IO", "GroupInsertionIndex", "0" }); });
    // Once joined, the thread has certainly sent its message. The slider must still read 0, as the
    // loop has not run since, and turns to 22 only when it does.
    sender.join();
    EXPECT_EQ (strip (0).getGainSlider().getValue(), 0.0);
    ASSERT_TRUE (runMessageLoopUntil ([this] { return strip (0).getGainSlider().getValue() == 22.0; }));
}

TEST_F (InputMeters, TheGainSliderSetsTheInterfaceAndReportsTheGainOnce)
{
    addSource ("Desk IO", 2);
    openAt ({ 200, 150 });
    ASSERT_EQ (strip (0).getGainSlider().getValue(), 0.0);
    EXPECT_TRUE (hid->sent.empty()) << "step 0 is not written back";

    ChangeRecorder changes;
    XDriver driver (*window);
    ASSERT_TRUE (driver.focus());
    // A click low on the slider's track of strip 1: a small step.
    auto& slider = strip (0).getGainSlider();
    // The driver clicks at positions relative to the window, so the slider's bounds are converted
    // from its own coordinates.
    const auto track = window->getLocalArea (&slider, slider.getLocalBounds());
    ASSERT_TRUE (driver.click (juce::Point<int> (track.getCentreX(), track.getBottom() - 20)));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return slider.getValue() > 0.0; }));
    drainMessages();
    // The exact step depends on where the click falls on the track, so it is read back and
    // compared with what was sent instead of being fixed.
    const int step = (int) slider.getValue();
    ASSERT_EQ (hid->sent.size(), (size_t) 1);
    // Byte 0 is the report number and byte 1 the step. Report 2 is the gain of input 1, the same
    // number that keys featureValues.
    EXPECT_EQ (hid->sent[0][0], 2);
    EXPECT_EQ (hid->sent[0][1], step);
    // The source learnt the interface's gain of that step, announced once; that "Gain" message
    // set the same step again and wrote nothing more.
    EXPECT_TRUE (manager().findSourceByName ("Desk IO")->isChannelGainReported (0));
    EXPECT_EQ (changes.withKey ("Gain").size(), 1);
    EXPECT_EQ (slider.getValue(), step);
    driver.screenshot (juce::File (VANTOR_ARTEFACT_DIR), "InputMetersGainMoved");
}

TEST_F (InputMeters, PhantomPowerIsAnnouncedOnlyWhenTheInterfaceTakesIt)
{
    addSource ("Desk IO", 2);
    openAt ({ 200, 150 });
    // Recording starts before the refused click, so a message announced for it by mistake would be
    // noticed.
    ChangeRecorder changes;
    XDriver driver (*window);
    ASSERT_TRUE (driver.focus());
    auto& phantom = strip (1).getPhantomButton();
    const auto centre = window->getLocalArea (&phantom, phantom.getLocalBounds()).getCentre();

    hid->failSet = true;
    ASSERT_TRUE (driver.click (centre));
    drainMessages();
    // The button must have turned back by itself; the second click then switches on from a known
    // off state.
    EXPECT_FALSE (phantom.getToggleState());
    EXPECT_TRUE (changes.withKey ("Phantom").isEmpty());

    hid->failSet = false;
    ASSERT_TRUE (driver.click (centre));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return changes.withKey ("Phantom").size() == 1; }));
    EXPECT_TRUE (phantom.getToggleState());
    EXPECT_EQ (hid->sent.back()[0], 1);
    // Each input has one bit in this byte: input 2 has index 1, and 1 << 1 is 0x02. The change
    // message names the same input by its index, 1.
    EXPECT_EQ (hid->sent.back()[1], 0x02);   // input 2 on
    EXPECT_TRUE (changes.withKey ("Phantom")[0].contains ("GroupInsertionIndex=1"));
}

TEST_F (InputMeters, ThePolarityButtonInvertsTheChannelOnTheDevice)
{
    addSource ("Plain", 2);
    openAt ({ 200, 150 });

    RecordingListener listener;
    int listenerId = -1;
    ASSERT_TRUE (CDAMgr::getInstance()->addDeviceListener ("Scripted: Plain", &listener, listenerId));
    const auto input = makeInputBlock (2, 64);
    // The "Scripted" type was scanned first, so it is at index 0, and "Plain" is looked up there
    // to feed audio in by hand.
    auto* driver = types[0]->findDevice ("Plain");
    ASSERT_NE (driver, nullptr);

    XDriver x (*window);
    ASSERT_TRUE (x.focus());
    auto& polarity = strip (1).getPolarityButton();
    ASSERT_TRUE (x.click (window->getLocalArea (&polarity, polarity.getLocalBounds()).getCentre()));
    // The click arrives through the display, so the loop runs until the button has toggled; only
    // then does the block go in, and it passes through the new setting.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return polarity.getToggleState(); }));
    EXPECT_TRUE (manager().findSourceByName ("Plain")->isChannelInverted (1));
    EXPECT_FALSE (manager().findSourceByName ("Plain")->isChannelInverted (0));

    ASSERT_TRUE (driver->deliver (input, 64).delivered);
    const auto blocks = listener.getBlocks();
    ASSERT_FALSE (blocks.empty());
    // Inverting flips the sign and nothing else, so both channels can be compared bit for bit: the
    // first as delivered, the second negated.
    EXPECT_TRUE (bitIdentical (blocks.back().channels[0], input[0]));
    EXPECT_TRUE (bitIdentical (blocks.back().channels[1], negated (input[1])));
    x.screenshot (juce::File (VANTOR_ARTEFACT_DIR), "InputMetersPolarity");
    // The listener is a local object, so the device manager has to let go of it before the test
    // returns.
    CDAMgr::getInstance()->removeDeviceListener ("Scripted: Plain", listenerId);
}

TEST_F (InputMeters, MovesAndResizesReachTheModel)
{
    addSource ("Plain", 2);
    openAt ({ 100, 100 });

    window->setTopLeftPosition (250, 180);
    EXPECT_EQ (model.getWindowPosition(), juce::Point<int> (250, 180));
    const auto borders = window->getContentComponentBorder();
    // The content of 260 x 300 is shared by two upright strips: each gets half the width, 130, and
    // the full height.
    window->setSize (260 + borders.getLeftAndRight(), 300 + borders.getTopAndBottom());
    EXPECT_EQ (model.getMeterWidth(), 130);
    EXPECT_EQ (model.getMeterHeight(), 300);

    // The close button: the model says hidden and the window is gone.
    window->closeButtonPressed();
    EXPECT_EQ (window, nullptr);
    EXPECT_FALSE (model.isWindowVisible());
}
