#include "graph/CColorMap.h"

#include <algorithm>
#include <cmath>

CColorMap::CColorMap()
{
    buildLookupTable();
}

double CColorMap::contrast (double a, double k)
{
    const double x = a - 0.5;
    return std::pow (2.0 * std::abs (x), 1.0 / k) * (x >= 0.0 ? 0.5 : -0.5) + 0.5;
}

CColorF CColorMap::colourFunction (double position) const
{
    constexpr double twoPi = 2.0 * 3.14159265358979323846;
    const double b = std::pow (position, gamma);
    const double d = (1.0 - b) * twoPi;
    const double s = saturationExponent, k = contrastExponent;
    const double r = std::pow (std::cos (d) * 0.5 + 0.5, s);
    const double g = std::pow (std::cos (d - twoPi / 3.0) * 0.5 + 0.5, s);
    const double u = std::pow (std::cos (d + twoPi / 3.0) * 0.5 + 0.5, s);
    const double m = std::pow (std::pow (0.25, s), 2.0);
    const double v = (2.0 * contrast (m, k) + 1.0) / (r * r + g * g + u * u);
    const double level = std::pow (b, 0.7) * 255.0;
    const double scale = (double) (1.0f / 255.0f);
    const auto channel = [&] (double raw) { return std::clamp ((float) (level * contrast (v * raw, k) * scale), 0.0f, 1.0f); };
    return { channel (r), channel (g), channel (u), 1.0f };
}

void CColorMap::buildLookupTable()
{
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = colourFunction ((double) i / 255.0);
}

CColorF CColorMap::colourAt (double value, double low, double high)
{
    if (low != cachedLow || high != cachedHigh)
    {
        cachedLow = low;
        cachedHigh = high;
        reciprocalRange = low == high ? 1.0 : 1.0 / std::abs (low - high);
    }
    const double c = std::clamp ((value - low) * reciprocalRange, 0.0, 1.0);
    if (greyMode)
        return { (float) c, (float) c, (float) c, 1.0f };
    return table[(size_t) std::min (255, (int) (c * 255.5))];
}
