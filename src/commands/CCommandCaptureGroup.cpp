/*
 * Follows the registry's active trace to its tab, then captures the tab's running measurements of
 * the same family. The manager's lock is held from the trace lookup to the last capture, so the
 * group and its members stay put meanwhile. Captures add to the list already there, so a caller
 * that wants only this run's traces calls reset first.
 */
#include "commands/CCommandCaptureGroup.h"

#include "data/CDataMgr.h"
#include "graph/CGraphMgr.h"

void CCommandCaptureGroup::reset()
{
    groupName.clear();
    capturedTraces.clear();
}

bool CCommandCaptureGroup::execute()
{
    const auto traceId = graphRegistry.getActiveTraceName();
    if (traceId.isEmpty())
        return false;

    auto* manager = CDataMgr::getInstance();
    const juce::ScopedLock sl (manager->getLock());
    const auto trace = manager->findTrace (traceId);
    if (trace == nullptr)
        return false;
    const auto kind = trace->getKind();
    const bool spectra = ITrace::isSpectrumFamily (kind);
    if (! spectra && ! ITrace::isResponseFamily (kind))
        return false;

    // A measurement's own trace knows its tab; a stored one keeps the tab's name.
    auto* group = manager->findGroupOfTrace (traceId);
    if (group == nullptr)
        group = manager->findGroup (trace->getGroupName());
    if (group == nullptr)
        return false;

    const auto& members = group->getMeasurementList();
    // Filled before the first capture, so no measurement pointer or list index is in use while
    // captureTrace runs.
    std::vector<std::pair<juce::String, juce::String>> sources;   // (trace id, measurement name)
    for (int i = 0; auto* measurement = members.getMeasurement (i); ++i)
    {
        const auto measurementKind = measurement->getKind();
        // Averages count with their family: an active spectrum takes in spectrum averages but no
        // transfer function.
        const bool fits = spectra ? (measurementKind == CMeasurement::spectrum || measurementKind == CMeasurement::spectrumAverage)
                                  : (measurementKind == CMeasurement::transferFunction || measurementKind == CMeasurement::transferFunctionAverage);
        if (fits && measurement->isRunning())
            sources.emplace_back (measurement->getTraceId(), measurement->getName());
    }

    bool captured = false;
    // A source that yields no copy is passed over; one success among several is enough for true.
    for (const auto& [sourceId, name] : sources)
        if (auto copy = manager->captureTrace (sourceId, name))
        {
            capturedTraces.push_back (std::move (copy));
            captured = true;
        }
    if (captured)
        groupName = group->getName();
    return captured;
}

std::shared_ptr<ITrace> CCommandCaptureGroup::getCapturedTrace (int index) const
{
    return juce::isPositiveAndBelow (index, (int) capturedTraces.size()) ? capturedTraces[(size_t) index] : nullptr;
}
