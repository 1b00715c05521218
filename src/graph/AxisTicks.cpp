#include "graph/AxisTicks.h"

#include "app/Numbers.h"

#include <cmath>

namespace AxisTicks
{
using vantor::Numbers::formatFixed;

juce::String wholeText (double value)
{
    auto text = formatFixed (value, 0);
    return text == "-0" ? juce::String ("0") : text;
}

juce::Array<float> makeFrequencyTicks (int frequencyScale, bool bothAxesLinear)
{
    juce::Array<float> ticks;
    if (frequencyScale == 3)
    {
        for (int k = 0; k < 50; ++k)
            ticks.add ((float) std::pow (10.0, k / 10.0));
    }
    else if (frequencyScale == 2)
    {
        for (int k = 0; k <= 16; ++k)
            ticks.add ((float) std::pow (10.0, 3.0 * k / 10.0));
    }
    else if (bothAxesLinear)
    {
        for (int k = 1; k <= 200; ++k)
            ticks.add (500.0f * (float) k);
    }
    else
    {
        for (int digit = 0; digit <= 9; ++digit)
            ticks.add ((float) digit);
        for (float decade = 10.0f; decade <= 10000.0f; decade *= 10.0f)
            for (int digit = 1; digit <= 9; ++digit)
                ticks.add (decade * (float) digit);
        ticks.add (100000.0f);
    }
    return ticks;
}

juce::Array<float> makeStepTicks (float step, float low, float high)
{
    juce::Array<float> ticks;
    ticks.add (0.0f);
    if (step <= 0.0f)
        return ticks;
    // Counted in whole steps so that a fractional step does not drift.
    if (high >= 0.0f)
        for (int i = 1; (float) i * step <= high; ++i)
            ticks.add ((float) i * step);
    for (int i = 1; -(float) i * step >= low; ++i)
        ticks.addIfNotAlreadyThere (-(float) i * step);
    ticks.sort();
    return ticks;
}

float automaticTimeStep (float span)
{
    if (span > 10000.0f) return 200.0f;
    if (span > 5000.0f) return 100.0f;
    if (span > 2000.0f) return 50.0f;
    if (span > 1000.0f) return 20.0f;
    if (span > 500.0f) return 10.0f;
    if (span > 100.0f) return 5.0f;
    if (span > 10.0f) return 1.0f;
    return 0.5f;
}

float refineLiveTimeStep (float visibleSpan, float step)
{
    if (visibleSpan <= 0.0f || step <= 0.0f || visibleSpan / step > 6.0f)
        return step;
    // In tenths of a millisecond, rounded up to a multiple of 5 tenths.
    const int tenths = (int) std::ceil (visibleSpan / 6.0f * 10.0f);
    const int rounded = ((tenths + 4) / 5) * 5;
    return juce::jmax (0.5f, (float) rounded / 10.0f);
}

juce::Array<float> makeTimeTicks (float span, float step, bool circular)
{
    juce::Array<float> ticks;
    if (step <= 0.0f || span <= 0.0f)
        return ticks;
    if (! circular)
    {
        for (int i = 0; (float) i * step <= span; ++i)
            ticks.add ((float) i * step);
        return ticks;
    }
    for (int i = 0; (float) i * step < span / 2.0f; ++i)
        ticks.add ((float) i * step);
    for (int i = 0; span - (float) i * step >= span / 2.0f; ++i)
        ticks.add (span - (float) i * step);
    ticks.sort();
    return ticks;
}

static juce::String frequencyLabel (float value)
{
    if (value < 1000.0f)
        return wholeText (value);
    const double thousands = value / 1000.0;
    if (thousands == std::floor (thousands))
        return wholeText (thousands) + "k";
    return {};
}

static juce::String liveTimeText (float value)
{
    return value == std::floor (value) ? wholeText (value) : formatFixed (value, 1);
}

static juce::StringArray octaveNames()
{
    return { "1", "2", "4", "8", "16", "31.5", "63", "125", "250", "500", "1k", "2k", "4k", "8k", "16k", "31.5k", "63k" };
}

juce::StringArray makeLabels (int type, int frequencyScale, bool circularTime, const juce::Array<float>& ticks)
{
    juce::StringArray labels;
    switch (type)
    {
        case frequencyAxis:
            if (frequencyScale == 3)
            {
                const auto names = octaveNames();
                // Every third tick, the octave centres, is named.
                for (int i = 0; i < ticks.size(); ++i)
                    labels.add (i % 3 == 0 && i / 3 < names.size() ? names[i / 3] : juce::String());
            }
            else if (frequencyScale == 2)
            {
                const auto names = octaveNames();
                for (int i = 0; i < ticks.size(); ++i)
                    labels.add (i < names.size() ? names[i] : juce::String());
            }
            else
            {
                for (auto value : ticks)
                    labels.add (frequencyLabel (value));
            }
            break;

        case phaseAxis:
        case levelAxis:
            for (auto value : ticks)
                labels.add (wholeText (value));
            break;

        case timeAxis:
            if (circularTime)
            {
                const int half = ticks.size() / 2;
                const float span = ticks.isEmpty() ? 0.0f : ticks.getLast();
                for (int i = 0; i < ticks.size(); ++i)
                    labels.add (i < half ? "+" + liveTimeText (ticks[i]) : liveTimeText (ticks[i] - span));
                if (labels.size() != ticks.size())
                    labels.clear();
            }
            else
            {
                for (auto value : ticks)
                {
                    if (value > 1000.0f)
                        labels.add (formatFixed (value / 1000.0, 2) + "k");
                    else if (value == std::floor (value))
                        labels.add (wholeText (value));
                    else
                        labels.add (formatFixed (value, 1));
                }
            }
            break;

        case amplitudeAxis:
        case unitRangeAxis:
            for (auto value : ticks)
                labels.add (wholeText (value * 100.0));
            break;

        case decayTimeAxis:
            for (auto value : ticks)
                labels.add (value == std::floor (value) ? wholeText (value) : juce::String());
            break;

        default:
            for (int i = 0; i < ticks.size(); ++i)
                labels.add ({});
            break;
    }
    return labels;
}

juce::String phaseLabel (float value)
{
    if (std::abs (value) >= 1000.0f)
        return formatFixed (value / 1000.0, 1) + "k";
    return juce::String ((int) value);
}

bool adaptGridStep (float visibleHeight, float levelSpan, bool onAmplitudeAxis, int& levelStep, float& amplitudeStep)
{
    const float lines = onAmplitudeAxis ? visibleHeight * (2.0f / amplitudeStep)
                                      : visibleHeight * (levelSpan / (float) juce::jmax (1, levelStep));
    if (onAmplitudeAxis)
    {
        const float before = amplitudeStep;
        if (lines < 3.0f)
            amplitudeStep = juce::jmax (0.01f, std::floor (amplitudeStep / 2.0f * 100.0f) / 100.0f);
        else if (lines > 6.0f)
            amplitudeStep = juce::jmin (0.1f, amplitudeStep * 2.0f);
        return amplitudeStep != before;
    }
    const int before = levelStep;
    if (lines < 3.0f)
        levelStep = juce::jmax (1, levelStep / 2);
    else if (lines > 6.0f)
        levelStep = levelStep * 2 <= 10 ? levelStep * 2 : 12;
    return levelStep != before;
}
}
