/*
 * Lets the user pick reference files, loads them through the data manager and keeps those whose
 * family matches the requested kind. The results gather in loadedTraces, which execute() does not
 * clear, so call reset() first if the result should speak for this run alone.
 */
#include "commands/CCommandLoadTrace.h"

#include "data/CDataMgr.h"
#include "traces/ITrace.h"
#include "commands/CommandFileChoosers.h"

void CCommandLoadTrace::reset()
{
    loadedTraces.clear();
    folder.clear();
    lastFolder.clear();
    traceKind = 1;
}

juce::String CCommandLoadTrace::patternFor (int kind)
{
    juce::String pattern = ITrace::isSpectrumFamily (kind) ? "*.srf" : ITrace::isResponseFamily (kind) ? "*.trf" : "*";
    return pattern + ";*.ref";
}

bool CCommandLoadTrace::execute()
{
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    // A relative path can't be used to build a juce::File reliably, so it falls back to the
    // documents folder just like an empty one.
    const auto start = folder.isNotEmpty() && juce::File::isAbsolutePath (folder) ? juce::File (folder) : documents;

    auto* manager = CDataMgr::getInstance();
    for (const auto& file : CommandFileChoosers::chooseFilesToOpen ("Load Reference File", start, patternFor (traceKind)))
    {
        auto trace = manager->loadTraceFile (file.getFullPathName());
        if (trace == nullptr)
            continue;
        const auto kind = trace->getKind();
        // Families are compared, not kinds: asking for 1 also keeps a trace of kind 4.
        const bool accepted = (ITrace::isSpectrumFamily (traceKind) && ITrace::isSpectrumFamily (kind))
                           || (ITrace::isResponseFamily (traceKind) && ITrace::isResponseFamily (kind));
        if (! accepted)
        {
            // A file of the other family is skipped and leaves nothing behind.
            manager->removeTrace (trace);
            continue;
        }
        loadedTraces.push_back (std::move (trace));
        lastFolder = file.getParentDirectory().getFullPathName();
    }
    return ! loadedTraces.empty();
}
