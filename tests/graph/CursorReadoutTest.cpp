// The cursor readout line: its texts by plot kind and the columns of the strip.

#include "FakeTrace.h"
#include "TestSupport.h"

#include "graph/CGraphReadout.h"
#include "graph/CursorReadout.h"
#include "app/Numbers.h"

using vantor::test::FakeTrace;

namespace
{
const juce::String degree = juce::String::charToString ((juce::juce_wchar) 0xB0);

// In these tests type 0 marks the cursor's record and type 2 the locked one's. The default trace
// id is the id of each FakeTrace below, so records and trace belong together.
CursorRecord record (int type, int plotKind, int index, float xValue, float yValue, const juce::String& traceId = "T1")
{
    CursorRecord r;
    r.type = type;
    r.plotKind = plotKind;
    r.index = index;
    r.x = r.y = 0.5f;
    r.xValue = xValue;
    r.yValue = yValue;
    r.traceId = traceId;
    return r;
}

// Taking juce::String lets plain literals and texts joined with the degree sign stand in one list.
juce::StringArray line (std::initializer_list<juce::String> texts)
{
    juce::StringArray result;
    for (const auto& text : texts)
        result.add (text);
    return result;
}

// Keeps the column order, which the tests compare as well as the wording.
juce::StringArray texts (const CursorReadout::Items& items)
{
    juce::StringArray result;
    for (const auto& item : items)
        result.add (item->text);
    return result;
}

/** Builds the line of one plot kind with metric units at 343 m/s. */
juce::StringArray build (int kind, const CursorRecord& cursor, const CursorRecord& snapped, ITrace& trace,
                         const std::vector<CursorRecord>& records = {}, bool wavelength = false, bool distance = false)
{
    CursorReadout::Options options;
    options.metric = true;
    // At this speed 686 Hz has a wavelength of 343 / 686 = 0.50 m, and 2 ms of sound travel is
    // 0.69 m.
    options.speedOfSound = 343.0f;
    options.wavelength = wavelength;
    options.distance = distance;
    CursorReadout::Plot plot;
    plot.kind = kind;
    CursorReadout::Items items;
    // A default record stands for a cursor that is not set; tests pass {} as the snapped record
    // when nothing is locked.
    CursorReadout (options, nullptr, CColorF()).build (plot, cursor, snapped, CursorRecord(), trace, records, items);
    for (const auto& item : items)
        EXPECT_TRUE (item->text.isNotEmpty() && item->widthSample.isNotEmpty()) << "no empty column";
    return texts (items);
}
}

