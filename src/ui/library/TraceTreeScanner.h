#pragma once

#include "ui/library/TraceDirectoryModel.h"
#include "ui/library/TraceFileFilter.h"

#include <juce_events/juce_events.h>

#include <map>

/** Watches one trace tree: the folder scanners of every folder below its root that somebody
    asked about, all run by one time-slice thread ("trace scanner"), keyed by the
    folder's full path (exact text).

    Only folders that are the root or lie inside it are ever watched; an index file that
    names any other folder is not followed. The map is changed on the message thread, and
    always with the thread stopped when scanners are deleted or re-keyed. */
class TraceDirectoryModel::TraceTreeScanner
{
public:
    /** extension: ".srf" or ".trf"; the thread starts at once, with no root yet. */
    explicit TraceTreeScanner (const juce::String& extension);
    /** Stops the thread, then deletes the folder scanners. */
    ~TraceTreeScanner();

    /** Stops the thread, deletes every folder scanner, takes the root, starts the thread. */
    void setRoot (const juce::File& newRoot);
    const juce::File& getRoot() const { return root; }
    /** True for the root itself and for every path below it. */
    bool contains (const juce::String& path) const;

    /** The folder's scanner, made and started when there is none yet; nullptr for a folder
        outside the tree. */
    TraceFolderScanner* getFolderScanner (const juce::String& folder);
    /** The folder's scanner when it has one; never makes one. */
    TraceFolderScanner* findFolderScanner (const juce::String& folder) const;
    int getNumFolderScanners() const { return (int) scanners.size(); }

    /** Removes the monitor from the folder's scanner, or else from the first scanner that has it. */
    void removeDirectoryMonitor (const juce::String& folder, ITraceDirectoryModel::DirectoryMonitor* monitor);

    /** A folder was renamed or moved: its scanner and those below it follow to the new path
        (one already there is replaced). A new path outside the tree drops them. */
    void folderRenamed (const juce::String& newFolder, const juce::String& oldFolder);

    /** An item was moved into another folder of the tree; afterFile is the item it should
        follow there ("" for the top). */
    void announceMove (const juce::String& newFile, const juce::String& oldFile, const juce::String& afterFile);

    /** "traceTreeScanner" with a "map" of every folder whose order is not empty; nullptr when
        there is none. */
    std::unique_ptr<juce::XmlElement> createXml() const;
    /** Replaces every folder scanner with those of a "traceTreeScanner" element. */
    void restoreFromXml (const juce::XmlElement& element);

    /** A path in the form the scanners are keyed by (no trailing separator, no "." or ".."
        parts); "" for a text that is not an absolute path. */
    static juce::String keyFor (const juce::String& path);

private:
    void stopThread();
    void startThread();

    juce::File root;
    TraceFileFilter filter;
    juce::TimeSliceThread thread { "trace scanner" };
    std::map<juce::String, std::unique_ptr<TraceFolderScanner>> scanners;

    JUCE_DECLARE_NON_COPYABLE (TraceTreeScanner)
};
