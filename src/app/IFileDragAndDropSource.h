#pragma once

#include <juce_core/juce_core.h>

/** A component from which trace files and folders are dragged (the data library). */
class IFileDragAndDropSource
{
public:
    virtual ~IFileDragAndDropSource() = default;
    /** Full paths of the dragged files or folders, in selection order. */
    virtual juce::StringArray getDraggedFiles() = 0;
    /** ".SRF" for items of a spectrum folder, ".TRF" for a transfer-function folder, else none. */
    virtual juce::StringArray getDraggedFileTypes() = 0;
};
