#pragma once

// A real graph component in a top-level window showing the data manager's live traces of the
// generator through the loopback on the JACK server's dummy device.

#include "GeneratorLoopbackFixture.h"
#include "GraphTestWindow.h"
#include "TestSupport.h"
#include "XDriver.h"

#include "app/ApplicationCommands.h"
#include "app/CLookAndFeel.h"
#include "app/ChangeMessageHub.h"
#include "app/ColorSchemeController.h"
#include "data/CMeasurementLive.h"
#include "graph/CGraph.h"
#include "graph/CGraphMgr.h"

namespace graph_jack
{
const juce::Colour spectrumColour { 40, 255, 120 };
const juce::Colour responseColour { 255, 200, 0 };

struct Recorder : IChangeMessageListener
{
    Recorder() { ChangeMessageHub::getInstance()->addListener (this); }
    ~Recorder() override { ChangeMessageHub::getInstance()->removeListener (this); }
    void changeMessageReceived (const CChangeMsg& message) override
    {
        juce::String text;
        for (const auto& [key, value] : message.getProperties())
            text << key << "=" << value << ";";
        messages.add (text);
    }
    juce::StringArray messages;
};
}

/** Starts measurements of the generator through the loopback and shows their live traces in
    a graph of its own window; stops everything it started when a test ends early. */
class GraphJack : public GeneratorLoopbackFixture
{
protected:
    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs the virtual display that scripts/test.sh starts";
        GeneratorLoopbackFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    }

    void TearDown() override
    {
        // A test that stopped early must not leave a button or key held for the next one.
        vantor::test::XDriver::xdotool ({ "mouseup", "1", "mouseup", "3", "keyup", "ctrl", "keyup", "shift" });
        window.reset();
        // A test that stopped early leaves its measurements and the generator running: the
        // device's callbacks must end before the generator and the manager go.
        if (engine != nullptr)
        {
            manager().stopAllMeasurements();
            engine->turnOff();
        }
        CGraphMgr::deleteInstance();
        deleteApplicationCommandManager();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        GeneratorLoopbackFixture::TearDown();
    }

    std::shared_ptr<ITrace> start (int kind, const juce::String& name, juce::Colour colour, juce::String& id)
    {
        auto& dm = manager();
        const bool spectrum = kind == 0;
        if (! dm.createMeasurement ("Tab", kind, 16384, name, generatorSource, loopbackChannel,
                                    spectrum ? juce::String() : generatorSource, spectrum ? juce::String() : loopbackChannel))
            return nullptr;
        id = dm.findGroup ("Tab")->findMeasurementByName (name)->getId();
        if (auto* live = dynamic_cast<CMeasurementLive*> (dm.findGroup ("Tab")->findMeasurementById (id)); live != nullptr && ! spectrum)
            live->setMagnitudeThreshold (-150.0f);
        if (dm.startMeasurement (id) != "")
            return nullptr;
        auto trace = dm.createLiveTrace (id, "Live " + name, spectrum ? ITrace::spectrumKind : ITrace::responseKind, true, false);
        if (trace != nullptr)
        {
            CColorF c;
            c.setFromColour (colour);
            trace->setColour (c);
        }
        return trace;
    }

    static std::unique_ptr<CGraphPlot> plot (const juce::String& name, int kind)
    {
        auto p = std::make_unique<CGraphPlot> (name);
        p->setPlotKind (kind);
        p->setHeightShare (0.5f);
        p->setAxisLabel (std::make_unique<CGraphAxisLabel> (nullptr, CGraphAxisLabel::left, 35.0f));
        p->setAxisLabel (std::make_unique<CGraphAxisLabel> (nullptr, CGraphAxisLabel::bottom, 24.0f));
        p->setAxisLabel (std::make_unique<CGraphAxisLabel> (nullptr, CGraphAxisLabel::right, 24.0f));
        return p;
    }

    bool frame (CGraph& graph)
    {
        const int before = graph.getFrameCount();
        graph.repaintGraph();
        return vantor::test::runMessageLoopUntil ([&] { return graph.getFrameCount() > before; }, 20000);
    }

    /** Screen row (y down) of a level in a plot of a graph at the screen's top left. */
    static int rowOf (const CGraph& graph, const CGraphPlot& p, float value)
    {
        const auto visible = p.getVisibleY();
        const float y = p.innerBottom() + (p.toNormalY (value) - visible.getStart()) / visible.getLength() * p.innerHeight();
        return juce::roundToInt ((float) graph.getHeight() - y);
    }

    CLookAndFeel lookAndFeel;
    ColorSchemeController schemes { lookAndFeel };
    std::unique_ptr<vantor::test::GraphTestWindow> window;
};

