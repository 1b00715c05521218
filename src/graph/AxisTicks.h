#pragma once

#include <juce_core/juce_core.h>

/** The tick values of a plot axis and their label texts, by axis type, and the rules that
    choose grid steps as the user zooms. Plain functions of their arguments; the plot keeps the
    results until an axis changes. Texts are locale-independent (a dot as decimal mark). */
namespace AxisTicks
{
/** Axis types. */
enum Type : int
{
    frequencyAxis = 2,   // Hz
    phaseAxis = 3,       // degrees (ms with group delay)
    timeAxis = 4,        // ms
    levelAxis = 5,       // dB
    amplitudeAxis = 6,   // -1 .. 1
    unitRangeAxis = 7,   // 0 .. 1
    decayTimeAxis = 8    // s
};

/** Frequency scales: 0 linear, 1 decades, 2 octaves, 3 third octaves. */
juce::Array<float> makeFrequencyTicks (int frequencyScale, bool bothAxesLinear);

/** 0, then upwards in steps while at or below high (when high >= 0), then downwards from 0
    while at or above low; ascending. A step of 0 or less gives only 0. */
juce::Array<float> makeStepTicks (float step, float low, float high);

/** The automatic time step (ms) for a time span (ms). */
float automaticTimeStep (float spanMs);

/** The step a live impulse plot refines to, so that the visible span shows about six
    lines: visibleSpan / 6 rounded up to a multiple of 0.5 ms (at least 0.5) when
    visibleSpan / step <= 6; otherwise the step unchanged. */
float refineLiveTimeStep (float visibleSpanMs, float stepMs);

/** Ticks of a time axis of that span and step (ms). A circular (live impulse) axis runs
    0, T, 2T, ... below S/2 and S, S - T, ... down to S/2. */
juce::Array<float> makeTimeTicks (float spanMs, float stepMs, bool circular);

/** The label texts of the ticks of an axis type. */
juce::StringArray makeLabels (int type, int frequencyScale, bool circularTime, const juce::Array<float>& ticks);

/** The label of a phase tick shown with a phase offset: "%.1fk" of value / 1000 from 1000 up,
    else the whole degrees. */
juce::String phaseLabel (float value);

/** The new y grid step after a zoom: the level step (dB) or the amplitude step, halved when
    fewer than three lines are visible and doubled (levels: up to 10, else 12; amplitude: up
    to 0.1) when more than six. visibleHeight is the visible part of the axis, 0..1. Returns
    whether the step changed. */
bool adaptGridStep (float visibleHeight, float levelSpan, bool onAmplitudeAxis, int& levelStep, float& amplitudeStep);

/** "%.f" of the value, the way printf writes it, with a dot. */
juce::String wholeText (double value);
}
