/*
 * Keeps the points, style and identity of a target curve. Points sit in two parallel vectors that
 * are sized and emptied together, while the style values are separate atomics that can change
 * while a graph draws.
 */
#include "traces/ITargetCurve.h"

#include <cmath>

namespace
{
std::atomic<int> constructionCount { 0 };

juce::String takeIdentity()
{
    // fetch_add returns the value before the increment, so the first curve gets 0 and no two
    // threads draw the same number.
    return "ITargetCurve:" + juce::String (constructionCount.fetch_add (1));
}
}

ITargetCurve::ITargetCurve() : identity (takeIdentity()) {}

// Atomics cannot be copied, so their values are read through the getters and stored anew.
ITargetCurve::ITargetCurve (const ITargetCurve& other)
    : band (other.band),
      name (other.name),
      lineWidth (other.getLineWidth()),
      show (other.isShown()),
      frequencies (other.frequencies),
      levels (other.levels),
      identity (takeIdentity())
{
    setColour (other.getColour());
}

CColorF ITargetCurve::getColour() const
{
    CColorF colour;
    colour.red = red.load (std::memory_order_relaxed);
    colour.green = green.load (std::memory_order_relaxed);
    colour.blue = blue.load (std::memory_order_relaxed);
    colour.alpha = alpha.load (std::memory_order_relaxed);
    return colour;
}

void ITargetCurve::setColour (const CColorF& colour)
{
    red.store (colour.red, std::memory_order_relaxed);
    green.store (colour.green, std::memory_order_relaxed);
    blue.store (colour.blue, std::memory_order_relaxed);
    alpha.store (colour.alpha, std::memory_order_relaxed);
}

bool ITargetCurve::allocatePoints (int n)
{
    // Zero or a negative n changes nothing; the result then just tells whether points already
    // exist.
    if (n > 0 && n != getPointCount())
    {
        try
        {
            frequencies.assign ((size_t) n, 0.0);
            levels.assign ((size_t) n, 0.0);
        }
        catch (const std::bad_alloc&)
        {
            // If the second vector fails to grow, the first already has n entries. Emptying both
            // keeps their lengths equal, as getPointCount() looks only at frequencies.
            freePoints();
        }
    }
    return getPointCount() > 0;
}

double ITargetCurve::getDrawOffsetDb (int displayBandsPerOctave) const
{
    if (band <= 0 || displayBandsPerOctave <= 0)
        return 0.0;
    // The cast avoids integer division. Twelfth-octave levels on a third-octave display give 10 x
    // log10 (12 / 3), so they are drawn 6.02 dB higher.
    return 10.0 * std::log10 ((double) band / displayBandsPerOctave);
}

void ITargetCurve::freePoints()
{
    frequencies = {};
    levels = {};
}
