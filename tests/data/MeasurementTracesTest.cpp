/*
 * Checks how display settings travel between a measurement and its traces in both directions.
 * Adding a trace pushes the measurement's present settings into it, and later setters pass each
 * change on to the traces already held. In the other direction, a getter or clearing takes values
 * back from the first trace, which a graph may have changed. The tests keep shared pointers to
 * traces, so they can inspect or alter one behind the measurement's back.
 */
#include "data/CMeasurementAvg.h"
#include "data/CMeasurementLive.h"
#include "dsp/CWeighting.h"
#include "dsp/IBanding.h"
#include "dsp/ISmoothing.h"
#include "traces/CTraceResponse.h"
#include "traces/CTraceSpectrum.h"

#include <gtest/gtest.h>

namespace
{
std::shared_ptr<CTraceSpectrum> spectrumTrace (const juce::String& id) { return std::make_shared<CTraceSpectrum> (id, "T"); }
std::shared_ptr<CTraceResponse> responseTrace (const juce::String& id) { return std::make_shared<CTraceResponse> (id, "T"); }
}

TEST (MeasurementTraces, AddTracePushesTheMeasurementsSettingsIntoTheTrace)
{
    CMeasurementLive spectrum (CMeasurement::spectrum, "Left", 1, 0);
    spectrum.setColour (juce::Colour (0xff102030));
    spectrum.setInverted (true);
    spectrum.setCalibrationOffset (94.0f);
    // The argument is a selection number, not the resolution: 4 yields a resolution of 3 here, and
    // 6 yields 12 in the next test.
    spectrum.setBanding (createBanding (4));
    spectrum.setSmoothing (true, createSmoothing (3));
    spectrum.setWeighting (std::make_unique<CWeightingA>());
    // Preferred plot stays 0 in the measurement: the trace gets at least 1.

    const auto trace = spectrumTrace ("1:SpectrumTrace");
    spectrum.addTrace (trace);
    // A null trace is ignored, so the list of ids still has one entry.
    spectrum.addTrace (nullptr);
    EXPECT_EQ (spectrum.getTraceIds(), juce::StringArray ("1:SpectrumTrace"));
    // toPixelARGB premultiplies by alpha. With full alpha the components stay as they were set,
    // which makes the plain number comparable.
    EXPECT_EQ (trace->getColour().toPixelARGB().getARGB(), 0xff102030u);
    EXPECT_TRUE (trace->isInverted());
    EXPECT_EQ (trace->getCalibrationOffset(), 94.0f);
    EXPECT_EQ (trace->getPreferredPlot(), 1);
    EXPECT_EQ (trace->getBandingResolution(), 3);
    EXPECT_EQ (trace->getWeightingName(), "A");

    CMeasurementLive response (CMeasurement::transferFunction, "TF", 1, 1, 1, 0);
    // The flag selects one of two separate smoothings, so the second call does not replace the
    // first: the trace ends with 3 for true and 12 for false.
    response.setSmoothing (true, createSmoothing (3));
    response.setSmoothing (false, createSmoothing (5));
    response.setBanding (createBanding (4));
    const auto responseOne = responseTrace ("2:ResponseTrace");
    response.addTrace (responseOne);
    EXPECT_EQ (responseOne->getSmoothingValue (true), 3);
    EXPECT_EQ (responseOne->getSmoothingValue (false), 12);
    EXPECT_EQ (responseOne->getWeightingName(), "");
    EXPECT_EQ (response.getSmoothingName ("2:responsetrace", true), createSmoothing (3)->getName());
    // The spectrum was given a smoothing above, but it reports no name for it; only the transfer
    // function does.
    EXPECT_EQ (spectrum.getSmoothingName ("1:SpectrumTrace", true), "");
}

