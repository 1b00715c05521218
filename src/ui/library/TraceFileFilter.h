#pragma once

#include <juce_core/juce_core.h>

/** Which entries of a trace folder belong to a trace tree: every folder that is not hidden,
    and the files whose extension is the tree's (".srf" or ".trf"), in any letter case, since
    traces copied from other systems arrive as "A.SRF". Hidden entries (a leading dot) never
    belong; neither does the tree's "index.xml". Cheap enough to ask once per directory entry. */
class TraceFileFilter : public juce::FileFilter
{
public:
    /** extension with its dot, e.g. ".srf" */
    explicit TraceFileFilter (const juce::String& extension);

    /** name: a file or folder name without a path */
    bool accepts (const juce::String& name, bool isFolder) const;

    const juce::String& getExtension() const { return extension; }

    bool isFileSuitable (const juce::File& file) const override;
    bool isDirectorySuitable (const juce::File& folder) const override;

private:
    juce::String extension;
};
