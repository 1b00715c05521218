/*
 * Looks up the trace through the graph that holds it, then applies the requested changes one after
 * another. Each change is followed by its own message, so one run can send several.
 */
#include "commands/CCommandTrace.h"

#include "app/ChangeMessageHub.h"
#include "graph/CGraph.h"
#include "graph/CGraphMgr.h"
#include "traces/ITrace.h"

namespace
{
void announce (const juce::String& key, const juce::String& traceId)
{
    CChangeMsg message (CChangeMsg::kindAppearance);
    message.setValue (key, traceId);
    ChangeMessageHub::getInstance()->sendChangeMessage (message);
}
}

void CCommandTrace::reset()
{
    traceId.clear();
    addOffset = setOffset = setColour = setName = setInvert = invert = false;
    offset = 0.0f;
    colour = 0;
    name.clear();
}

bool CCommandTrace::execute()
{
    auto* graph = CGraphMgr::getInstance()->findGraphWithTrace (traceId);
    auto trace = graph != nullptr ? graph->findTrace (traceId) : nullptr;
    if (trace == nullptr)
        return false;

    // Messages carry the id the trace itself reports, not the text used for the lookup.
    const auto id = trace->getId();
    bool changed = false;
    if (setOffset)
    {
        trace->setDbOffset (offset);
        announce ("dBOffset", id);
        changed = true;
    }
    // Runs after setOffset and uses the same value: with both flags and offset 3, the trace ends
    // at 6 dB.
    if (addOffset)
    {
        trace->setDbOffset (trace->getDbOffset() + offset);
        announce ("dBOffset", id);
        changed = true;
    }
    if (setColour)
    {
        CColorF newColour;
        newColour.setFromColour (juce::Colour (colour));
        trace->setColour (newColour);
        announce ("Colour", id);
        changed = true;
    }
    // An empty name is skipped without a message and does not count as a change.
    if (setName && name.isNotEmpty())
    {
        trace->setName (name);
        announce ("Name", id);
        changed = true;
    }
    if (setInvert)
    {
        trace->setInverted (invert);
        announce ("Invert", id);
        changed = true;
    }
    return changed;
}
