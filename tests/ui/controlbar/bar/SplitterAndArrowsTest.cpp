// The splitter and the bar arrows in a real top-level window, dragged and clicked with real X
// input: the splitter's clamping at its neighbours' minima, its direction and cursor, and the
// arrows' free margins, colours per built-in scheme and reports.

#include "BarWindowFixture.h"

#include "ui/controlbar/BarController.h"
#include "ui/controlbar/SplitterComponent.h"

using vantor::test::BarWindowFixture;
using vantor::test::runMessageLoopUntil;

namespace
{
/** A pane of one colour. */
struct Pane : juce::Component
{
    explicit Pane (juce::Colour c) : colour (c) {}
    void paint (juce::Graphics& g) override { g.fillAll (colour); }
    juce::Colour colour;
};

/** Counts the mouse releases that reach the splitter, so that a test knows its drag arrived. */
struct ReleaseCounter : juce::MouseListener
{
    void mouseUp (const juce::MouseEvent&) override { ++releases; }
    int releases = 0;
};

/** Two panes with a splitter between them, side by side or stacked. */
class SplitBench : public juce::Component
{
public:
    explicit SplitBench (bool sideBySide)
    {
        for (auto* c : std::initializer_list<juce::Component*> { &first, &second, &splitter })
            addAndMakeVisible (c);
        splitter.addMouseListener (&counter, false);
        if (sideBySide)
        {
            first.setBounds (0, 0, 170, 200);
            splitter.setBounds (170, 0, 10, 200);
            second.setBounds (180, 0, 220, 200);
            splitter.setLeftComponent (&first, 160);
            splitter.setRightComponent (&second, 100);
        }
        else
        {
            first.setBounds (0, 0, 400, 90);
            splitter.setBounds (0, 90, 400, 10);
            second.setBounds (0, 100, 400, 100);
            splitter.setTopComponent (&first, 40);
            splitter.setBottomComponent (&second, 80);
        }
        splitter.setComponents();
    }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkgrey); }

    Pane first { juce::Colours::darkblue }, second { juce::Colours::darkgreen };
    SplitterComponent splitter;
    ReleaseCounter counter;
};

/** The three bar arrows of a controller on a plain background. */
class ArrowBench : public juce::Component
{
public:
    ArrowBench()
    {
        for (auto* b : { &bars.getDataBarButton(), &bars.getControlBarButton(), &bars.getCommandBarButton() })
            addAndMakeVisible (b);
        bars.getDataBarButton().setTopLeftPosition (10, 10);
        bars.getControlBarButton().setTopLeftPosition (40, 10);
        bars.getCommandBarButton().setTopLeftPosition (70, 20);
    }
    void paint (juce::Graphics& g) override { g.fillAll (findColour (juce::ResizableWindow::backgroundColourId)); }
    BarController bars;
};

struct BarRecorder : BarController::Listener
{
    void dataBarToggled() override { reports.add ("data"); }
    void controlBarToggled() override { reports.add ("control"); }
    void commandBarToggled() override { reports.add ("command"); }
    juce::StringArray reports;
};

/** Whether any pixel of the rows (or columns) at the given offsets differs from the
    background. */
bool anyArrowPixel (const juce::Image& shot, juce::Rectangle<int> button, bool rows, std::initializer_list<int> offsets,
                    juce::Colour background)
{
    for (int offset : offsets)
    {
        const int length = rows ? button.getWidth() : button.getHeight();
        for (int i = 0; i < length; ++i)
        {
            const int x = rows ? button.getX() + i : button.getX() + offset;
            const int y = rows ? button.getY() + offset : button.getY() + i;
            if (shot.getPixelAt (x, y) != background)
                return true;
        }
    }
    return false;
}
}

//==============================================================================
class Splitter : public BarWindowFixture
{
protected:
    void open (bool sideBySide)
    {
        auto content = std::make_unique<SplitBench> (sideBySide);
        bench = content.get();
        openWindow ("Splitter", std::move (content), 400, 200);
    }

    /** A drag from the splitter's middle by (dx, dy), waiting until the release reached it. */
    bool dragSplitterBy (int dx, int dy)
    {
        const int released = bench->counter.releases;
        const auto from = inWindow (bench->splitter, bench->splitter.getLocalBounds().getCentre());
        return drag (from, from.translated (dx, dy))
               && runMessageLoopUntil ([this, released] { return bench->counter.releases > released; });
    }

    SplitBench* bench = nullptr;
};

