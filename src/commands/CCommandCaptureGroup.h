#pragma once

#include "commands/ICommand.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

class CGraphMgr;
class ITrace;

/** "Capture All": captures every running measurement of the active trace's tab whose family
    matches the active trace (spectra for a spectrum, transfer functions for a transfer
    function). The tab is the active trace's own, never one found by name: measurement names
    repeat across tabs. */
class CCommandCaptureGroup : public ICommand
{
public:
    /** The registry whose active trace decides what is captured (a window's own). */
    explicit CCommandCaptureGroup (CGraphMgr& registry) : graphRegistry (registry) {}

    void reset();
    /** True when at least one trace was captured; groupName then names the tab. */
    bool execute() override;
    /** Empty when the index is out of range. */
    std::shared_ptr<ITrace> getCapturedTrace (int index) const;

    juce::String groupName;
    std::vector<std::shared_ptr<ITrace>> capturedTraces;
    CGraphMgr& graphRegistry;
};
