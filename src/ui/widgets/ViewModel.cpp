/*
 * Holds the switches, the layout flag and the static trace paths of a window. Switch and layout
 * changes go to the model's general listeners, path changes to the separate static trace
 * listeners.
 */
#include "ui/widgets/ViewModel.h"

namespace
{
bool isSwitch (const juce::var& id)
{
    // Ids 0 to 4 index the switches array directly, so this bound must match its size.
    return IDataModel::isPropertyId (id) && juce::isPositiveAndBelow ((int) id, 5);
}
}

int ViewModel::getProperty (const juce::var& id, juce::var& value)
{
    if (! isSwitch (id))
        return noSuchProperty;
    value = switches[(size_t) (int) id];
    return ok;
}

int ViewModel::setProperty (const juce::var& id, const juce::var& value)
{
    if (! isSwitch (id))
        return noSuchProperty;
    // No conversion is made: the number 1 is refused, not read as true.
    if (! value.isBool())
        return wrongType;
    switches[(size_t) (int) id] = (bool) value;
    notifyListeners();
    return ok;
}

void ViewModel::setStandardLayout (bool standard)
{
    changeValue (standardLayout, standard);
}

bool ViewModel::isStaticTrace (const juce::String& path) const
{
    return staticTraces.contains (path);
}

void ViewModel::setStaticTrace (const juce::String& path, bool shown)
{
    // This check also keeps a path from being listed twice.
    if (shown == isStaticTrace (path))
        return;

    if (shown)
        staticTraces.add (path);
    else
        staticTraces.removeString (path);

    // The list has already changed when the listeners are told, unlike in clearStaticTraces.
    for (auto* listener : staticTraceListeners)
        shown ? listener->traceAdded (path) : listener->traceRemoved (path);
}

void ViewModel::clearStaticTraces()
{
    // Going backwards, removing an entry does not shift those still to be visited.
    for (int i = staticTraces.size(); --i >= 0;)
    {
        const auto path = staticTraces[i];
        for (auto* listener : staticTraceListeners)
            listener->traceRemoved (path);
        staticTraces.remove (i);
    }
}

void ViewModel::addStaticTraceListener (StaticTraceListener* listener)
{
    // A listener added twice is told once. The pointer is not owned, so a listener must be removed
    // before it is destroyed.
    staticTraceListeners.addIfNotAlreadyThere (listener);
}

void ViewModel::removeStaticTraceListener (StaticTraceListener* listener)
{
    staticTraceListeners.removeFirstMatchingValue (listener);
}