TEST_F (Splitter, SideBySideDragStopsAtTheLeftMinimumAndTheRightPaneFollows)
{
    open (true);
    EXPECT_TRUE (bench->splitter.isSideBySide());
    EXPECT_EQ (bench->splitter.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::LeftRightResizeCursor));

    // 50 px towards a left pane 10 px above its minimum: 10 px only.
    ASSERT_TRUE (dragSplitterBy (-50, 0));
    EXPECT_EQ (bench->first.getBounds(), juce::Rectangle<int> (0, 0, 160, 200));
    EXPECT_EQ (bench->splitter.getBounds(), juce::Rectangle<int> (160, 0, 10, 200));
    EXPECT_EQ (bench->second.getBounds(), juce::Rectangle<int> (170, 0, 230, 200));
    EXPECT_TRUE (screenshot ("splitter-side-by-side").isValid());

    // Back to the right: the right pane moves and shrinks by the same amount, down to its
    // minimum.
    ASSERT_TRUE (dragSplitterBy (30, 0));
    EXPECT_EQ (bench->first.getWidth(), 190);
    EXPECT_EQ (bench->second.getBounds(), juce::Rectangle<int> (200, 0, 200, 200));
    ASSERT_TRUE (dragSplitterBy (150, 0));
    EXPECT_EQ (bench->second.getBounds(), juce::Rectangle<int> (300, 0, 100, 200));
    EXPECT_EQ (bench->first.getWidth(), 290);
    EXPECT_EQ (bench->splitter.getX(), 290);
}

TEST_F (Splitter, StackedDragMovesHeightBetweenTopAndBottom)
{
    open (false);
    EXPECT_FALSE (bench->splitter.isSideBySide());
    EXPECT_TRUE (bench->splitter.isStacked());
    EXPECT_EQ (bench->splitter.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::UpDownResizeCursor));

    ASSERT_TRUE (dragSplitterBy (0, -20));
    EXPECT_EQ (bench->first.getHeight(), 70);
    EXPECT_EQ (bench->splitter.getY(), 70);
    EXPECT_EQ (bench->second.getBounds(), juce::Rectangle<int> (0, 80, 400, 120));
    // The bottom pane keeps its minimum of 80.
    ASSERT_TRUE (dragSplitterBy (0, 60));
    EXPECT_EQ (bench->second.getBounds(), juce::Rectangle<int> (0, 120, 400, 80));
    EXPECT_EQ (bench->first.getHeight(), 110);
}

TEST_F (Splitter, SideBySideComesBeforeStackedAndHiddenNeighboursStopIt)
{
    open (true);
    // With both pairs set, the side-by-side pair wins.
    bench->splitter.setTopComponent (&bench->first, 10);
    bench->splitter.setBottomComponent (&bench->second, 10);
    bench->splitter.setComponents();
    EXPECT_TRUE (bench->splitter.isSideBySide());
    EXPECT_TRUE (bench->splitter.isStacked());
    EXPECT_EQ (bench->splitter.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::LeftRightResizeCursor));

    bench->first.setVisible (false);
    bench->second.setVisible (false);
    bench->splitter.setComponents();
    EXPECT_FALSE (bench->splitter.isSideBySide());
    EXPECT_FALSE (bench->splitter.isStacked());
    EXPECT_EQ (bench->splitter.getMouseCursor(), juce::MouseCursor());

    const auto first = bench->first.getBounds(), second = bench->second.getBounds(), splitter = bench->splitter.getBounds();
    ASSERT_TRUE (dragSplitterBy (-30, 0));
    ASSERT_TRUE (dragSplitterBy (40, 20));
    EXPECT_EQ (bench->first.getBounds(), first);
    EXPECT_EQ (bench->second.getBounds(), second);
    EXPECT_EQ (bench->splitter.getBounds(), splitter);
}

//==============================================================================
class BarArrows : public BarWindowFixture
{
protected:
    void open()
    {
        auto content = std::make_unique<ArrowBench>();
        bench = content.get();
        bench->bars.setBarListener (&recorder);
        openWindow ("Bar arrows", std::move (content), 120, 60);
    }

    juce::Rectangle<int> area (juce::Component& button) { return windowComponent().getLocalArea (&button, button.getLocalBounds()); }

    ArrowBench* bench = nullptr;
    BarRecorder recorder;
};

