/*
 * Answers questions about one plot by looking it up in the graph by id and comparing it with its
 * partner in the current view. The public queries take the graph's lock, then classify the plot
 * afresh, so no cached state can go stale when the view changes. Trace filtering feeds that
 * classification, together with the facts of a trace, into a static test.
 */
#include "app/PlotModel.h"

namespace
{
const char* const spectrumPair[]     { "Spectrum1", "Spectrum2" };
const char* const magnitudePair[]    { "Magnitude1", "Magnitude2" };
const char* const phasePair[]        { "Phase1", "Phase2" };
const char* const spectrographPair[] { "Spectrograph1", "Spectrograph2" };

// These numbers are matched against the values the graph reports, so they cannot be renumbered
// here alone.
enum PlotKind { spectrumKind = 0, spectrographKind = 1, magnitudeKind = 2, phaseKind = 3 };
enum TraceKind { spectrumTrace = 1, responseTrace = 2, liveAvgSpectrumTrace = 4, liveAvgResponseTrace = 8 };
}

// A plot that is not found, or has an unknown kind, keeps class none and position -1. Magnitude
// and phase plots share a class but not a pair, so a phase plot is never paired with a magnitude
// plot.
PlotModel::Classification PlotModel::classify()
{
    Classification result;
    int kind = -1;
    juce::String name;
    if (! graph.findPlotById (plotId, kind, name))
        return result;

    const char* const* pair = nullptr;
    switch (kind)
    {
        case spectrumKind:     result.plotClass = PlotClass::spectrum;     pair = spectrumPair; break;
        case magnitudeKind:    result.plotClass = PlotClass::response;     pair = magnitudePair; break;
        case phaseKind:        result.plotClass = PlotClass::response;     pair = phasePair; break;
        case spectrographKind: result.plotClass = PlotClass::spectrograph; pair = spectrographPair; break;
        default:               return result;
    }

    const auto firstIndex = graph.getShownPlotIndex (pair[0]);
    const auto secondIndex = graph.getShownPlotIndex (pair[1]);
    if (firstIndex < 0 || secondIndex < 0)
        return result;

    // Position follows the order shown, not the digit in the name: with "Phase2" at index 0 and
    // "Phase1" at index 3, "Phase2" gets position 1 and "Phase1" gets 2.
    const auto shownFirst = (name == pair[0] && firstIndex < secondIndex)
                         || (name == pair[1] && secondIndex < firstIndex);
    result.pairPosition = shownFirst ? 1 : 2;
    return result;
}

bool PlotModel::isShowable (const Classification& plot, const IPlotGraph::TraceFacts& trace)
{
    // Kinds are compared as whole values, not as bit masks: a flag of 3 would suit neither group.
    const auto spectrumKindTrace = trace.kindFlag == spectrumTrace || trace.kindFlag == liveAvgSpectrumTrace;
    const auto responseKindTrace = trace.kindFlag == responseTrace || trace.kindFlag == liveAvgResponseTrace;

    bool suits = false;
    switch (plot.plotClass)
    {
        case PlotClass::spectrum:     suits = spectrumKindTrace; break;
        case PlotClass::response:     suits = responseKindTrace; break;
        case PlotClass::spectrograph: suits = spectrumKindTrace && trace.live; break;
        case PlotClass::none:         break;
    }

    // An unpaired plot has position -1 and ignores the trace's preference; class none suits no
    // trace at all.
    return suits && (plot.pairPosition < 0 || trace.preferredPlot == plot.pairPosition);
}

int PlotModel::getPairPosition()
{
    const juce::ScopedLock sl (graph.getLock());
    return classify().pairPosition;
}

bool PlotModel::isSpectrumPlot()
{
    const juce::ScopedLock sl (graph.getLock());
    return classify().plotClass == PlotClass::spectrum;
}

bool PlotModel::isResponsePlot()
{
    const juce::ScopedLock sl (graph.getLock());
    return classify().plotClass == PlotClass::response;
}

void PlotModel::getShowableTraceNames (juce::StringArray& names)
{
    const juce::ScopedLock sl (graph.getLock());
    const auto plot = classify();
    names = graph.getTraceNames (true);

    // Walking backwards keeps the indices still to be visited valid after a removal.
    for (int i = names.size(); --i >= 0;)
    {
        IPlotGraph::TraceFacts facts;
        // A name whose trace is not found stays in the list.
        if (graph.getTraceFacts (names[i], facts) && ! isShowable (plot, facts))
            names.remove (i);
    }
}

std::shared_ptr<ITrace> PlotModel::getTrace (const juce::String& name)
{
    // The lock covers the lookup only; the shared pointer keeps the trace alive for the caller
    // afterwards.
    const juce::ScopedLock sl (graph.getLock());
    return graph.findTrace (name);
}

void PlotModel::bringTraceToFront (const juce::String& name)
{
    const juce::ScopedLock sl (graph.getLock());
    graph.bringTraceToFront (name);
}
