/*
 * Keeps a static list of panel pointers; adding a listed panel again changes nothing, and getAll
 * returns the live list, not a copy.
 */
#include "commands/ITraceLibraryPanel.h"

namespace
{
juce::Array<ITraceLibraryPanel*>& panels()
{
    static juce::Array<ITraceLibraryPanel*> all;
    return all;
}
}

void TraceLibraryPanels::add (ITraceLibraryPanel* panel)
{
    panels().addIfNotAlreadyThere (panel);
}

void TraceLibraryPanels::remove (ITraceLibraryPanel* panel)
{
    panels().removeAllInstancesOf (panel);
}

const juce::Array<ITraceLibraryPanel*>& TraceLibraryPanels::getAll()
{
    return panels();
}
