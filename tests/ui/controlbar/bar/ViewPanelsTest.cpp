// The two view blocks as a user meets them: the live view's block and the impulse view's block
// in a real top-level window, pressed with real clicks; what each press reports, what the view
// model enables, and the impulse block following the plot count from any thread.

#include "BarWindowFixture.h"

#include "app/ConfigKeys.h"
#include "graph/CGraph.h"
#include "graph/CGraphView.h"
#include "ui/controlbar/panels/CViewCtrl.h"
#include "ui/controlbar/panels/CViewCtrlIR.h"
#include "ui/widgets/ComponentLookup.h"
#include "ui/widgets/ViewModel.h"

#include <thread>

using vantor::test::BarWindowFixture;
using vantor::test::runMessageLoopFor;
using vantor::test::runMessageLoopUntil;

namespace
{
/** The operations the live block reported, by their number (7 for "Impulse"). */
struct ViewRecorder : CViewCtrl::VantorListener
{
    void showSpectrumPlots (CViewCtrl*) override { reports.add (1); }
    void showTransferPlots (CViewCtrl*) override { reports.add (2); }
    void showOnePlot (CViewCtrl*) override { reports.add (3); }
    void showTwoPlots (CViewCtrl*) override { reports.add (4); }
    void showLiveIR (CViewCtrl*) override { reports.add (5); }
    void hideLiveIR (CViewCtrl*) override { reports.add (6); }
    void showImpulseMode (CViewCtrl*) override { reports.add (7); }
    juce::Array<int> reports;
};

/** A listener of neither extended kind. */
struct PlainRecorder : CViewCtrl::Listener
{
    void showSpectrumPlots (CViewCtrl*) override { reports.add (1); }
    juce::Array<int> reports;
};

/** The impulse view as the block sees it, and its listeners writing into one shared log as
    "<listener>:<operation>". */
struct ImpulseViewRecorder : CViewCtrlIR::Owner
{
    void showAllBands() override { ++allBands; }
    int allBands = 0;
};

struct ImpulseListener : CViewCtrlIR::Listener
{
    ImpulseListener (juce::StringArray& sharedLog, juce::String listenerName) : log (sharedLog), name (std::move (listenerName)) {}
    void showDecayMarkers (CViewCtrlIR*) override { note (1); }
    void hideDecayMarkers (CViewCtrlIR*) override { note (2); }
    void showTimeIntegration (CViewCtrlIR*) override { note (3); }
    void hideTimeIntegration (CViewCtrlIR*) override { note (4); }
    void showTwoImpulsePlots (CViewCtrlIR*) override { note (5); }
    void showThreeImpulsePlots (CViewCtrlIR*) override { note (6); }
    void showRealTimeMode (CViewCtrlIR*) override { note (7); }
    void note (int operation) { log.add (name + ":" + juce::String (operation)); }
    juce::StringArray& log;
    juce::String name;
};

/** The block 186 x 53 at the top left of a plain background. */
template <typename Block>
class Bench : public juce::Component
{
public:
    explicit Bench (std::unique_ptr<Block> b) : block (std::move (b)) { addAndMakeVisible (*block); }
    void resized() override { block->setBounds (0, 0, 186, 53); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
    std::unique_ptr<Block> block;
};

juce::Button* buttonOf (juce::Component& block, const juce::String& name)
{
    return dynamic_cast<juce::Button*> (findChildByName (&block, name));
}

void setSwitch (ViewModel& model, int id, bool on)
{
    ASSERT_EQ (model.setProperty (id, on), IDataModel::ok);
}
}

//==============================================================================
class LiveViewBlock : public BarWindowFixture
{
protected:
    void open (CViewCtrl::Listener* listener)
    {
        auto bench = std::make_unique<Bench<CViewCtrl>> (std::make_unique<CViewCtrl> ("ViewControl"));
        block = bench->block.get();
        block->setListener (listener);
        block->setModel (&model);
        openWindow ("View block", std::move (bench), 200, 70);
    }

    juce::Button& button (const juce::String& name)
    {
        auto* b = buttonOf (*block, name);
        EXPECT_NE (b, nullptr) << name;
        return b != nullptr ? *b : dummy;
    }

