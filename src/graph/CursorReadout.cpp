/*
 * Turns a plot's cursor position into a row of short texts, each with a colour and a width sample.
 * build maps the plot kind to a set of flags, groupValues gathers the numbers a record can supply,
 * and addGroup formats those the flags ask for. The row runs from the snapped or peak record
 * through the cursor itself to the bracketed difference of the two; live impulse and spectrograph
 * plots have item sets of their own. Nothing is kept between calls, and the order of the add calls
 * is the order of the items.
 */
#include "graph/CursorReadout.h"

#include "app/Numbers.h"
#include "dsp/NumericHelpers.h"
#include "traces/CTraceSpectrum.h"
#include "traces/ITrace.h"

#include <cmath>

using vantor::Numbers::formatFixed;

namespace
{
// Stands before phaseSample, which is built from it: static objects in one file are initialised
// from top to bottom.
const juce::String degree = juce::String::charToString ((juce::juce_wchar) 0xB0);

// Width samples: each as wide as the widest value its column shows.
const juce::String frequencySample = "30.00 kHz";
const juce::String wavelengthSample = "(100.0 ft)";
const juce::String noteSample = "(B#3/Ab3)";
const juce::String timeSample = "-99999.9 ms";
const juce::String distanceSample = "(-99999.0 ft)";
const juce::String percentSample = "-100.0 %";
const juce::String levelSample = "-200.50 dB";
const juce::String phaseSample = "-180.0" + degree;
const juce::String distortionSample = "(THD: >100%)";
const juce::String coherenceSample = "100 %";
const juce::String liveTimeSample = "-9999.0 ms";
const juce::String liveDistanceSample = "-9999.0 ft";
const juce::String liveCursorSample = "[-999.99 ms]";

// Which second record brings a difference group: a snapped one for both non-zero values, a peak
// for peakOrSnappedDelta alone.
enum Delta { noDelta, snappedDelta, peakOrSnappedDelta };
}

// What a plot kind shows. build fills it once and passes it by reference, as groupValues clears
// level when no level record exists.
struct CursorReadout::Flags
{
    bool second = false, frequency = false, time = false, level = false, percent = false, phase = false, coherence = false;
    bool histogram = false, live = false;
    int delta = noDelta;
};

// hasLevel and hasPhase tell a real 0 from a value that was not found.
struct CursorReadout::Values
{
    float frequency = 0.0f, time = 0.0f, percent = 0.0f, level = 0.0f, phase = 0.0f;
    bool hasLevel = false, hasPhase = false;
};

CursorReadout::CursorReadout (const Options& o, COpenGLText* r, const CColorF& colour)
    : options (o), renderer (r), readoutColour (colour)
{
}

//==============================================================================
juce::String CursorReadout::frequencyText (float hz)
{
    return hz >= 1000.0f ? formatFixed (hz * 0.001, 2) + " kHz" : formatFixed (hz, 1) + " Hz";
}

juce::String CursorReadout::frequencyDifferenceText (float hz)
{
    // The sign is dropped for the threshold, so -1500 becomes "[-1.50 kHz". The bracket opened
    // here is closed by a later item of the difference group.
    return std::abs (hz) >= 1000.0f ? "[" + formatFixed (hz * 0.001, 2) + " kHz" : "[" + formatFixed (hz, 1) + " Hz";
}

juce::String CursorReadout::lengthText (float length, bool metric, bool signedRule)
{
    // Lengths below 1 get two decimals, as 0.34, longer ones one, as 3.4. With signedRule -3.2
    // also counts as long and keeps one decimal; without it a negative length gets two.
    const bool oneDecimal = signedRule ? (length >= 1.0f || length <= -1.0f) : length >= 1.0f;
    return " (" + formatFixed (length, oneDecimal ? 1 : 2) + (metric ? " m)" : " ft)");
}

