// The impulse-response view as a user meets it: a synthetic room decay in a real top-level
// window, its in-graph widgets driven with the mouse through xdotool, checked by what the
// configuration keeps and what the screen shows.

#include "ImpulseViewFixture.h"

#include "graph/CWidgetSlider.h"
#include "graph/CWidgetView.h"

using vantor::test::ImpulseViewFixture;
using vantor::test::runMessageLoopUntil;
using vantor::test::XDriver;

namespace Keys = ConfigKeys::IRAnalysis;

class ImpulseViewWindow : public ImpulseViewFixture
{
protected:
    bool frame (CImpulseComponent& view)
    {
        auto* graph = view.getGraph();
        const int before = graph->getFrameCount();
        graph->repaintGraph();
        return runMessageLoopUntil ([&] { return graph->getFrameCount() > before; }, 20000);
    }

    /** Where a widget of a plot was drawn, in the window's coordinates. */
    juce::Point<int> widgetCentre (CImpulseComponent& view, CGraphPlot& plot, const IWidget& widget)
    {
        const auto bounds = plot.getWidgetBounds (widget);
        auto* graph = view.getGraph();
        const juce::Point<int> inGraph { juce::roundToInt (bounds.getCentreX()), graph->getHeight() - juce::roundToInt (bounds.getCentreY()) };
        return window->getWindow().getLocalPoint (graph, inGraph);
    }

    bool moveTo (juce::Point<int> p)
    {
        return XDriver::xdotool ({ "mousemove", "--window", driver->getWindowId(), juce::String (p.x), juce::String (p.y) });
    }

    /** The mouse over the widget until the plot hovers it (a frame picks it). */
    bool hover (CImpulseComponent& view, CGraphPlot& plot, const std::shared_ptr<IWidget>& widget)
    {
        for (int attempt = 0; attempt < 4; ++attempt)
        {
            const auto centre = widgetCentre (view, plot, *widget);
            if (moveTo (centre.translated (1, 1)) && moveTo (centre)
                && runMessageLoopUntil ([&] { frame (view); return plot.getHoveredWidget() == widget; }, 5000))
                return true;
        }
        return false;
    }

    juce::Image shot (const juce::String& name)
    {
        return driver->screenshot (juce::File (VANTOR_ARTEFACT_DIR), name);
    }
};

TEST_F (ImpulseViewWindow, DraggingMinStoresTheSpectrographRange)
{
    auto& view = openView ("Impulse view Min");
    loadDecay (view);
    ASSERT_TRUE (frame (view) && frame (view));
    auto* log = plot (view, "IRLog1");
    auto min = view.findWidget ("Min");
    ASSERT_FALSE (log->getWidgetBounds (*min).isEmpty());
    const double before = min->getValueY();

    ASSERT_TRUE (hover (view, *log, min));
    const auto from = widgetCentre (view, *log, *min);
    ASSERT_TRUE (XDriver::xdotool ({ "mousedown", "1" }));
    for (int step = 1; step <= 6; ++step)
    {
        ASSERT_TRUE (moveTo (from.translated (0, 10 * step)));
        frame (view);
    }
    ASSERT_TRUE (XDriver::xdotool ({ "mouseup", "1" }));
    // The last value reaches the store once the drag's run of changes pauses.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return stored (Keys::spectroMin) == juce::String (min->getValueY(), 2); }, 5000))
        << stored (Keys::spectroMin) << " " << min->getValueY();
    EXPECT_LT (min->getValueY(), before - 5.0) << "dragged down, the minimum fell";
    EXPECT_EQ (stored (Keys::spectroMax), "-30.00");
    shot ("impulse-view-min-dragged");
}

TEST_F (ImpulseViewWindow, ChoosingFrequencyInASelectorShowsTheResponsePlot)
{
    auto& view = openView ("Impulse view selector");
    loadDecay (view);
    ASSERT_TRUE (frame (view) && frame (view));
    auto* log = plot (view, "IRLog1");
    auto* graph = view.getGraph();
    // The data area of the second shown plot (graph pixels, y up), as the screen shows it.
    const juce::Rectangle<int> area { juce::roundToInt (log->innerLeft()), juce::roundToInt (log->innerBottom()),
                                      juce::roundToInt (log->innerWidth()), juce::roundToInt (log->innerHeight()) };
    const auto region = [&] (const juce::Image& image)
    {
        const auto topLeft = window->getWindow().getLocalPoint (graph, juce::Point<int> (area.getX(), graph->getHeight() - area.getBottom()));
        return image.getClippedImage ({ topLeft.x, topLeft.y, area.getWidth(), area.getHeight() });
    };
    const auto before = region (shot ("impulse-view-log"));

    auto selector = std::dynamic_pointer_cast<CWidgetView> (view.findWidget ("WidgetViewLog1"));
    ASSERT_TRUE (hover (view, *log, selector));
    bool opened = false;
    for (int attempt = 0; attempt < 3 && ! opened; ++attempt)
        opened = XDriver::xdotool ({ "click", "1" })
              && runMessageLoopUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }, 3000);
    ASSERT_TRUE (opened);
    const auto items = vantor::test::openMenuItems();
    ASSERT_EQ (items.size(), 6);
    auto* frequency = items[3];
    const auto p = frequency->getScreenBounds().getCentre();
    ASSERT_TRUE (XDriver::xdotool ({ "mousemove", juce::String (p.x), juce::String (p.y) }));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return frequency->isMouseOver (true); }, 5000));
    bool closed = false;
    for (int attempt = 0; attempt < 5 && ! closed; ++attempt)
        closed = XDriver::xdotool ({ "click", "1" })
              && runMessageLoopUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }, 2000);
    ASSERT_TRUE (closed);

    auto* impulse = graph->findView ("ViewImpulse");
    ASSERT_TRUE (runMessageLoopUntil ([&] { frame (view); return impulse->getShownPlots().back()->getKind() == CGraphPlot::impulseFrequencyKind; }, 10000));
    moveTo ({ 5, 5 });
    ASSERT_TRUE (frame (view) && frame (view));
    const auto after = region (shot ("impulse-view-frequency"));

    // The probe: the plot area now shows another picture (a frequency axis and response).
    int differing = 0;
    for (int y = 0; y < before.getHeight(); y += 2)
        for (int x = 0; x < before.getWidth(); x += 2)
            if (before.getPixelAt (x, y) != after.getPixelAt (x, y))
                ++differing;
    EXPECT_GT (differing, before.getWidth() * before.getHeight() / 4 / 20) << "at least a twentieth of the area changed";
}