    /** A real click on the button; the reports it caused (waiting until the click arrived). */
    juce::Array<int> press (const juce::String& name)
    {
        const int before = recorder.reports.size();
        auto& b = button (name);
        bool arrived = false;
        const auto previous = b.onClick;
        b.onClick = [&arrived] { arrived = true; };
        EXPECT_TRUE (driver->click (b));
        EXPECT_TRUE (runMessageLoopUntil ([&arrived] { return arrived; }, 5000)) << name;
        b.onClick = previous;
        juce::Array<int> caused;
        for (int i = before; i < recorder.reports.size(); ++i)
            caused.add (recorder.reports[i]);
        return caused;
    }

    ViewRecorder recorder;
    ViewModel model;
    CViewCtrl* block = nullptr;
    juce::TextButton dummy;
};

TEST_F (LiveViewBlock, SixButtonsOfFiftyEightByNineteenInTwoRows)
{
    open (&recorder);
    const std::tuple<const char*, juce::Rectangle<int>> places[] {
        { "Spectrum", { 5, 5, 58, 19 } },  { "Transfer", { 63, 5, 58, 19 } }, { "Live IR", { 121, 5, 58, 19 } },
        { "BtnPlot1", { 5, 29, 58, 19 } }, { "BtnPlot2", { 63, 29, 58, 19 } }, { "Impulse", { 121, 29, 58, 19 } },
    };
    for (const auto& [name, bounds] : places)
        EXPECT_EQ (button (name).getBounds(), bounds) << name;
    EXPECT_EQ (button ("Impulse").getButtonText(), "Impulse");
    EXPECT_TRUE (button ("BtnPlot1").getToggleState());

    // The rim in the outer colour, the face in the inner colour, the rounded corner showing
    // what is behind the block.
    const auto shot = screenshot ("view-block");
    ASSERT_TRUE (shot.isValid());
    const auto outer = lookAndFeel.findColour (0x1500), inner = lookAndFeel.findColour (0x1501);
    // (The rasteriser may leave an edge pixel a step short of full cover.)
    for (const auto& rim : { juce::Point<int> (0, 20), { 185, 20 }, { 90, 52 }, { 90, 0 } })
        EXPECT_TRUE (vantor::test::isColour (shot.getPixelAt (rim.x, rim.y), outer, 3)) << rim.toString();
    EXPECT_EQ (shot.getPixelAt (2, 26), inner);
    EXPECT_EQ (shot.getPixelAt (185, 52), juce::Colours::black);
}

TEST_F (LiveViewBlock, EveryPressReportsItsOperation)
{
    open (&recorder);
    using Reports = juce::Array<int>;
    // "Transfer" turns two plots on without a plot report; the plot button already on says
    // nothing; "Spectrum" goes back to one plot.
    EXPECT_EQ (press ("Transfer"), Reports ({ 2 }));
    EXPECT_TRUE (button ("BtnPlot2").getToggleState());
    EXPECT_FALSE (button ("BtnPlot1").getToggleState());
    EXPECT_EQ (press ("BtnPlot2"), Reports());
    EXPECT_EQ (press ("Spectrum"), Reports ({ 1 }));
    EXPECT_TRUE (button ("BtnPlot1").getToggleState());
    EXPECT_EQ (press ("BtnPlot1"), Reports());
    EXPECT_EQ (press ("BtnPlot2"), Reports ({ 4 }));
    EXPECT_EQ (press ("BtnPlot1"), Reports ({ 3 }));
    EXPECT_EQ (press ("Live IR"), Reports ({ 5 }));
    EXPECT_EQ (press ("Live IR"), Reports ({ 6 }));
    EXPECT_EQ (press ("Impulse"), Reports ({ 7 }));
}

TEST_F (LiveViewBlock, TheViewModelEnablesTheButtons)
{
    open (&recorder);
    press ("Live IR");
    ASSERT_TRUE (button ("Live IR").getToggleState());

    struct Case
    {
        int property;
        juce::StringArray disabled;
    };
    const Case cases[] {
        { IViewModel::liveImpulseButton, { "Live IR" } },
        { IViewModel::impulseButton, { "Impulse" } },
        { IViewModel::plotButtons, { "BtnPlot1", "BtnPlot2" } },
    };
    for (const auto& c : cases)
    {
        setSwitch (model, c.property, false);
        for (const auto& name : c.disabled)
            EXPECT_FALSE (button (name).isEnabled()) << name;
        for (const auto* other : { "Spectrum", "Transfer", "Live IR", "BtnPlot1", "BtnPlot2", "Impulse" })
        {
            if (! c.disabled.contains (other))
            {
                EXPECT_TRUE (button (other).isEnabled()) << c.property << " " << other;
            }
        }
        setSwitch (model, c.property, true);
    }

    // Switched off with the button, without a report; a click on it then does nothing.
    setSwitch (model, IViewModel::liveImpulseButton, false);
    EXPECT_FALSE (button ("Live IR").getToggleState());
    ASSERT_TRUE (driver->click (button ("Live IR")));
    press ("Spectrum");
    EXPECT_EQ (recorder.reports, juce::Array<int> ({ 5, 1 }));
}

// "Live IR" shows whether the plot is shown, however it came to be shown or hidden, and only
// while the button is enabled; the model's word replaces what a press left.
TEST_F (LiveViewBlock, LiveIRIsOnExactlyWhileTheViewShowsThePlot)
{
    open (&recorder);
    struct Case
    {
        bool enabled, shown, on;
    };
    const Case cases[] { { true, true, true }, { true, false, false }, { false, true, false }, { true, true, true } };
    for (const auto& c : cases)
    {
        setSwitch (model, IViewModel::liveImpulseButton, c.enabled);
        setSwitch (model, IViewModel::liveImpulseShown, c.shown);
        EXPECT_EQ (button ("Live IR").getToggleState(), c.on) << c.enabled << " " << c.shown;
    }
    EXPECT_EQ (press ("Live IR"), juce::Array<int> ({ 6 })) << "a press on the shown plot hides it";
    setSwitch (model, IViewModel::liveImpulseShown, true);
    EXPECT_TRUE (button ("Live IR").getToggleState()) << "the view kept the plot";
    EXPECT_TRUE (recorder.reports == juce::Array<int> ({ 6 })) << "the model's word reports nothing";
}

TEST_F (LiveViewBlock, APlainListenerLeavesTheThirdButtonUnnamedAndSilent)
{
    PlainRecorder plain;
    open (&plain);
    EXPECT_EQ (buttonOf (*block, "Impulse"), nullptr);
    // The unnamed button has no place in the row; the click where "Impulse" would be reports
    // nothing, and the other buttons still work.
    ASSERT_TRUE (driver->click (inWindow (*block, { 150, 38 })));
    runMessageLoopFor (200);
    EXPECT_TRUE (plain.reports.isEmpty());
    ASSERT_TRUE (driver->click (button ("Spectrum")));
    EXPECT_TRUE (runMessageLoopUntil ([&plain] { return plain.reports.size() == 1; }));
    EXPECT_EQ (plain.reports, juce::Array<int> ({ 1 }));
}

//==============================================================================
class ImpulseViewBlock : public BarWindowFixture
{
protected:
    void open()
    {
        auto bench = std::make_unique<Bench<CViewCtrlIR>> (std::make_unique<CViewCtrlIR> (owner));
        block = bench->block.get();
        block->addListener (&first);
        block->addListener (&second);
        openWindow ("Impulse view block", std::move (bench), 200, 70);
    }

