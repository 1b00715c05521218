/*
 * Compares a device type's input and output name lists with the copies taken at the previous
 * notification and tells the listener what changed. The constructor takes the first copies; each
 * later change works out the differences and replaces the copies under the lock, then makes the
 * calls from local lists.
 */
#include "audio/DeviceTypeMonitor.h"

namespace
{
// 1 listed as an input, 2 as an output, 3 both, 0 gone.
int presence (const juce::StringArray& inputs, const juce::StringArray& outputs, const juce::String& name)
{
    return (inputs.contains (name) ? 1 : 0) | (outputs.contains (name) ? 2 : 0);
}

juce::StringArray unionOf (const juce::StringArray& inputs, const juce::StringArray& outputs)
{
    auto names = inputs;
    names.addArray (outputs);
    // Case-sensitive, like the lookups in presence(), so a device listed in both directions is
    // compared and reported once.
    names.removeDuplicates (false);
    return names;
}
}

DeviceTypeMonitor::DeviceTypeMonitor (juce::AudioIODeviceType& typeToWatch, Listener& listenerToTell)
    : type (typeToWatch), listener (listenerToTell),
      inputNames (typeToWatch.getDeviceNames (true)), outputNames (typeToWatch.getDeviceNames (false))
{
    type.addListener (this);
}

DeviceTypeMonitor::~DeviceTypeMonitor()
{
    type.removeListener (this);
}

void DeviceTypeMonitor::audioDeviceListChanged()
{
    juce::StringArray removed, added;
    {
        const juce::ScopedLock sl (lock);
        const auto newInputs = type.getDeviceNames (true);
        const auto newOutputs = type.getDeviceNames (false);

        const auto before = unionOf (inputNames, outputNames);
        // A name that was input only (1) and is now both (3) differs here and in the loop below,
        // so it lands in both lists.
        for (int i = before.size(); --i >= 0;)
            if (presence (inputNames, outputNames, before[i]) != presence (newInputs, newOutputs, before[i]))
                removed.add (before[i]);

        const auto after = unionOf (newInputs, newOutputs);
        for (int i = after.size(); --i >= 0;)
            if (presence (newInputs, newOutputs, after[i]) != presence (inputNames, outputNames, after[i]))
                added.add (after[i]);

        // Stored before the reports go out, so a further notification with unchanged lists reports
        // nothing.
        inputNames = newInputs;
        outputNames = newOutputs;
    }

    for (const auto& name : removed)
        listener.deviceRemoved (type, name);
    for (const auto& name : added)
        listener.deviceAdded (type, name);
}
