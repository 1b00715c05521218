#pragma once

#include "commands/ICommand.h"

#include <juce_core/juce_core.h>

#include <memory>

class ITrace;

/** Captures one trace (by default the active trace of the process-wide graph registry) as a
    stored copy under a new name. */
class CCommandCaptureTrace : public ICommand
{
public:
    void reset();
    /** Resets, stores the name and the source trace id (empty: the active trace) and empties
        the comment; the second argument is not used. */
    void set (const juce::String& newTraceName, const juce::String& ignored, const juce::String& newSourceTraceId);

    /** False without a name, without a source trace or when nothing could be copied. */
    bool execute() override;
    std::shared_ptr<ITrace> getCapturedTrace() const { return capturedTrace; }

    juce::String traceName;
    juce::String sourceTraceId;
    juce::String comment;
    std::shared_ptr<ITrace> capturedTrace;
};
