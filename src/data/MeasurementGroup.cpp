#include "data/MeasurementGroup.h"

#include <atomic>

namespace
{
std::atomic<int> lastRunningNumber { 0 };

juce::Uuid uuidFrom (const juce::String& text)
{
    return text.isNotEmpty() ? juce::Uuid (text) : juce::Uuid();
}
}

MeasurementGroup::MeasurementGroup (const juce::String& groupName, const juce::String& window, const juce::String& uuidText)
    : uuid (uuidFrom (uuidText)),
      runningNumber (++lastRunningNumber),
      name (groupName),
      hostWindow (window)
{
}

juce::String MeasurementGroup::getIdString() const  { return "GroupId:" + juce::String (runningNumber); }
juce::String MeasurementGroup::getUuidString() const { return uuid.toString(); }
juce::String MeasurementGroup::getName() const      { const juce::ScopedLock sl (lock); return name; }
juce::String MeasurementGroup::getWindowName() const { const juce::ScopedLock sl (lock); return hostWindow; }
