// The plot legend on the desktop beside a stand-in for the live view's window, on a plot of
// a graph laid out as the live view lays it out, driven with real X input (xdotool): rows,
// offsets, Reset Y, clicks on icons and names, closing when the focus leaves, height fitting.

#include "FakeTrace.h"
#include "LiveViewStandIn.h"
#include "TestSupport.h"
#include "XDriver.h"

#include "app/CLookAndFeel.h"
#include "app/ColorSchemeController.h"
#include "app/PlotModel.h"
#include "ui/controlbar/PlotLegend.h"
#include "ui/widgets/ComponentLookup.h"
#include "ui/widgets/IconFactory.h"

using namespace vantor::test;

namespace
{
/** A trace with a weighting curve of that name. */
class WeightedTrace : public FakeTrace
{
public:
    WeightedTrace (const juce::String& id, const juce::String& weighting)
        : FakeTrace (id, ITrace::spectrumKind, juce::Colours::orange), weightingName (weighting) {}
    // The label tests use this in two ways: "A" must bring the bullet after the name, and an empty
    // string must bring none.
    juce::String getWeightingName() override { return weightingName; }

private:
    juce::String weightingName;
};

/** The live view's stand-in: a top-level window that listens to the legend. */
class ViewWindow : public juce::Component,
                   public IPlotLegend::Listener
{
public:
    ViewWindow()
    {
        // An opaque component has to cover its whole area itself, which paint() does by filling
        // everything.
        setOpaque (true);
        // The bottom edge at 600 matters: the test with forty traces compares the legend's bottom
        // with that of this window.
        setBounds (0, 0, 700, 600);
        addToDesktop (0);
        setVisible (true);
    }
    ~ViewWindow() override { removeFromDesktop(); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkslategrey); }

    void traceFileDroppedOnLegend (IPlotLegend&, const juce::StringArray&) override {}
    // Answers from a field, so a test can flip it and call update() on the legend to see its Move
    // button follow.
    bool canMove (IPlotLegend&) override { return movable; }
    void moveRequested (IPlotLegend&) override { ++moves; }
    // Only notes the name and leaves the trace in the graph, so the legend's rows stay as they
    // were after a hide click and can still be compared with the noted names.
    void hideTrace (const juce::String& traceName) override { hidden.add (traceName); }

    bool movable = true;
    int moves = 0;
    juce::StringArray hidden;
};

class PlotLegendWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip here keeps the test body from running, but GoogleTest still calls TearDown(),
        // which therefore has to cope with members that were never made.
        if (std::getenv ("DISPLAY") == nullptr || ! canDriveDisplay())
            GTEST_SKIP() << "needs the display and xdotool that scripts/test.sh provides";
        // Set before any component exists, so that the window and the legend find it from their
        // first use.
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
        graphs = std::make_unique<LiveViewStandIn>();
        view = std::make_unique<ViewWindow>();
    }

    void TearDown() override
    {
        // Deleted first, because the legend has the view as its listener and a model on the graph.
        // If it has already closed itself the safe pointer gives null, and deleting null does
        // nothing.
        delete legend.getComponent();
        view.reset();
        graphs.reset();
        // Cleared while lookAndFeel still exists; it is a member of the fixture and goes only
        // after TearDown().
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    std::shared_ptr<FakeTrace> addTrace (std::shared_ptr<FakeTrace> trace)
    {
        // EXPECT instead of ASSERT, since the fatal form returns without a value and cannot stand
        // in a function that returns one.
        EXPECT_TRUE (graphs->live->addTrace ("ViewLive", trace));
        return trace;
    }

    // Builds a spectrum trace and passes it to the other overload. The origin is set before the
    // trace enters the graph, so the graph never sees it with another one.
    std::shared_ptr<FakeTrace> addTrace (const juce::String& id, juce::Colour colour, bool live = false)
    {
        auto trace = std::make_shared<FakeTrace> (id, ITrace::spectrumKind, colour);
        if (live)
            trace->setOrigin (ITrace::live);
        return addTrace (trace);
    }

    /** The legend of "Spectrum1" on the desktop with a drop shadow, its top-left corner at
        that point of the view window, as the live view shows it. */
    PlotLegend& showLegend (juce::Point<int> topLeft = { 40, 60 })
    {
        auto* made = new PlotLegend (new PlotModel (*graphs->live, graphs->livePlot ("Spectrum1").getId()));
        // Remembered at once without owning it: TearDown() can delete the legend from here on, and
        // the pointer turns null if the legend deletes itself.
        legend = made;
        made->setIcons (icons);
        made->setListener (view.get());
        // The legend is a desktop window of its own, so its position counts in screen coordinates
        // and the point of the view has to be converted.
        made->setTopLeftPosition (view->localPointToGlobal (topLeft));
        made->addToDesktop (juce::ComponentPeer::windowHasDropShadow);
        made->setVisible (true);
        // Made only now that the legend has a window on the desktop for real input to reach. Calls
        // to screenshot() and clicks need this driver, so showLegend() has to come first in a
        // test.
        driver = std::make_unique<XDriver> (*made);
        EXPECT_TRUE (driver->focus());
        return *made;
    }

    juce::Image screenshot (const juce::String& name)
    {
        return driver->screenshot (juce::File (VANTOR_ARTEFACT_DIR), name);
    }

    static juce::Button& button (PlotLegend& shown, const char* name)
    {
        // Looks for the component's name, not the text on the button, which differs: "BtnResetY"
        // reads "Reset Y" with a plus-minus sign.
        auto* found = dynamic_cast<juce::Button*> (findChildByName (&shown, name));
        EXPECT_NE (found, nullptr) << name;
        return *found;
    }

    /** The centre of a row, or a point at x in it, in the legend's coordinates. */
    static juce::Point<int> rowPoint (int row, int x = 70) { return { x, 1 + row * 22 + 11 }; }

    /** Pixels of the row text colour in that part of a row of the screenshot. */
    int textPixels (const juce::Image& image, int row, int left, int right) const
    {
        // Taken from the look and feel instead of a fixed value, so the count follows the colour
        // scheme in use.
        const auto textColour = lookAndFeel.findColour (0x624);
        int count = 0;
        // Rows are 22 pixels high below a 1 pixel edge. For row 0 this scans y 5 to 18, for row 2
        // y 49 to 62, leaving out 4 pixels at the top and bottom of each row so that neighbours
        // don't count.
        for (int y = 1 + row * 22 + 4; y < 1 + row * 22 + 18; ++y)
            for (int x = left; x < right; ++x)
            {
                const auto pixel = image.getPixelAt (x, y);
                // The differences of the three channels are summed, which lets smoothed glyph
                // edges count too: 20 off in each channel gives 60 and counts, 30 off in each
                // gives 90 and doesn't.
                if (std::abs (pixel.getRed() - textColour.getRed()) + std::abs (pixel.getGreen() - textColour.getGreen())
                    + std::abs (pixel.getBlue() - textColour.getBlue()) < 90)
                    ++count;
            }
        return count;
    }

    // Members are built in this order and destroyed in reverse, so the fresh home is there before
    // the look and feel, the colour schemes and the icons, and outlives them. Likewise schemes
    // refers to lookAndFeel and has to stay below it.
    ScopedFreshHome home;
    CLookAndFeel lookAndFeel;
    ColorSchemeController schemes { lookAndFeel };
    IconFactory icons;
    std::unique_ptr<LiveViewStandIn> graphs;
    std::unique_ptr<ViewWindow> view;
    // Must not own: the legend deletes itself when the focus leaves it, and the tests recognise
    // that by this pointer becoming null.
    juce::Component::SafePointer<PlotLegend> legend;
    std::unique_ptr<XDriver> driver;
};
}

TEST (PlotLegendTexts, InvertedWeightedTracesReadInBracesWithABulletAndOffsetsWithSign)
{
    WeightedTrace trace ("Room", "A");
    trace.setInverted (true);
    // The bullet is given as its three UTF-8 bytes through CharPointer_UTF8, because a plain char
    // literal passed to juce::String is meant to hold ASCII only. It stands outside the closing
    // brace.
    EXPECT_EQ (PlotLegend::labelFor (trace), juce::String (juce::CharPointer_UTF8 ("{Room}\xe2\x80\xa2")));
    WeightedTrace plain ("Room", "");
    EXPECT_EQ (PlotLegend::labelFor (plain), "Room");
    // With a decimal comma in the locale, formatting that follows the locale would give "+1,50";
    // the text has to keep its point.
    ScopedDecimalCommaLocale comma;
    EXPECT_EQ (PlotLegend::offsetTextFor (1.5f), "+1.50");
    EXPECT_EQ (PlotLegend::offsetTextFor (-0.25f), "-0.25");
}

