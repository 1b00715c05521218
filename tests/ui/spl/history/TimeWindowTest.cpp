// The time window's handles and span dragged with the mouse on the component it is attached to.
#include "TestSupport.h"

#include "ui/spl/SPLHistoryTimeWindow.h"

using namespace SPLHistory;

namespace
{
constexpr float handle = 16.0f / 1000.0f;   // 16 pixels of a 1000-pixel plot

struct Events : ITimeWindow::Listener
{
    void timeWindowChanged() override { ++changes; }
    int changes = 0;
};

/** A plot-sized component with a time window on it, dragged by synthetic mouse events. */
struct Fixture
{
    Fixture (float start, float end)
    {
        plot.setSize (1000, 400);
        window.setHandleSize (handle, 16.0f / 400.0f);
        window.setRange (start, end);
        window.setListener (&events);
        window.attachTo (&plot);
    }

    juce::MouseEvent at (float x) const
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const juce::Point<float> position { x, 200.0f };
        return { source, position, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, const_cast<juce::Component*> (&plot),
                 const_cast<juce::Component*> (&plot), juce::Time::getCurrentTime(), position, juce::Time::getCurrentTime(), 1, false };
    }

    juce::Component plot;
    TimeWindow window;
    Events events;
};
}

TEST (TimeWindow, APressPicksTheHandleTheSpanOrNothing)
{
    struct Case { float x; int mode; };
    // Span 0.2..0.5 of 1000 pixels, handles 16 pixels wide.
    for (const Case c : { Case { 195.0f, 1 }, Case { 207.0f, 1 }, Case { 350.0f, 3 }, Case { 495.0f, 2 },
                          Case { 507.0f, 2 }, Case { 100.0f, 0 }, Case { 190.0f, 0 }, Case { 600.0f, 0 } })
    {
        Fixture f (0.2f, 0.5f);
        f.window.mouseDown (f.at (c.x));
        EXPECT_EQ (f.window.getDragMode(), c.mode) << "x " << c.x;
        f.window.mouseUp (f.at (c.x));
        EXPECT_EQ (f.window.getDragMode(), 0);
    }
}

TEST (TimeWindow, TheStartHandleStopsAHandleWidthBeforeTheEnd)
{
    Fixture f (0.2f, 0.5f);
    f.window.mouseDown (f.at (200.0f));
    for (float x : { 300.0f, 450.0f, 700.0f, 990.0f })
        f.window.mouseDrag (f.at (x));
    f.window.mouseUp (f.at (990.0f));
    const auto [start, end] = f.window.getRange();
    EXPECT_NEAR (end, 0.5f, 1e-7f);
    EXPECT_NEAR (end - start, handle, 1e-6f);
    EXPECT_EQ (f.events.changes, 3);   // the drag past the stop changes nothing

    // The end handle likewise stops a handle width after the start.
    Fixture g (0.2f, 0.5f);
    g.window.mouseDown (g.at (500.0f));
    g.window.mouseDrag (g.at (10.0f));
    const auto [gStart, gEnd] = g.window.getRange();
    EXPECT_NEAR (gStart, 0.2f, 1e-7f);
    EXPECT_NEAR (gEnd - gStart, handle, 1e-6f);
}

TEST (TimeWindow, TheSpanStopsAtTheEdgesKeepingItsWidth)
{
    Fixture f (0.2f, 0.5f);
    f.window.mouseDown (f.at (350.0f));
    f.window.mouseDrag (f.at (600.0f));
    f.window.mouseDrag (f.at (1400.0f));
    f.window.mouseUp (f.at (1400.0f));
    auto [start, end] = f.window.getRange();
    EXPECT_EQ (end, 1.0f);
    EXPECT_NEAR (end - start, 0.3f, 1e-6f);

    // Back to the left edge: the span keeps its width again.
    f.window.mouseDown (f.at (800.0f));
    f.window.mouseDrag (f.at (-900.0f));
    std::tie (start, end) = f.window.getRange();
    EXPECT_EQ (start, 0.0f);
    EXPECT_NEAR (end, 0.3f, 1e-6f);
}

TEST (TimeWindow, APressOutsideDragsNothingAndTheRangeEndIsNeverBeforeItsStart)
{
    Fixture f (0.2f, 0.5f);
    f.window.mouseDown (f.at (700.0f));
    f.window.mouseDrag (f.at (100.0f));
    EXPECT_EQ (f.window.getRange(), (std::pair<float, float> { 0.2f, 0.5f }));
    EXPECT_EQ (f.events.changes, 0);

    f.window.setRange (0.6f, 0.4f);
    EXPECT_EQ (f.window.getRange(), (std::pair<float, float> { 0.6f, 0.6f }));
}