    /** A real click on the named button, waiting until it was handled. */
    bool press (const juce::String& name)
    {
        auto* b = buttonOf (*block, name);
        if (b == nullptr)
            return false;
        bool arrived = false;
        b->onClick = [&arrived] { arrived = true; };
        const bool clicked = driver->click (*b) && runMessageLoopUntil ([&arrived] { return arrived; }, 5000);
        b->onClick = nullptr;
        return clicked;
    }

    /** A graph with the impulse view of that many plots, in the block's graph manager. */
    void showImpulsePlots (int count)
    {
        auto view = std::make_unique<CGraphView> ("ViewImpulse");
        for (int i = 0; i < count; ++i)
        {
            auto plot = std::make_unique<CGraphPlot> ("IRLog" + juce::String (i + 1));
            plot->setPlotKind (8);
            view->addPlot (std::move (plot));
            view->setPlotKindAt (8, i);
        }
        ASSERT_TRUE (graph.addView (std::move (view)));
        ASSERT_TRUE (graphs.addGraph (&graph));
        ASSERT_EQ (graphs.getImpulseViewPlotCount(), count);
        block->setGraphManager (&graphs);
    }

    static CChangeMsg numPlotsMessage()
    {
        CChangeMsg message (CChangeMsg::kindConfiguration);
        message.setValue ("numplots", "3");
        return message;
    }