TEST_F (PlotLegendWindow, AnEmptyPlotDisablesTheButtonsAtTheFirstHeight)
{
    auto& shown = showLegend();
    EXPECT_EQ (shown.getNumTraces(), 0);
    EXPECT_EQ (shown.getBounds().getWidth(), 155);
    EXPECT_EQ (shown.getHeight(), 220);
    for (const auto* name : { "BtnHide", "BtnResetY", "BtnMove" })
        EXPECT_FALSE (button (shown, name).isEnabled()) << name;
    EXPECT_TRUE (screenshot ("LegendEmpty").isValid());
}

TEST_F (PlotLegendWindow, RowsShowOffsetsAtTheRightAndResetYRestoresThem)
{
    auto room = addTrace ("Room", juce::Colours::orange);
    auto desk = addTrace ("Desk", juce::Colours::skyblue);
    auto live = addTrace ("Live", juce::Colours::limegreen, true);
    room->setDbOffset (1.5f);
    desk->setDbOffset (-3.0f);
    auto& shown = showLegend();
    ASSERT_EQ (shown.getNumTraces(), 3);
    EXPECT_EQ (shown.getTraceName (0), "Live") << "front trace first";
    // Row 3 is one past the last of three; an index out of range answers an empty name.
    EXPECT_EQ (shown.getTraceName (3), "");

    ASSERT_TRUE (runMessageLoopUntil ([&] { return shown.isShowing(); }));
    // Being shown doesn't mean being painted yet, so the message loop runs a little longer before
    // the pixels are read.
    runMessageLoopFor (100);
    auto image = screenshot ("LegendOffsets");
    ASSERT_TRUE (image.isValid());
    // Looks up where "Room" stands, so the test doesn't depend on the order of the two traces
    // behind the front one.
    const int roomRow = shown.getTraceName (2) == "Room" ? 2 : 1;
    EXPECT_GT (textPixels (image, roomRow, 110, 152), 10) << "+1.50 at the right of the row";
    EXPECT_EQ (textPixels (image, 0, 110, 152), 0) << "no offset text for 0 dB";
    EXPECT_GT (textPixels (image, 0, 24, 60), 10) << "the name after the icon square";

    auto* reset = &button (shown, "BtnResetY");
    EXPECT_EQ (reset->getButtonText(), juce::String (juce::CharPointer_UTF8 ("Reset Y\xc2\xb1")));
    ASSERT_TRUE (driver->click (*reset));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return room->getDbOffset() == 0.0f && desk->getDbOffset() == 0.0f; }));
    image = screenshot ("LegendOffsetsReset");
    EXPECT_EQ (textPixels (image, roomRow, 110, 152), 0);
    // The second click undoes the first: the legend has to remember 1.5 and -3 from before the
    // reset, while "Live" had 0 and stays there.
    ASSERT_TRUE (driver->click (*reset));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return room->getDbOffset() == 1.5f && desk->getDbOffset() == -3.0f; }));
    EXPECT_EQ (live->getDbOffset(), 0.0f);
}

