#pragma once

#include "app/ApplicationCommands.h"
#include "graph/CGraph.h"
#include "graph/CGraphMgr.h"

#include <gtest/gtest.h>

#include <memory>

namespace vantor::test
{
/** The live view's graph as its view builder lays it out ("GraphLive" holding "ViewLive" with
    the spectrum, spectrograph, magnitude and phase plots of the live view, showing
    Spectrum1 (the active plot), Magnitude1, Magnitude2 and Phase1), and the impulse view's graph
    ("GraphIRAnalysis", "ViewImpulse" with "IRMaster", "IRFreq1", "IRFreq2"), both in the
    process-wide registry, the live one first (the active graph). */
class LiveViewStandIn
{
public:
    LiveViewStandIn()
    {
        auto liveView = std::make_unique<CGraphView> ("ViewLive");
        for (const auto& [name, kind] : { std::pair { "Spectrum1", 0 }, { "Spectrum2", 0 }, { "Spectrograph1", 1 }, { "Spectrograph2", 1 },
                                          { "Magnitude1", 2 }, { "Magnitude2", 2 }, { "Phase1", 3 }, { "Phase2", 3 } })
            liveView->addPlot (plot (name, kind));
        int index = 0;
        for (int kind : { 0, 2, 2, 3 })
            liveView->setPlotKindAt (kind, index++);
        live->addView (std::move (liveView));

        auto impulseView = std::make_unique<CGraphView> ("ViewImpulse");
        for (const auto& [name, kind] : { std::pair { "IRMaster", 7 }, { "IRFreq1", 10 }, { "IRFreq2", 10 } })
            impulseView->addPlot (plot (name, kind));
        impulseView->setPlotKindAt (7, 0);
        impulseView->setPlotKindAt (10, 1);
        impulse->addView (std::move (impulseView));

        {
            const juce::ScopedLock sl (live->getLock());
            live->findView ("ViewLive")->setActivePlot ("Spectrum1");
        }
        CGraphMgr::getInstance()->addGraph (live.get());
        CGraphMgr::getInstance()->addGraph (impulse.get());
    }

    ~LiveViewStandIn()
    {
        live.reset();
        impulse.reset();
        CGraphMgr::deleteInstance();
        deleteApplicationCommandManager();
    }

    CGraphView& liveView() { return *live->findView ("ViewLive"); }
    CGraphView& impulseView() { return *impulse->findView ("ViewImpulse"); }
    CGraphPlot& livePlot (const juce::String& name) { return *liveView().findPlot (name); }

    std::unique_ptr<CGraph> live = std::make_unique<CGraph> ("GraphLive");
    std::unique_ptr<CGraph> impulse = std::make_unique<CGraph> ("GraphIRAnalysis");

private:
    static std::unique_ptr<CGraphPlot> plot (const juce::String& name, int kind)
    {
        auto p = std::make_unique<CGraphPlot> (name);
        p->setPlotKind (kind);
        return p;
    }
};
}
