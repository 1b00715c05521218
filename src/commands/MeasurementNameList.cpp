/*
 * Filters names in input order: "A", "", "a", "B" becomes "A", "B".
 */
#include "commands/MeasurementNameList.h"

juce::StringArray cleanMeasurementNames (const juce::StringArray& names)
{
    juce::StringArray cleaned;
    for (const auto& name : names)
        if (name.isNotEmpty() && ! cleaned.contains (name, true))
            cleaned.add (name);
    return cleaned;
}