TEST_F (PlotLegendWindow, ClicksHideByTheIconBringToFrontByTheNameAndSelectWithShift)
{
    addTrace ("Room", juce::Colours::orange);
    addTrace ("Desk", juce::Colours::skyblue);
    addTrace ("Stage", juce::Colours::violet);
    auto& shown = showLegend();
    ASSERT_EQ (shown.getNumTraces(), 3);
    // Read from the legend instead of assumed from the order of adding, and kept for comparison
    // after the clicks.
    const auto first = shown.getTraceName (0), last = shown.getTraceName (2);

    ASSERT_TRUE (driver->click (rowPoint (2, 70)));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return graphs->live->getFrontTraceName (false) == last; }));
    EXPECT_TRUE (view->hidden.isEmpty());

    // x 10 lies in the icon square, while the default x of 70 lies on the name, which starts right
    // of the square.
    ASSERT_TRUE (driver->click (rowPoint (1, 10)));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return view->hidden.size() == 1; }));
    EXPECT_EQ (view->hidden[0], shown.getTraceName (1)) << "the icon square hides that trace";

    // Relies on rows keeping their places: the last trace was just brought to the front, yet row 0
    // still stands for the first one.
    ASSERT_TRUE (driver->click (rowPoint (0, 70)));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return graphs->live->getFrontTraceName (false) == first; }));
    // Shift is really held down in the X server, so it has to be released again or it would change
    // the meaning of every later click.
    ASSERT_TRUE (XDriver::xdotool ({ "keydown", "shift" }));
    ASSERT_TRUE (driver->click (rowPoint (2, 70)));
    ASSERT_TRUE (XDriver::xdotool ({ "keyup", "shift" }));
    // The plain click on row 0 is the anchor, so a shift-click on row 2 selects rows 0 to 2.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return shown.getSelectedTraceNames().size() == 3; }));
    EXPECT_EQ (graphs->live->getFrontTraceName (false), first) << "a shift-click only selects";
    EXPECT_EQ (view->hidden.size(), 1);

    view->movable = false;
    shown.update();
    EXPECT_FALSE (button (shown, "BtnMove").isEnabled()) << "the view says no move";
    // Three rows are selected at this point, yet the button is expected to add a single name to
    // the one hidden before.
    ASSERT_TRUE (driver->click (button (shown, "BtnHide")));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return view->hidden.size() == 2; }));
    EXPECT_EQ (view->hidden[1], shown.getTraceName (0)) << "Hide hides the front trace";
    screenshot ("LegendSelected");
}

TEST_F (PlotLegendWindow, FocusOnAnotherWindowClosesTheLegend)
{
    addTrace ("Room", juce::Colours::orange);
    showLegend();
    // As the live view does once its legend is on the screen: the focus goes into the legend.
    ASSERT_TRUE (runMessageLoopUntil ([&]
    {
        // Repeated on each pass, since the window system may hand over the focus late. The null
        // check comes first because the legend can vanish while the loop runs.
        if (legend != nullptr && ! legend->hasKeyboardFocus (true))
            legend->grabKeyboardFocus();
        return legend != nullptr && legend->hasKeyboardFocus (true);
    }));
    runMessageLoopFor (50);   // the legend listens to focus changes 10 ms after it was shown
    ASSERT_NE (legend.getComponent(), nullptr);

    // Without this the view would never take the keyboard focus, and the wait below could end only
    // by the legend closing.
    view->setWantsKeyboardFocus (true);
    XDriver other (*view);
    ASSERT_TRUE (other.focus());
    // Either event ends the wait, because the legend may already be gone by the time the view's
    // focus is noticed.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return view->hasKeyboardFocus (true) || legend == nullptr; }));
    const auto focusedAt = juce::Time::getMillisecondCounter();
    // The generous limit of 2000 ms separates a legend that never closes from one that closes too
    // late, which the next check catches.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return legend == nullptr; }, 2000));
    EXPECT_LT (juce::Time::getMillisecondCounter() - focusedAt, 100u) << "closed 10 ms after the focus left";
}

TEST_F (PlotLegendWindow, ManyTracesGrowTheLegendNoLowerThanItsWindowsBottom)
{
    // Forty rows of 22 pixels need 880, but from y 100 the 600 pixel window leaves only 500, so
    // the height has to be cut off.
    for (int i = 0; i < 40; ++i)
        addTrace ("Trace " + juce::String (i), juce::Colour::fromHSV ((float) i / 40.0f, 0.8f, 0.9f, 1.0f), i == 5);
    auto& shown = showLegend ({ 40, 100 });
    EXPECT_EQ (shown.getNumTraces(), 40);
    EXPECT_EQ (shown.getScreenBounds().getBottom(), view->getScreenBounds().getBottom());
    EXPECT_EQ (shown.getWidth(), 155);
    screenshot ("LegendForty");

    // showLegend() only overwrites the safe pointer, so the first legend would stay on the desktop
    // if it weren't deleted here.
    delete legend.getComponent();
    // Leaves traces 36 to 39. Their four rows need just 88 pixels, well under the least height of
    // 220.
    for (int i = 0; i < 36; ++i)
        graphs->live->removeTrace ("Trace " + juce::String (i));
    auto& few = showLegend ({ 40, 100 });
    EXPECT_EQ (few.getNumTraces(), 4);
    EXPECT_EQ (few.getHeight(), 220) << "never below the first height";
}
