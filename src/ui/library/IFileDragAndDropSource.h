#pragma once

#include <juce_core/juce_core.h>

/** A component that offers its selected files to drags (the trace trees): the session
    strip accepts a drag from one when it carries exactly one folder. */
class IFileDragAndDropSource
{
public:
    virtual ~IFileDragAndDropSource() = default;
    /** Full paths of the selected items. */
    virtual juce::StringArray getFilesToDrag() = 0;
    /** One entry: ".SRF" or ".TRF" (empty for another trace kind). */
    virtual juce::StringArray getFileExtensions() = 0;
};