    ImpulseViewRecorder owner;
    juce::StringArray log;
    ImpulseListener first { log, "first" }, second { log, "second" };
    CViewCtrlIR* block = nullptr;
    CGraph graph { "GraphImpulse" };
    CGraphMgr graphs;
};

TEST_F (ImpulseViewBlock, PressesGoToEveryListenerInOrder)
{
    ConfigStore::getInstance()->setValue ({ ConfigKeys::IRAnalysis::section }, ConfigKeys::IRAnalysis::t60Markers, "1");
    open();
    EXPECT_EQ (block->getName(), "ViewCtrl");
    EXPECT_EQ (block->getBounds(), juce::Rectangle<int> (0, 0, 186, 53));
    const std::tuple<const char*, juce::Point<int>> places[] {
        { "All Bands", { 5, 5 } },  { "T60", { 63, 5 } },       { "Schroeder", { 121, 5 } },
        { "BtnPlot1", { 5, 29 } }, { "BtnPlot2", { 63, 29 } }, { "Real Time", { 121, 29 } },
    };
    for (const auto& [name, place] : places)
        EXPECT_EQ (buttonOf (*block, name)->getBounds(), juce::Rectangle<int> (place.x, place.y, 58, 19)) << name;

    // "T60" starts from the stored key (on), "Schroeder" from its default (off).
    EXPECT_TRUE (buttonOf (*block, "T60")->getToggleState());
    EXPECT_FALSE (buttonOf (*block, "Schroeder")->getToggleState());

    for (const auto* name : { "T60", "T60", "Schroeder", "BtnPlot2", "BtnPlot2", "BtnPlot1", "Real Time", "All Bands" })
        ASSERT_TRUE (press (name)) << name;
    EXPECT_EQ (log, juce::StringArray ({ "first:2", "second:2", "first:1", "second:1", "first:3", "second:3", "first:6",
                                         "second:6", "first:5", "second:5", "first:7", "second:7" }));
    EXPECT_EQ (owner.allBands, 1);
    EXPECT_TRUE (block->showsDecayMarkers());
    EXPECT_TRUE (block->showsTimeIntegration());

    const auto shot = screenshot ("impulse-view-block");
    ASSERT_TRUE (shot.isValid());
    EXPECT_EQ (shot.getPixelAt (0, 20), lookAndFeel.findColour (0x1500));
    EXPECT_EQ (shot.getPixelAt (185, 52), juce::Colours::black);
}

TEST_F (ImpulseViewBlock, NumPlotsFollowsTheImpulseViewOnTheMessageThread)
{
    open();
    // Without a graph manager the message changes nothing.
    ChangeMessageHub::getInstance()->sendChangeMessage (numPlotsMessage());
    EXPECT_TRUE (buttonOf (*block, "BtnPlot1")->getToggleState());

    showImpulsePlots (3);
    ChangeMessageHub::getInstance()->sendChangeMessage (numPlotsMessage());
    EXPECT_TRUE (buttonOf (*block, "BtnPlot2")->getToggleState());
    EXPECT_FALSE (buttonOf (*block, "BtnPlot1")->getToggleState());
    EXPECT_TRUE (log.isEmpty());
}

TEST_F (ImpulseViewBlock, NumPlotsFromAWorkerIsHandledOnTheMessageThread)
{
    open();
    showImpulsePlots (3);
    // The hub itself delivers on the message thread; a caller on a worker thread that hands
    // the message to the block directly must not have the buttons touched there either.
    std::thread worker ([this] { block->changeMessageReceived (numPlotsMessage()); });
    worker.join();
    // Not touched from the worker: only the message loop brings the change.
    EXPECT_TRUE (buttonOf (*block, "BtnPlot1")->getToggleState());
    EXPECT_TRUE (runMessageLoopUntil ([this] { return buttonOf (*block, "BtnPlot2")->getToggleState(); }));
    EXPECT_FALSE (buttonOf (*block, "BtnPlot1")->getToggleState());
    EXPECT_TRUE (log.isEmpty());

    // A plot button pressed by the user after that reports again.
    ASSERT_TRUE (press ("BtnPlot1"));
    EXPECT_EQ (log, juce::StringArray ({ "first:5", "second:5" }));
}
