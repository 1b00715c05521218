// The control-bar column in a real top-level window: where the view block, the generator block
// and the panels go for both generator sizes, which panel shows, the view block's pictures from
// the icon factory, and the models reaching the blocks that take them.

#include "BarWindowFixture.h"
#include "CountingBoxIcons.h"

#include "app/ISignalGeneratorModel.h"
#include "graph/CGraph.h"
#include "ui/controlbar/ControlBar.h"
#include "ui/controlbar/panels/CCtrlPanel.h"
#include "ui/widgets/ComponentLookup.h"
#include "ui/widgets/IconFactory.h"
#include "ui/widgets/ViewModel.h"

using vantor::test::BarWindowFixture;
using vantor::test::runMessageLoopUntil;

namespace
{
/** A generator that only says whether its block is compact. */
class CompactFlagModel : public ISignalGeneratorModel
{
public:
    int getProperty (const juce::var&, juce::var&) override { return noSuchProperty; }
    int setProperty (const juce::var&, const juce::var&) override { return noSuchProperty; }
    bool isRunning() override { return false; }
    void turnOn() override {}
    void turnOff() override {}
    juce::String getName() override { return "Pink Noise"; }
    float getLevel() override { return -20.0f; }
    void setLevel (float) override {}
    bool isCompact() override { return compact; }
    void setCompact (bool shouldBeCompact) override { changeValue (compact, shouldBeCompact); }
    bool compact = false;
};

/** The column at the left of a window, as tall as the window. */
class ColumnBench : public juce::Component
{
public:
    ColumnBench() { addAndMakeVisible (bar); }
    void resized() override { bar.setBounds (0, 0, ControlBar::width, getHeight()); }
    CGraph graph { "GraphLive" };
    ControlBar bar { "Control Bar", &graph };
};
}

class ControlBarColumn : public BarWindowFixture
{
protected:
    void open (int height)
    {
        auto content = std::make_unique<ColumnBench>();
        bench = content.get();
        bar().setModel (&generator);
        bar().setModel (&views);
        openWindow ("Control bar", std::move (content), 200, height);
    }

    ControlBar& bar() { return bench->bar; }
    juce::Component& panel (int mode) { return mode == 0 ? (juce::Component&) bar().getSpectrumPanel() : bar().getResponsePanel(); }

    CompactFlagModel generator;
    ViewModel views;
    ColumnBench* bench = nullptr;
};

TEST_F (ControlBarColumn, TheBlocksStackFromTheBottomForBothGeneratorSizes)
{
    generator.compact = true;
    open (200);
    struct Case
    {
        bool compact;
        int generatorY, generatorHeight, panelHeight;
        const char* shot;
    };
    const Case cases[] { { true, 103, 29, 98, "column-compact-generator" }, { false, 42, 90, 37, "column-full-generator" } };
    for (const auto& c : cases)
    {
        generator.setCompact (c.compact);
        ASSERT_TRUE (runMessageLoopUntil ([&] { return bar().getSignalGenerator().getY() == c.generatorY; })) << c.shot;
        EXPECT_EQ (bar().getViewControl().getBounds(), juce::Rectangle<int> (0, 137, 186, 53));
        EXPECT_EQ (bar().getViewControl().getName(), "ViewControl");
        EXPECT_EQ (bar().getSignalGenerator().getBounds(), juce::Rectangle<int> (0, c.generatorY, 186, c.generatorHeight));
        for (int mode : { 0, 1 })
            EXPECT_EQ (panel (mode).getBounds(), juce::Rectangle<int> (0, 0, 186, c.panelHeight)) << c.shot;
        const auto shot = screenshot (c.shot);
        ASSERT_TRUE (shot.isValid());
        // The generator's rim and the view block's rim where the layout puts them.
        EXPECT_EQ (shot.getPixelAt (0, c.generatorY + 10), lookAndFeel.findColour (0x1500)) << c.shot;
        EXPECT_EQ (shot.getPixelAt (0, 150), lookAndFeel.findColour (0x1500)) << c.shot;
    }
}

TEST_F (ControlBarColumn, ShowPanelShowsOnePanelAndIgnoresOtherModes)
{
    open (640);
    EXPECT_EQ (bar().getSpectrumPanel().getName(), "Spectrum Control Panel");
    EXPECT_EQ (bar().getResponsePanel().getName(), "Response Control Panel");
    EXPECT_EQ (bar().getSpectrumPanel().getMode(), 0);
    EXPECT_EQ (bar().getResponsePanel().getMode(), 1);

    struct Case
    {
        int mode;
        bool spectrum, response;
        const char* shot;
    };
    // Starting with the spectrum panel; 3 and 0 keep whatever shows.
    const Case cases[] { { 0, true, false, nullptr },
                         { 2, false, true, "column-response-panel" },
                         { 3, false, true, nullptr },
                         { 1, true, false, "column-spectrum-panel" } };
    for (const auto& c : cases)
    {
        bar().showPanel (c.mode);
        EXPECT_EQ (bar().getSpectrumPanel().isVisible(), c.spectrum) << c.mode;
        EXPECT_EQ (bar().getResponsePanel().isVisible(), c.response) << c.mode;
        if (c.shot != nullptr)
        {
            ASSERT_TRUE (runMessageLoopUntil ([&] { return panel (c.response ? 1 : 0).isShowing(); }));
            EXPECT_TRUE (screenshot (c.shot).isValid());
        }
    }
}

TEST_F (ControlBarColumn, ModelsReachTheBlocksThatTakeThem)
{
    open (400);
    // The view model reached the view block: switching the plots off disables its buttons.
    ASSERT_EQ (views.setProperty (IViewModel::plotButtons, false), IDataModel::ok);
    auto* onePlot = findChildByName (&bar().getViewControl(), "BtnPlot1");
    ASSERT_NE (onePlot, nullptr);
    EXPECT_FALSE (onePlot->isEnabled());
    // The generator kept its own model: its compact flag still moves the block.
    generator.setCompact (true);
    EXPECT_TRUE (runMessageLoopUntil ([this] { return bar().getSignalGenerator().isCompact(); }));
}

TEST_F (ControlBarColumn, IconFactoryGivesTheViewBlockItsBoxPictures)
{
    vantor::test::CountingBoxIcons icons;

    open (400);
    bar().setIconFactory (nullptr);
    bar().setIconFactory (&icons);
    EXPECT_EQ (icons.boxes, 1);
    EXPECT_EQ (icons.splitBoxes, 1);

    // The boxes drawn in the buttons' text colour, the second one split across.
    auto& view = bar().getViewControl();
    const auto shot = screenshot ("column-factory-pictures");
    ASSERT_TRUE (shot.isValid());
    const auto ink = view.findColour (juce::TextButton::textColourOffId);
    for (const auto* name : { "BtnPlot1", "BtnPlot2" })
    {
        auto* button = findChildByName (&view, name);
        ASSERT_NE (button, nullptr);
        // The lines are smoothed: near the ink is enough.
        const auto area = windowComponent().getLocalArea (button, button->getLocalBounds());
        EXPECT_GT (vantor::test::countPixelsNear (shot, area, ink, 60), 40) << name;
    }
}
