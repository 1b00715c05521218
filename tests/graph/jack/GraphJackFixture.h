#pragma once

// A real graph component in a top-level window showing the data manager's live traces of the
// generator through the loopback on the JACK server's dummy device.

#include "LiveGraphFixture.h"
#include "TestSupport.h"
#include "XDriver.h"

#include "app/ApplicationCommands.h"
#include "app/ChangeMessageHub.h"
#include "graph/CGraph.h"
#include "graph/CGraphMgr.h"
#include "ChangePropertyRecorder.h"

namespace graph_jack
{
const juce::Colour spectrumColour { 40, 255, 120 };
const juce::Colour responseColour { 255, 200, 0 };

using Recorder = vantor::test::ChangePropertyRecorder;
}

/** Starts measurements of the generator through the loopback and shows their live traces in
    a graph of its own window; stops everything it started when a test ends early. */
class GraphJack : public LiveGraphFixture
{
protected:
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
        LiveGraphFixture::TearDown();
    }

    std::shared_ptr<ITrace> start (int kind, const juce::String& name, juce::Colour colour, juce::String& id)
    {
        id = createLoopbackMeasurement (kind, 16384, name);
        return id.isEmpty() ? nullptr : startLiveTrace (id, kind, "Live " + name, colour);
    }

    static std::unique_ptr<CGraphPlot> plot (const juce::String& name, int kind)
    {
        auto p = std::make_unique<CGraphPlot> (name);
        p->setPlotKind (kind);
        p->setHeightShare (0.5f);
        addStrips (*p);
        return p;
    }

    bool frame (CGraph& graph)
    {
        const int before = graph.getFrameCount();
        graph.repaintGraph();
        return vantor::test::runMessageLoopUntil ([&] { return graph.getFrameCount() > before; }, 20000);
    }
};