TEST (CursorReadout, TextsOfTheEdgeValues)
{
    struct Case { juce::String text, expected; };
    // 999.96 is below 1000, so it stays in Hz and only then rounds to "1000.0". Differences open a
    // bracket that the line's last column closes. Lengths show two decimals at 0.5 and one at
    // 12.34. Distortion above 100 % is not spelled out.
    const Case cases[] {
        { CursorReadout::frequencyText (1000.0f), "1.00 kHz" },
        { CursorReadout::frequencyText (999.96f), "1000.0 Hz" },
        { CursorReadout::frequencyText (20.0f), "20.0 Hz" },
        { CursorReadout::frequencyDifferenceText (-1500.0f), "[-1.50 kHz" },
        { CursorReadout::frequencyDifferenceText (-999.0f), "[-999.0 Hz" },
        { CursorReadout::lengthText (0.5f, true, false), " (0.50 m)" },
        { CursorReadout::lengthText (12.34f, false, false), " (12.3 ft)" },
        { CursorReadout::lengthText (-2.4f, true, true), " (-2.4 m)" },
        { CursorReadout::distortionText (120.0f), "(THD: >100%)" },
        { CursorReadout::distortionText (3.456f), "(THD: 3.46%)" },
        { CursorReadout::degreesText (45.0f), "45.0 " + degree },
        { CursorReadout::percentText (100.0f), "100.00 %" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.text, c.expected);
}

TEST (CursorReadout, SpectrumWithWavelengthLeavesItOutAtZeroHertz)
{
    FakeTrace trace ("T1", ITrace::spectrumKind, juce::Colours::white);
    EXPECT_EQ (build (0, record (0, 0, 5, 686.0f, -20.0f), {}, trace, {}, true),
               line ({ "686.0 Hz", " (0.50 m)", "-20.00 dB" }));
    // A wavelength at 0 Hz would divide by zero, so the column is dropped and not shown empty.
    EXPECT_EQ (build (0, record (0, 0, 0, 0.0f, -20.0f), {}, trace, {}, true),
               line ({ "0.0 Hz", "-20.00 dB" }));
    // Index -1 means that the cursor is on no point.
    EXPECT_TRUE (build (0, record (0, 0, -1, 686.0f, -20.0f), {}, trace).isEmpty()) << "no items without a cursor point";
}

TEST (CursorReadout, TransferFunctionReadsPhaseAndCoherenceAndBracketsTheDifference)
{
    FakeTrace trace ("T1", ITrace::responseKind, juce::Colours::white);
    // The cursor is at index 3, so its coherence of 1.0 reads "100 %". The locked point and the
    // difference show no coherence.
    trace.setData (ITrace::coherenceData, { 0.2, 0.4, 0.6, 1.0 });
    // The phase plot's records of the same frame for the same trace.
    const std::vector<CursorRecord> records { record (0, 3, 3, 1000.0f, 45.0f), record (2, 3, 1, 500.0f, 10.0f) };
    // The locked point comes first, then the cursor, then cursor minus locked: 1000 - 500 = 500
    // Hz, -6 - (-3) = -3 dB and 45 - 10 = 35 degrees. The phases come from the records above,
    // matched by type: 45 for type 0, 10 for type 2.
    EXPECT_EQ (build (2, record (0, 2, 3, 1000.0f, -6.0f), record (2, 2, 1, 500.0f, -3.0f), trace, records),
               line ({ "500.0 Hz", "-3.00 dB", "10.0 " + degree,
                                    "1.00 kHz", "-6.00 dB", "45.0 " + degree, "100 %",
                                    "[500.0 Hz", "-3.00 dB", "35.0 " + degree + "]" }));
    // On the phase plot the level comes from the magnitude plot's record; without one no level.
    EXPECT_EQ (build (3, record (0, 3, 3, 1000.0f, 45.0f), {}, trace, { record (0, 2, 3, 1000.0f, -6.0f) }),
               line ({ "1.00 kHz", "-6.00 dB", "45.0 " + degree, "100 %" }));
    EXPECT_EQ (build (3, record (0, 3, 3, 1000.0f, 45.0f), {}, trace),
               line ({ "1.00 kHz", "45.0 " + degree, "100 %" }));
}

TEST (CursorReadout, NegativeTimeShowsNoDistanceButANegativeDifferenceDoes)
{
    FakeTrace trace ("T1", ITrace::impulseKind, juce::Colours::white);
    // The cursor's -5 ms gets no distance, the locked 2 ms gives 0.002 * 343 = 0.69 m. The
    // difference is -5 - 2 = -7 ms, and its -2.4 m is shown although negative.
    EXPECT_EQ (build (8, record (0, 8, 10, -5.0f, -10.0f), record (2, 8, 20, 2.0f, -3.0f), trace, {}, false, true),
               line ({ "2.00 ms", " (0.69 m)", "-3.00 dB",
                                    "-5.00 ms", "-10.00 dB",
                                    "[-7.00 ms", " (-2.4 m)", "-7.00 dB]" }));
}

TEST (CursorReadout, LiveImpulseInTheSecondHalfReadsANegativeTime)
{
    FakeTrace trace ("T1", ITrace::responseKind, juce::Colours::white);
    std::vector<float> times (8192);
    for (size_t i = 0; i < times.size(); ++i)
        times[i] = (float) i / 48.0f;   // ms at 48 kHz
    trace.setXValues (times);
    trace.setData (ITrace::liveImpulseData, std::vector<double> (8192, 0.0));
    // The record's own value is 0; the time must come from the trace's x values at index 6000.
    const auto texts = build (4, record (0, 4, 6000, 0.0f, 0.0f), {}, trace);
    // Index 6000 is past the middle, 4096, so the last time is taken off: 125.00 - 170.65 = -45.65
    // ms.
    const float expected = 6000.0f / 48.0f - 8191.0f / 48.0f;
    EXPECT_EQ (texts, line ({ "0.00 ms", vantor::Numbers::formatFixed (expected, 2) + " ms",
                                          "[" + vantor::Numbers::formatFixed (expected, 2) + " ms]" }));
    EXPECT_TRUE (texts[2].startsWith ("[-"));
    EXPECT_EQ (build (4, record (0, 4, 1000, 0.0f, 0.0f), {}, trace)[2], "[" + vantor::Numbers::formatFixed (1000.0f / 48.0f, 2) + " ms]")
        << "the first half reads forwards";
}

TEST (CursorReadout, SpectrographsReadTheCellUnderTheCursor)
{
    FakeTrace spectrum ("T1", ITrace::spectrumKind, juce::Colours::white);
    EXPECT_EQ (build (1, record (0, 1, 12, 1000.0f, -42.5f), {}, spectrum), line ({ "1.00 kHz", "-42.50 dB" }));

    // Kind 11: time, frequency (with its wavelength) and level; the distance only from time 0 on.
    FakeTrace impulse ("T1", ITrace::impulseKind, juce::Colours::white);
    // 677.25 ms is 0.67725 * 343 = 232.3 m away, and the cell's 1000 Hz has a wavelength of 0.34
    // m. The time itself is cut to one decimal.
    auto cell = record (0, 11, 40, 677.25f, -50.0f);
    cell.cellFrequency = 1000.0f;
    EXPECT_EQ (build (11, cell, {}, impulse, {}, true, true), line ({ "677.2 ms", " (232.3 m)", "1.00 kHz", " (0.34 m)", "-50.00 dB" }));
    cell.xValue = -1.0f;
    EXPECT_EQ (build (11, cell, {}, impulse, {}, false, true), line ({ "-1.0 ms", "1.00 kHz", "-50.00 dB" }));
}

TEST (CGraphReadout, ColumnsAreCentredAndShrinkByOneFactorWhenTooWide)
{
    // Starts at a value that layoutColumns would not return, so the 0 below shows that it was
    // written.
    float factor = -1.0f;
    // The results are right-hand ends. The widths add up to 600 and the strip offers 1620 - 20 =
    // 1600, so the row starts at (1600 - 600) / 2 = 500 and the columns end at 600, 800 and 1100.
    // Factor 0 means not shrunk.
    EXPECT_EQ (CGraphReadout::layoutColumns ({ 100.0f, 200.0f, 300.0f }, 1620.0f, factor), (std::vector<float> { 600.0f, 800.0f, 1100.0f }));
    EXPECT_EQ (factor, 0.0f);
    // Now 600 has to fit into 320 - 20 = 300, so every width is halved to 50, 100 and 150, and
    // their ends add up to 50, 150 and 300.
    const auto narrow = CGraphReadout::layoutColumns ({ 100.0f, 200.0f, 300.0f }, 320.0f, factor);
    EXPECT_FLOAT_EQ (factor, 0.5f);
    ASSERT_EQ (narrow.size(), 3u);
    EXPECT_FLOAT_EQ (narrow[0], 50.0f);
    EXPECT_FLOAT_EQ (narrow[1], 150.0f);
    EXPECT_FLOAT_EQ (narrow[2], 300.0f) << "the row ends at the strip's width less 20";
}
