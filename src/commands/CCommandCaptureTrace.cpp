/*
 * Captures the given source trace, or the active one, and puts the comment on the copy.
 */
#include "commands/CCommandCaptureTrace.h"

#include "data/CDataMgr.h"
#include "graph/CGraphMgr.h"

void CCommandCaptureTrace::reset()
{
    traceName.clear();
    sourceTraceId.clear();
    comment.clear();
    capturedTrace.reset();
}

void CCommandCaptureTrace::set (const juce::String& newTraceName, const juce::String&, const juce::String& newSourceTraceId)
{
    reset();
    traceName = newTraceName;
    sourceTraceId = newSourceTraceId;
}

bool CCommandCaptureTrace::execute()
{
    // Emptied before the checks, so a failed run cannot leave an earlier copy to be taken for its
    // result.
    capturedTrace.reset();
    if (traceName.isEmpty())
        return false;
    // A local copy keeps sourceTraceId empty, so each later run looks up the active trace afresh.
    auto sourceId = sourceTraceId;
    if (sourceId.isEmpty())
        sourceId = CGraphMgr::getInstance()->getActiveTraceName();
    if (sourceId.isEmpty())
        return false;

    capturedTrace = CDataMgr::getInstance()->captureTrace (sourceId, traceName);
    if (capturedTrace == nullptr)
        return false;
    if (comment.isNotEmpty())
        capturedTrace->setComment (comment);
    return true;
}
