// The whole road from the generator to a trace: pink noise played on the JACK dummy server,
// a transfer-function measurement whose reference and measurement are both the generator's
// loopback, started by the data manager, and the live trace it hands out.

#include "GeneratorLoopbackFixture.h"

#include "traces/CTraceResponse.h"

namespace
{
using LiveTraceJack = GeneratorLoopbackFixture;
}

TEST_F (LiveTraceJack, TheGeneratorMeasuredAgainstItselfGivesALiveTraceAtZeroDecibelsWithCoherenceOne)
{
    auto& manager = GeneratorLoopbackFixture::manager();
    const auto& generator = generatorSource;
    const auto& loopback = loopbackChannel;
    ASSERT_TRUE (manager.createMeasurement ("Tab", 1, 16384, "Loop", generator, loopback, generator, loopback));
    const auto id = manager.findGroup ("Tab")->findMeasurementByName ("Loop")->getId();
    // Far below the noise's quietest bin, so that every bin from 20 Hz to 20 kHz is judged.
    dynamic_cast<CMeasurementLive*> (manager.findGroup ("Tab")->findMeasurementById (id))->setMagnitudeThreshold (-150.0f);

    EXPECT_EQ (manager.createLiveTrace (id, "Live", ITrace::responseKind, true, false), nullptr)
        << "a measurement that is not running has no module to bind to";

    ASSERT_TRUE (engine->turnOn());
    ASSERT_EQ (manager.startMeasurement (id), "");
    auto trace = std::dynamic_pointer_cast<CTraceResponse> (manager.createLiveTrace (id, "Live", ITrace::responseKind, true, false));
    ASSERT_NE (trace, nullptr);
    EXPECT_EQ (manager.getMeasurementTrace (id), trace);
    EXPECT_EQ (trace->getOrigin(), ITrace::live);
    EXPECT_EQ (trace->getMeasurementName(), "Loop");
    EXPECT_EQ (trace->getGroupName(), "Tab");
    EXPECT_EQ (manager.createLiveTrace (id, "Other", ITrace::responseKind, true, false), trace)
        << "without forceNew the measurement's trace is handed out again, whatever the label";
    EXPECT_EQ (manager.createLiveTrace (id, trace->getId(), ITrace::responseKind, false, true), nullptr)
        << "a label that is already a trace id of the tab";
    EXPECT_EQ (manager.createLiveTrace (id, "   ", ITrace::responseKind, false, true), nullptr);
    EXPECT_EQ (manager.createLiveTrace (id, "Spectrum", ITrace::spectrumKind, false, true), nullptr)
        << "a transfer function makes no spectrum trace";

    // The first frames may hold silence from before the generator started.
    const bool settled = vantor::test::runMessageLoopUntil ([&]
    {
        trace->update();
        int count = 0;
        const auto* magnitude = trace->getPlotData (ITrace::magnitudeData, count, true);
        const int k1k = (int) std::lround (1000.0 * 16384 / 48000.0);
        return magnitude != nullptr && count > k1k && std::abs (magnitude[k1k]) < 1e-6;
    }, 20000);
    ASSERT_TRUE (settled) << "no settled transfer function reached the trace";

    double worstMagnitude = 0.0, worstCoherence = 1.0;
    for (int k = 0; k < trace->getNumBins(); ++k)
    {
        const double f = trace->getXValue (ITrace::magnitudeData, k);
        if (f < 20.0 || f > 20000.0)
            continue;
        worstMagnitude = std::max (worstMagnitude, std::abs (trace->getValue (ITrace::magnitudeData, k, true)));
        // Coherence exists only for the averaged data, not for the raw frame.
        worstCoherence = std::min (worstCoherence, trace->getValue (ITrace::coherenceData, k, false));
    }
    EXPECT_LT (worstMagnitude, 0.01) << "dB";
    EXPECT_GT (worstCoherence, 0.9999);

    // Dismantling lets the measurement's traces go; the one held here outlives its module.
    manager.stopMeasurementById (id);
    EXPECT_EQ (manager.getMeasurementTrace (id), nullptr);
    trace->update();

    engine->turnOff();
}