juce::String CursorReadout::distortionText (float percent)
{
    return percent > 100.0f ? juce::String ("(THD: >100%)") : "(THD: " + formatFixed (percent, 2) + "%)";
}

juce::String CursorReadout::degreesText (float degrees) { return formatFixed (degrees, 1) + " " + degree; }
juce::String CursorReadout::percentText (float value) { return formatFixed (value, 2) + " %"; }

void CursorReadout::add (Items& items, const juce::String& text, const CColorF& colour, const juce::String& widthSample) const
{
    auto item = std::make_unique<ReadoutItem>();
    item->text = text;
    item->colour = colour;
    item->renderer = renderer;
    item->widthSample = widthSample;
    items.push_back (std::move (item));
}

//==============================================================================
static CursorRecord findRecord (const std::vector<CursorRecord>& records, int kind, int type, const juce::String& traceId)
{
    // An empty id matches nothing, so records without a trace are not paired. Otherwise the first
    // record of the same kind, type and trace wins; with none the result is a default record,
    // which groupValues tests with isSet().
    if (traceId.isNotEmpty())
        for (const auto& record : records)
            if (record.plotKind == kind && record.type == type && record.traceId == traceId)
                return record;
    return {};
}

CursorReadout::Values CursorReadout::groupValues (const Plot& plot, Flags& flags, const CursorRecord& record,
                                                  const std::vector<CursorRecord>& records) const
{
    Values v;
    v.frequency = record.xValue;
    // A histogram has frequency on x and its time on y; the time plots have time on x.
    v.time = flags.histogram ? record.yValue : record.xValue;
    v.percent = record.yValue;
    if (flags.level)
    {
        // A phase plot reads the level its magnitude plot found for the same trace.
        const auto levelRecord = plot.kind == 3 ? findRecord (records, 2, record.type, record.traceId) : record;
        v.hasLevel = levelRecord.isSet();
        v.level = levelRecord.yValue;
        // The cleared flag also holds for the groups built afterwards from the same flags.
        flags.level = v.hasLevel;
    }
    if (flags.phase)
    {
        const auto phaseRecord = plot.kind == 3 ? record : findRecord (records, 3, record.type, record.traceId);
        v.hasPhase = phaseRecord.isSet();
        v.phase = phaseRecord.yValue;
    }
    return v;
}

void CursorReadout::addGroup (const Plot& plot, Flags& flags, const Values& v, const CColorF& colour, bool cursorGroup,
                              const CursorRecord& record, ITrace& trace, Items& items) const
{
    if (flags.frequency)
    {
        add (items, frequencyText (v.frequency), colour, frequencySample);
        // A frequency of zero would divide by zero. 1000 Hz at a speed of 343 gives 0.343, shown
        // as (0.34 m) when metric.
        if (options.wavelength && v.frequency != 0.0f)
            add (items, lengthText (1.0f / v.frequency * options.speedOfSound, options.metric, false), colour, wavelengthSample);
        if (options.noteName)
            if (const auto note = frequencyToNoteName (v.frequency); note.isNotEmpty())
                add (items, "(" + note + ")", colour, noteSample);
    }
    if (flags.time)
    {
        add (items, formatFixed (v.time, 2) + (flags.histogram ? " sec" : " ms"), colour, timeSample);
        // 10 ms at a speed of 343 gives 3.43, shown as (3.4 m) when metric; a time before zero has
        // no distance here.
        if (options.distance && v.time >= 0.0f)
            add (items, lengthText (v.time * 0.001f * options.speedOfSound, options.metric, false), colour, distanceSample);
    }
    if (flags.percent)
        add (items, percentText (v.percent), colour, percentSample);
    if (flags.level && v.hasLevel)
    {
        add (items, formatFixed (v.level, 2) + " dB", colour, levelSample);
        // Distortion appears beside the cursor's own level alone, and needs a CTraceSpectrum whose
        // getDistortion succeeds for this frequency.
        if (cursorGroup && plot.kind == 0 && plot.distortion)
            if (auto* spectrum = dynamic_cast<CTraceSpectrum*> (&trace))
                if (float thd = 0.0f; spectrum->getDistortion (record.xValue, thd))
                    add (items, distortionText (thd), colour, distortionSample);
    }
    if (flags.phase && v.hasPhase)
        add (items, plot.groupDelay ? formatFixed (v.phase, 1) + " ms" : degreesText (v.phase), colour, phaseSample);
    if (cursorGroup && flags.coherence && trace.hasData (ITrace::coherenceData))
    {
        // Looked up by index, not by frequency, so record.index must belong to this trace's data.
        // The value is a fraction: 0.87 becomes 87 %.
        const double c = trace.getValue (ITrace::coherenceData, record.index, false);
        add (items, formatFixed (c * 100.0, 0) + " %", { 1.0f, 0.0f, 0.0f, 1.0f }, coherenceSample);
    }
}

