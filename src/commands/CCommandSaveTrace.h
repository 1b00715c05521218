#pragma once

#include "commands/ICommand.h"

#include <juce_core/juce_core.h>

#include <memory>

class ITrace;

/** Saves a trace as a reference file (".srf" for spectra, ".trf" for transfer functions) in a
    folder, asking the user ("Save Reference File") or not.

    The base name (the given file name, else the trace's name, which may come from a stored file
    or a peer) is made a legal file name, and the file is always written inside the decided
    folder: "../x" or "a/b" cannot reach another folder. The extension is always the trace
    kind's. */
class CCommandSaveTrace : public ICommand
{
public:
    void reset();
    /** Resets, then stores the trace, the flags and both texts trimmed. */
    void set (std::shared_ptr<ITrace> traceToSave, bool shouldPromptUser, bool shouldMakeUnique,
              const juce::String& newFileName, const juce::String& newFolder);

    /** False without a trace, for a name that is no file name, or when writing fails; a
        cancelled chooser saves nothing and answers true. */
    bool execute() override;

    /** The file itself when it does not exist, else the first free "<name> (2)<ext>",
        "<name> (3)<ext>", ... beside it. */
    static juce::File freeSibling (const juce::File& file);

    std::shared_ptr<ITrace> trace;
    juce::String fileName;
    /** Where to save (empty: the user's documents folder); afterwards the folder written to. */
    juce::String folder;
    bool promptUser = true;
    bool makeUnique = false;
};
