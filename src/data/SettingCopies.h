#pragma once

#include "dsp/IWeighting.h"

#include <juce_core/juce_core.h>

#include <memory>

/** Setting objects (averaging, smoothing, banding, weighting) are never shared: every holder
    keeps its own copy. These helpers make that copy, or none for none. */

template <typename Setting>
std::unique_ptr<Setting> copyOf (const std::unique_ptr<Setting>& setting)
{
    return setting != nullptr ? setting->clone() : nullptr;
}

template <typename Setting>
std::unique_ptr<Setting> copyOf (const Setting* setting)
{
    return setting != nullptr ? setting->clone() : nullptr;
}