void CursorReadout::addSpectrographCell (const CursorRecord& cursor, ITrace& trace, Items& items) const
{
    const auto colour = trace.getColour();
    add (items, formatFixed (cursor.xValue, 1) + " ms", colour, timeSample);
    if (options.distance && cursor.xValue >= 0.0f)
        add (items, lengthText (cursor.xValue * 0.001f * options.speedOfSound, options.metric, false), colour, distanceSample);
    // In a cell x is the time and y the level, so the frequency comes from cellFrequency. addGroup
    // with this single flag adds frequency, wavelength and note name; the false cursorGroup keeps
    // distortion and coherence out.
    Flags flags;
    flags.frequency = true;
    Values v;
    v.frequency = cursor.cellFrequency;
    addGroup ({}, flags, v, colour, false, cursor, trace, items);
    add (items, formatFixed (cursor.yValue, 2) + " dB", colour, levelSample);
}

void CursorReadout::addLiveImpulse (const CursorRecord& cursor, ITrace& trace, Items& items) const
{
    int n = 0;
    if (trace.getPlotData (ITrace::liveImpulseData, n, false) == nullptr || n <= 0)
        return;
    const auto colour = trace.getColour();
    const float delay = (float) trace.getDelay();
    const float tc = (float) trace.getXValue (ITrace::liveImpulseData, cursor.index);
    // The time of the last point of the first half. With 1000 points 0.1 ms apart from 0, index
    // 900 has tc = 90 and tm = 49.9, so l = 90 - 99.9 = -9.9. With a delay of 20 the row shows
    // 20.00 ms, 10.10 ms and [-9.90 ms].
    const float tm = (float) trace.getXValue (ITrace::liveImpulseData, (int) (n * 0.5) - 1);
    // The second half of the circular response lies before time zero.
    const float l = tm < tc ? tc - (float) trace.getXValue (ITrace::liveImpulseData, n - 1) : tc;
    const auto distance = [&] (float ms, const CColorF& c)
    {
        if (options.distance)
            add (items, lengthText (ms * 0.001f * options.speedOfSound, options.metric, true), c, liveDistanceSample);
    };
    add (items, formatFixed (delay, 2) + " ms", readoutColour, liveTimeSample);
    distance (delay, readoutColour);
    add (items, formatFixed (l + delay, 2) + " ms", colour, liveTimeSample);
    distance (l + delay, colour);
    add (items, "[" + formatFixed (l, 2) + " ms]", readoutColour, liveCursorSample);
    distance (l, readoutColour);
}

