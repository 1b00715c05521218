#pragma once

#include "commands/ICommand.h"

#include <juce_core/juce_core.h>

/** Changes a trace shown in a graph: dB offset (set or add), colour, name, inverted flag. Each
    change is announced at once by a change message (kind 1) whose key names the change
    ("dBOffset", "Colour", "Name", "Invert") and whose value is the trace id. */
class CCommandTrace : public ICommand
{
public:
    void reset();
    /** True when at least one change was made; false when no graph holds the trace. */
    bool execute() override;

    juce::String traceId;
    bool addOffset = false;
    bool setOffset = false;
    /** dB. */
    float offset = 0.0f;
    bool setColour = false;
    /** 32-bit ARGB. */
    juce::uint32 colour = 0;
    bool setName = false;
    juce::String name;
    bool setInvert = false;
    bool invert = false;
};
