#pragma once

#include "GeneratorLoopbackFixture.h"
#include "GraphTestWindow.h"

#include "app/CLookAndFeel.h"
#include "app/ColorSchemeController.h"
#include "data/CMeasurementLive.h"
#include "graph/CGraphPlot.h"

#include <cstdlib>

/** The generator through the loopback on the test display: the program's look-and-feel, a test
    window for the plots, and live traces of the data manager's measurements of the loopback. */
class LiveGraphFixture : public GeneratorLoopbackFixture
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
        window.reset();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        GeneratorLoopbackFixture::TearDown();
    }

    /** A measurement of the loopback on tab "Tab" (kind 0 a spectrum of the loopback, otherwise the
        generator's transfer function to it); its id, empty when it could not be made. */
    juce::String createLoopbackMeasurement (int kind, int fftSize, const juce::String& name)
    {
        auto& dm = manager();
        const bool spectrum = kind == 0;
        if (! dm.createMeasurement ("Tab", kind, fftSize, name, generatorSource, loopbackChannel,
                                    spectrum ? juce::String() : generatorSource, spectrum ? juce::String() : loopbackChannel))
            return {};
        const auto id = dm.findGroup ("Tab")->findMeasurementByName (name)->getId();
        // Far below the noise's quietest bin, so that no bin from 20 Hz to 20 kHz is blanked.
        if (auto* live = dynamic_cast<CMeasurementLive*> (dm.findGroup ("Tab")->findMeasurementById (id)); live != nullptr && ! spectrum)
            live->setMagnitudeThreshold (-150.0f);
        return id;
    }

    /** Starts the measurement and returns its live trace in that colour; null when either fails. */
    std::shared_ptr<ITrace> startLiveTrace (const juce::String& id, int kind, const juce::String& traceName, juce::Colour colour)
    {
        auto& dm = manager();
        if (dm.startMeasurement (id) != "")
            return nullptr;
        auto trace = dm.createLiveTrace (id, traceName, kind == 0 ? ITrace::spectrumKind : ITrace::responseKind, true, false);
        if (trace != nullptr)
        {
            CColorF c;
            c.setFromColour (colour);
            trace->setColour (c);
        }
        return trace;
    }

    /** The plot's left, bottom and right axis strips, as the program's views give them. */
    static void addStrips (CGraphPlot& plot)
    {
        plot.setAxisLabel (std::make_unique<CGraphAxisLabel> (nullptr, CGraphAxisLabel::left, 35.0f));
        plot.setAxisLabel (std::make_unique<CGraphAxisLabel> (nullptr, CGraphAxisLabel::bottom, 24.0f));
        plot.setAxisLabel (std::make_unique<CGraphAxisLabel> (nullptr, CGraphAxisLabel::right, 24.0f));
    }

    /** Screen row (y down) of a level in a plot drawn over the whole of that component. */
    static int rowOf (const juce::Component& canvas, const CGraphPlot& plot, float value)
    {
        const auto visible = plot.getVisibleY();
        const float y = plot.innerBottom() + (plot.toNormalY (value) - visible.getStart()) / visible.getLength() * plot.innerHeight();
        return juce::roundToInt ((float) canvas.getHeight() - y);
    }

    CLookAndFeel lookAndFeel;
    ColorSchemeController schemes { lookAndFeel };
    std::unique_ptr<vantor::test::GraphTestWindow> window;
};