TEST_F (BarArrows, ThreeArrowsOfTheirSizesReportTheirBars)
{
    open();
    auto& bars = bench->bars;
    const std::tuple<MutableArrowButton*, const char*, float, int, int> buttons[] {
        { &bars.getDataBarButton(), "Toggle Data Bar", 0.5f, 10, 30 },
        { &bars.getControlBarButton(), "Toggle Control Bar", 0.0f, 10, 30 },
        { &bars.getCommandBarButton(), "Toggle Command Bar", 0.25f, 30, 10 },
    };
    for (const auto& [button, name, direction, w, h] : buttons)
    {
        EXPECT_EQ (button->getName(), name);
        EXPECT_EQ (button->getDirection(), direction) << name;
        EXPECT_EQ (button->getWidth(), w) << name;
        EXPECT_EQ (button->getHeight(), h) << name;
    }

    for (auto* button : { &bars.getCommandBarButton(), &bars.getDataBarButton(), &bars.getControlBarButton() })
    {
        const int before = recorder.reports.size();
        ASSERT_TRUE (clickUntil (*button, [&] { return recorder.reports.size() > before; })) << button->getName();
    }
    EXPECT_EQ (recorder.reports, juce::StringArray ({ "command", "data", "control" }));

    // Without a listener a click reports nothing (and breaks nothing).
    bars.setBarListener (nullptr);
    bool clicked = false;
    bars.getDataBarButton().onClick = [&clicked] { clicked = true; };
    ASSERT_TRUE (clickUntil (bars.getDataBarButton(), [&clicked] { return clicked; }));
    EXPECT_EQ (recorder.reports.size(), 3);
}

TEST_F (BarArrows, ArrowsKeepTheirMarginsAndContrastWithEachScheme)
{
    open();
    auto& down = bench->bars.getCommandBarButton();
    auto& right = bench->bars.getControlBarButton();
    // Far from the arrows, so that no hover brightens them.
    ASSERT_TRUE (vantor::test::XDriver::xdotool ({ "mousemove", "--window", driver->getWindowId(), "110", "55" }));

    struct Case
    {
        const char* scheme;
        juce::Colour outline;
        const char* shot;
    };
    const Case cases[] { { "Default Light", juce::Colours::black, "arrows-light" }, { "Default Dark", juce::Colours::white, "arrows-dark" } };
    for (const auto& c : cases)
    {
        selectScheme (c.scheme);
        EXPECT_EQ (down.getArrowColour(), c.outline) << c.scheme;
        EXPECT_EQ (right.getArrowColour(), c.outline) << c.scheme;
        const auto background = lookAndFeel.findColour (juce::ResizableWindow::backgroundColourId);
        // Once the window shows the scheme's background.
        const auto shot = screenshotWhen (c.shot, [&] (const juce::Image& image) { return image.getPixelAt (115, 5) == background; });
        ASSERT_TRUE (shot.isValid());
        ASSERT_EQ (shot.getPixelAt (115, 5), background) << c.scheme;

        // Pointing down: the arrow in the rows between, none in the top and bottom two rows.
        const auto downArea = area (down);
        EXPECT_TRUE (anyArrowPixel (shot, downArea, true, { 3, 5 }, background)) << c.scheme;
        EXPECT_FALSE (anyArrowPixel (shot, downArea, true, { 0, 1, 8, 9 }, background)) << c.scheme;
        // Pointing right: none in the left and right two columns.
        const auto rightArea = area (right);
        EXPECT_TRUE (anyArrowPixel (shot, rightArea, false, { 3, 5 }, background)) << c.scheme;
        EXPECT_FALSE (anyArrowPixel (shot, rightArea, false, { 0, 1, 8, 9 }, background)) << c.scheme;
    }
}

TEST_F (BarArrows, TurningAnArrowMovesItsFreeMargins)
{
    open();
    auto& arrow = bench->bars.getControlBarButton();
    arrow.setDirection (0.75f);
    EXPECT_EQ (arrow.getDirection(), 0.75f);
    const auto background = lookAndFeel.findColour (juce::ResizableWindow::backgroundColourId);
    // Up in a 10 x 30 button: the area uses the full width (the base reaches the outer
    // columns) and keeps two rows free at the top and bottom.
    const auto shot = screenshotWhen ("arrow-turned-up", [&] (const juce::Image& image) {
        return anyArrowPixel (image, area (arrow), false, { 0, 9 }, background);
    });
    ASSERT_TRUE (shot.isValid());
    EXPECT_TRUE (anyArrowPixel (shot, area (arrow), false, { 0, 9 }, background));
    EXPECT_FALSE (anyArrowPixel (shot, area (arrow), true, { 0, 1, 28, 29 }, background));
}
