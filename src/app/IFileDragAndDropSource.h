#pragma once

#include <juce_core/juce_core.h>

/** A component from which trace files and folders are dragged (the data library's trace trees):
    graphs take the dropped traces, the session strip a dropped folder. */
class IFileDragAndDropSource
{
public:
    virtual ~IFileDragAndDropSource() = default;
    /** Full paths of the dragged files or folders, in selection order. */
    virtual juce::StringArray getFilesToDrag() = 0;
    /** One entry: ".SRF" for a spectrum tree, ".TRF" for a transfer-function tree, empty for
        another trace kind. */
    virtual juce::StringArray getFileExtensions() = 0;
};
