#pragma once

#include "app/IDataModel.h"

#include <memory>

/** The trace library on disk as the data library's trees and panels see it: the library
    root and the two session folders as properties, the watching of folders, the user's
    order of their entries, and the announcements the program makes before it renames,
    moves or deletes a trace, so that the watchers hear "renamed" instead of "removed and
    added".

    Every path is a full path text. Operations on a path that lies in neither trace tree
    ("Spectrum" and "Transfer Function" below the library root) do nothing. Message thread
    only; the trees get their reports on the message thread too. Obtained by a dynamic cast
    of the IDataModel handed to a component. */
class ITraceDirectoryModel : public IDataModel
{
public:
    enum PropertyId
    {
        promptSessionFolder = 0,   // bool: ask before a folder becomes the session folder
        traceSearchPath = 1,       // text: the library root
        spectrumSessionPath = 2,   // text: where spectrum captures of this session go
        responseSessionPath = 3    // text: where transfer-function captures go
    };

    /** Told what appears in, disappears from or is renamed in one watched folder; names are
        file or folder names without a path; an added entry comes with its kind as the folder
        listing saw it. Called on the message thread, with no lock of
        the scanner held: a monitor may call the model back. */
    class DirectoryMonitor
    {
    public:
        virtual ~DirectoryMonitor() = default;
        virtual void fileAdded (const juce::String& name, bool isFolder) = 0;
        virtual void fileRemoved (const juce::String& name) = 0;
        virtual void fileRenamed (const juce::String& newName, const juce::String& oldName) = 0;
        /** The user's order of the folder changed: sort again with a comparator. */
        virtual void orderChanged() = 0;
    };

    /** Orders names as the user ordered the folder: negative when a comes first. Names the
        order does not know yet come before all others. Reflects later order changes. */
    class Comparator
    {
    public:
        virtual ~Comparator() = default;
        virtual int compare (const juce::String& a, const juce::String& b) = 0;
    };

    /** The order of the folder's entries; nullptr for a folder in neither tree. */
    virtual std::unique_ptr<Comparator> createComparator (const juce::String& folder) = 0;
    /** Starts watching the folder if nobody did, then tells the monitor every entry already
        known as added. The monitor stays registered until removed. */
    virtual void addDirectoryMonitor (const juce::String& folder, DirectoryMonitor* monitor) = 0;
    /** Stops telling the monitor (looked for on every watched folder of the tree when it is
        not on the one named). */
    virtual void removeDirectoryMonitor (const juce::String& folder, DirectoryMonitor* monitor) = 0;
    /** Call before renaming a file or folder on disk. */
    virtual void announceRename (const juce::String& newFile, const juce::String& oldFile) = 0;
    /** Call after moving an item into another folder; afterFile is the item it should
        follow there, empty for the top. */
    virtual void announceMove (const juce::String& newFile, const juce::String& oldFile, const juce::String& afterFile) = 0;
    /** Moves the item to the place of anchorFile in its folder; an empty anchor puts it first. */
    virtual void moveInOrder (const juce::String& file, const juce::String& anchorFile) = 0;
    /** Call when the program deletes a file or folder: it is reported removed once it is gone
        and never re-added while it goes. */
    virtual void announceDeletion (const juce::String& file) = 0;
    /** The file will briefly disappear (it is being replaced): not reported removed until
        releaseFile, which reports it added again. */
    virtual void holdFile (const juce::String& file) = 0;
    virtual void releaseFile (const juce::String& file) = 0;
};
