/*
 * Sets up a record's identity and zeroed frequency axis, which copyArray overwrites only as a
 * whole.
 */
#include "engine/CDataSet.h"

#include <algorithm>

CDataSet::CDataSet (const juce::String& reference, int referenceChannelIndex,
                    const juce::String& measurement, int measurementChannelIndex, int bins)
    : binCount (std::max (0, bins)),
      referenceChannel (referenceChannelIndex),
      measurementChannel (measurementChannelIndex),
      referenceName (reference),
      measurementName (measurement)
{
    // With zero bins or a failed allocation the axis stays null and copyArray does nothing.
    allocateOnFirstUse (frequencies, binCount);
}

void CDataSet::copyArray (const float* values, int count) noexcept
{
    if (frequencies && values != nullptr && count > 0 && count == binCount)
        std::copy (values, values + count, frequencies.get());
}
