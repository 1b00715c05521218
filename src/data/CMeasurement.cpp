#include "data/CMeasurement.h"

CMeasurement::CMeasurement (const juce::String& measurementId, const juce::String& measurementName, int measurementKind)
    : id (measurementId), name (measurementName), kind (measurementKind)
{
}

juce::String CMeasurement::getId() const    { return id; }
juce::String CMeasurement::getName() const  { const juce::ScopedLock sl (lock); return name; }
int CMeasurement::getKind() const           { return kind; }
