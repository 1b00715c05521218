#pragma once

#include "ui/library/ITraceDirectoryModel.h"

#include <memory>

/** "<Documents>/Vantor v8/Traces/", ending in a separator. */
juce::String getDefaultTraceSearchPath();
/** "<Documents>/Vantor v8/Traces/Spectrum/Session Data" */
juce::String getDefaultSpectrumSessionPath();
/** "<Documents>/Vantor v8/Traces/Transfer Function/Session Data" */
juce::String getDefaultResponseSessionPath();
/** "Spectrum" for tree 0, "Transfer Function" for tree 1, "" for any other. */
juce::String getTreeFolderName (int treeKind);

/** The trace library on disk: the library root with its two trace trees, "Spectrum"
    (".srf" files) and "Transfer Function" (".trf" files), the session folders, and the
    user's order of every watched folder of a tree, kept in one "index.xml" at the top of
    that tree.

    Each tree has a TraceTreeScanner with its own background thread ("trace
    scanner") that polls the watched folders (a TraceFolderScanner each, made when somebody
    first asks about the folder). The model routes every folder request to the tree whose
    root the path lies in; both threads run from construction, on the default root.

    Configuration section "TraceDirectoryModel": "PromptSessionFolder" ("1"/"0"),
    "TraceSearchPath", "SpectrumSessionPath", "ResponseSessionPath", in that order. The index
    files are written at every fromXml (so at start-up and, with no section, at shutdown) and
    before the library root changes; order changes in between live in memory. A path text
    that is not absolute is never taken (a section keeps the default, a setter answers
    notHandled).

    Message thread only; the scanners' reports arrive on the message thread. */
class TraceDirectoryModel : public ITraceDirectoryModel
{
public:
    class TraceTreeScanner;
    class TraceFolderScanner;

    enum TreeKind
    {
        spectrumTree = 0,
        responseTree = 1
    };

    static inline const juce::String typeName { "TraceDirectoryModel" };
    static inline const juce::String indexFileName { "index.xml" };

    /** Starts both scanner threads on the default root and reads the index files there. */
    TraceDirectoryModel();
    /** Stops the threads; does not write the index files. */
    ~TraceDirectoryModel() override;

    int getProperty (const juce::var& id, juce::var& value) override;
    /** ok for ids 0 to 3 whether or not the value changed; only a change notifies. A new
        library root first writes the old root's index files, then moves both trees and reads
        the new root's index files, then notifies. */
    int setProperty (const juce::var& id, const juce::var& value) override;

    juce::String getTypeName() const override { return typeName; }
    int toXml (std::unique_ptr<juce::XmlElement>& section) override;
    /** Writes the index files, then takes the defaults and the section's values (a missing
        or empty child keeps its default); wrongSection for another tag. Always notifies. */
    int fromXml (const juce::XmlElement* section) override;

    std::unique_ptr<Comparator> createComparator (const juce::String& folder) override;
    void addDirectoryMonitor (const juce::String& folder, DirectoryMonitor* monitor) override;
    void removeDirectoryMonitor (const juce::String& folder, DirectoryMonitor* monitor) override;
    void announceRename (const juce::String& newFile, const juce::String& oldFile) override;
    void announceMove (const juce::String& newFile, const juce::String& oldFile, const juce::String& afterFile) override;
    void moveInOrder (const juce::String& file, const juce::String& anchorFile) override;
    void announceDeletion (const juce::String& file) override;
    void holdFile (const juce::String& file) override;
    void releaseFile (const juce::String& file) override;

    /** The root folder of tree 0 or 1 below the current library root. */
    juce::File getTreeRoot (int treeKind) const;
    /** "index.xml" directly inside that tree's root. */
    juce::File getIndexFile (int treeKind) const;
    TraceTreeScanner& getTreeScanner (int treeKind) const;

private:
    void applyDefaults();
    void updateTreeRoots();
    void saveIndexFiles();
    void loadIndexFiles();
    /** The tree whose root is the path or holds it; nullptr for any other path. */
    TraceTreeScanner* findTreeScanner (const juce::String& path) const;
    /** The scanner of the folder (made when nobody watched it yet); nullptr outside the trees. */
    TraceFolderScanner* findFolderScanner (const juce::String& folder) const;
    /** The scanner of the folder that holds the item; nullptr for an invalid item. */
    TraceFolderScanner* findParentScanner (const juce::File& item) const;

    bool promptForSessionFolder = true;
    juce::String traceSearchPathText, spectrumSessionPathText, responseSessionPathText;
    std::unique_ptr<TraceTreeScanner> treeScanners[2];

    JUCE_DECLARE_NON_COPYABLE (TraceDirectoryModel)
};
