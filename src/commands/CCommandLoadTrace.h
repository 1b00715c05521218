#pragma once

#include "commands/ICommand.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

class ITrace;

/** Loads reference trace files the user picks ("Load Reference File"): spectra (".srf"),
    transfer functions (".trf") and legacy ".ref" files, keeping the traces of the asked kind. */
class CCommandLoadTrace : public ICommand
{
public:
    void reset();
    /** True when loadedTraces holds a trace afterwards; a cancelled chooser loads nothing. */
    bool execute() override;

    /** The chooser pattern for a trace kind: "*.srf;*.ref", "*.trf;*.ref" or "*;*.ref". */
    static juce::String patternFor (int traceKind);

    std::vector<std::shared_ptr<ITrace>> loadedTraces;
    /** Where the chooser starts; empty means the user's documents folder. */
    juce::String folder;
    /** The folder of the last trace kept. */
    juce::String lastFolder;
    /** 1 or 4 spectra, 2 or 8 transfer functions; other values keep nothing. */
    int traceKind = 1;
};
