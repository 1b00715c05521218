#pragma once

#include <juce_core/juce_core.h>

namespace BroadbandMeter
{
/** The fixed colours (ARGB) of the meter tiles. */
namespace LimitColours
{
constexpr juce::uint32 red = 0xffea0012;
constexpr juce::uint32 yellow = 0xffffff00;
constexpr juce::uint32 green = 0xff009934;
constexpr juce::uint32 lampGrey = 0xff808080;
constexpr juce::uint32 lampRim = 0xff000000;
}
}
