#pragma once

#include "audio/WaveLayer.h"

#include <juce_core/juce_core.h>

/*  The wave devices by the names the "Wave" device type shows: a device's product name
    (UTF-8) trimmed of surrounding white space. Each call lists the devices afresh (see
    getWaveDevices); control threads only. */
namespace WaveDeviceNames
{
/** The names of the devices of one direction in the layer's order, each name once;
    a blank name is left out. */
juce::StringArray list (WaveDirection direction);

/** The first device of the direction whose name is the given one; false when none is. */
bool find (WaveDirection direction, const juce::String& name, WaveCaps& device);
}