TEST (MeasurementTraces, SettersReachEveryTrace)
{
    CMeasurementLive spectrum (CMeasurement::spectrum, "Left", 1, 0);
    const auto first = spectrumTrace ("1:SpectrumTrace");
    const auto second = spectrumTrace ("2:SpectrumTrace");
    spectrum.addTrace (first);
    spectrum.addTrace (second);

    spectrum.setName ("Renamed");
    spectrum.setColour (juce::Colours::red);
    spectrum.setInverted (true);
    // Zero is raised to 1 on its way into the traces, as when a trace is added.
    spectrum.setPreferredPlot (0);
    spectrum.setCalibrationOffset (3.5f);
    spectrum.setBanding (createBanding (6));
    spectrum.setWeighting (std::make_unique<CWeightingC>());
    // Both traces are checked, since the getters that read back look at the first one only and
    // would not reveal a second that was missed.
    for (const auto& trace : { first, second })
    {
        EXPECT_EQ (trace->getName(), "Renamed");
        EXPECT_EQ (trace->getMeasurementName(), "Renamed");
        EXPECT_EQ (trace->getColour().toPixelARGB(), juce::Colours::red);
        EXPECT_TRUE (trace->isInverted());
        EXPECT_EQ (trace->getPreferredPlot(), 1);
        EXPECT_EQ (trace->getCalibrationOffset(), 3.5f);
        EXPECT_EQ (trace->getBandingResolution(), 12);
        EXPECT_EQ (trace->getWeightingName(), "C");
    }
    EXPECT_EQ (spectrum.getPreferredPlot(), 1);   // refreshed from the first trace

    CMeasurementLive response (CMeasurement::transferFunction, "TF", 1, 1, 1, 0);
    const auto trace = responseTrace ("3:ResponseTrace");
    response.addTrace (trace);
    response.setCalibrationOffset (10.0f);   // spectra only
    EXPECT_EQ (trace->getCalibrationOffset(), 0.0f);
    // Unlike the calibration offset, smoothing does reach the trace of a transfer function;
    // selection 4 gives the value 6.
    response.setSmoothing (false, createSmoothing (4));
    EXPECT_EQ (trace->getSmoothingValue (false), 6);
}

TEST (MeasurementTraces, LookUpsAndClearingTakeTheFirstTracesDisplaySettingsBack)
{
    CMeasurementAvg average (CMeasurement::spectrumAverage, "Avg");
    // Without traces the id is empty and the pointer null, so callers have to expect both.
    EXPECT_EQ (average.getTraceId(), "");
    EXPECT_EQ (average.getFirstTrace(), nullptr);
    const auto first = spectrumTrace ("7:SpectrumTrace");
    average.addTrace (first);
    average.addTrace (spectrumTrace ("8:SpectrumTrace"));
    EXPECT_EQ (average.getTraceId(), "7:SpectrumTrace");
    // Ids are compared regardless of case. An empty or unknown id gives null.
    EXPECT_EQ (average.findTrace ("8:spectrumtrace")->getId(), "8:SpectrumTrace");
    EXPECT_EQ (average.findTrace (""), nullptr);
    EXPECT_EQ (average.findTrace ("9:SpectrumTrace"), nullptr);

    first->setShown (false);
    EXPECT_FALSE (average.isTraceShown ("7:SpectrumTrace"));
    // An unknown id counts as shown, so false always means a trace that exists and is hidden.
    EXPECT_TRUE (average.isTraceShown ("no such trace"));

    // A graph moved the trace: the measurement learns it when asked and when clearing.
    first->setDbOffset (-6.0f);
    first->setInverted (true);
    first->setPreferredPlot (3);
    EXPECT_TRUE (average.isInverted());
    average.clearTraces();
    EXPECT_EQ (average.getTraceIds().size(), 0);
    // The traces are gone by now, so these values must have been copied into the measurement
    // before its list was emptied. A trace added later would otherwise start from outdated
    // settings.
    EXPECT_EQ (average.getDbOffset(), -6.0f);
    EXPECT_EQ (average.getPreferredPlot(), 3);
    EXPECT_TRUE (average.isInverted());
}
