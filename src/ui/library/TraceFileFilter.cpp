/*
 * Decides from the bare name, never touching the disk, whether a directory entry belongs to a
 * trace tree; both juce::FileFilter overrides hand over to accepts.
 */
#include "ui/library/TraceFileFilter.h"

TraceFileFilter::TraceFileFilter (const juce::String& extensionToMatch)
    : juce::FileFilter ("Trace Filter"), extension (extensionToMatch)
{
}

bool TraceFileFilter::accepts (const juce::String& name, bool isFolder) const
{
    if (name.isEmpty() || name.startsWithChar ('.'))
        return false;
    if (isFolder)
        return true;
    // With ".srf", "A.SRF" passes and "index.xml" fails.
    return name.length() > extension.length() && name.endsWithIgnoreCase (extension);
}

bool TraceFileFilter::isFileSuitable (const juce::File& file) const
{
    return accepts (file.getFileName(), false);
}

bool TraceFileFilter::isDirectorySuitable (const juce::File& folder) const
{
    return accepts (folder.getFileName(), true);
}
