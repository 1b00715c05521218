#pragma once

#include <juce_core/juce_core.h>

/** Keeps a second instance of the program off a data folder: an exclusive lock on the folder
    itself, held while the object lives. Instances with data folders of their own (other users,
    another HOME) run side by side. The folder gets no file for it, and the system drops the
    lock when the process ends, however it ends, so a crash leaves nothing to clean up. */
class DataFolderLock
{
public:
    /** Tries once to take the lock, making the folder when it is missing. */
    explicit DataFolderLock (const juce::File& dataFolder);
    ~DataFolderLock();

    /** False when another process holds the folder (or it could not be made or opened). */
    bool isHeld() const noexcept { return descriptor >= 0; }

private:
    int descriptor = -1;

    JUCE_DECLARE_NON_COPYABLE (DataFolderLock)
};