void CursorReadout::build (const Plot& plot, const CursorRecord& cursor, const CursorRecord& snapped, const CursorRecord& peak,
                           ITrace& trace, const std::vector<CursorRecord>& records, Items& items) const
{
    if (! cursor.isSet())
        return;
    const int k = plot.kind;
    Flags flags;
    // For kinds 4 to 6 no value flag is set, so the groups stay empty and the items come from
    // addLiveImpulse.
    switch (k)
    {
        case 0:  flags.second = flags.frequency = flags.level = true; flags.delta = snappedDelta; break;
        case 1:  flags.frequency = flags.level = true; break;
        case 2:
        case 3:  flags.second = flags.frequency = flags.level = flags.phase = flags.coherence = true; flags.delta = snappedDelta; break;
        case 4:
        case 5:
        case 6:  flags.second = flags.live = true; flags.delta = snappedDelta; break;
        // masterScale picks the unit: 0 percent, 1 and 2 level, any other value just the time.
        case 7:  flags.time = true; flags.level = plot.masterScale == 1 || plot.masterScale == 2; flags.percent = plot.masterScale == 0; break;
        case 8:
        case 12: flags.second = flags.time = flags.level = true; flags.delta = peakOrSnappedDelta; break;
        case 9:  flags.second = flags.time = flags.percent = true; flags.delta = peakOrSnappedDelta; break;
        case 10: flags.second = flags.frequency = flags.level = true; flags.delta = snappedDelta; break;
        case 11: addSpectrographCell (cursor, trace, items); return;
        case 13: flags.second = flags.frequency = flags.histogram = true; flags.time = plot.histogramMetric == 1;
                 flags.level = plot.histogramMetric == 0; flags.delta = snappedDelta; break;
        default: return;
    }

    // A snapped record wins; the peak steps in where the plot allows it.
    CursorRecord second;
    if (flags.second)
        second = snapped.isSet() ? snapped : (plot.peakStandsIn ? peak : CursorRecord());

    Values s;
    if (second.isSet())
    {
        s = groupValues (plot, flags, second, records);
        addGroup (plot, flags, s, readoutColour, false, second, trace, items);
    }
    const auto h = groupValues (plot, flags, cursor, records);
    addGroup (plot, flags, h, trace.getColour(), true, cursor, trace, items);

    // Kinds 8, 9 and 12 accept a peak as the reference; elsewhere a peak shows its group but no
    // difference.
    const bool delta = second.isSet()
                       && ((flags.delta == peakOrSnappedDelta && second.type == CursorRecord::peak)
                           || (flags.delta != noDelta && second.type == CursorRecord::snapped));
    if (delta)
    {
        // Differences are cursor minus second. The first item opens the bracket and the last
        // closes it: on kind 8 "[2.50 ms" then "-3.00 dB]". On transfer plots the phase follows
        // the level and closes it instead.
        const bool transfer = k == 2 || k == 3;
        if (flags.frequency)
            add (items, frequencyDifferenceText (h.frequency - s.frequency), readoutColour, "-[" + frequencySample);
        if (flags.time)
        {
            const float dt = h.time - s.time;
            // In a histogram the frequency has opened the bracket, so the time closes it.
            add (items, flags.histogram ? formatFixed (dt, 2) + " sec]" : "[" + formatFixed (dt, 2) + " ms", readoutColour, timeSample);
            if (options.distance)
                add (items, lengthText (dt * 0.001f * options.speedOfSound, options.metric, true), readoutColour, distanceSample);
        }
        if (flags.percent)
            add (items, percentText (h.percent - s.percent) + "]", readoutColour, percentSample + "]");
        // Both sides must have a level, or the difference would be taken from an unset record.
        if (flags.level && h.hasLevel && s.hasLevel)
            add (items, formatFixed (h.level - s.level, 2) + " dB" + (transfer ? "" : "]"), readoutColour,
                 levelSample + (transfer ? "" : "]"));
        if (flags.phase && h.hasPhase && s.hasPhase)
            add (items, (plot.groupDelay ? formatFixed (h.phase - s.phase, 1) + " ms" : degreesText (h.phase - s.phase)) + "]",
                 readoutColour, phaseSample + "]");
    }

    if (flags.live)
        addLiveImpulse (cursor, trace, items);
}
