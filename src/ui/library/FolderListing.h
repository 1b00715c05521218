#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

/** One pass over the entries of a folder, not recursive, hidden entries (a leading dot)
    skipped, in name order ignoring case. A folder the data library meets for the first time
    takes its order from the pass, and the order a file system lists a folder in says nothing
    to the user (ext4 lists by a hash of the names, tmpfs newest first).

    The first entry asked for reads the whole folder, on the caller's thread. It reads the
    entry types from the directory itself and asks the file system about an entry only when
    the directory does not say (symbolic links, some network file systems), so a pass costs
    a few microseconds per entry. Names that are not valid UTF-8 are skipped: the program
    could not name them again. A missing or unreadable folder gives no entries. */
class FolderListing
{
public:
    explicit FolderListing (const juce::String& folderPath);

    /** The next entry; false when the pass is over. */
    bool next (juce::String& name, bool& isFolder);

    /** What changes when an entry of the folder is added, removed or renamed: the folder's
        modification time and identity. */
    struct Stamp
    {
        bool exists = false;
        std::uint64_t device = 0, inode = 0;
        std::int64_t modifiedNs = 0;

        bool operator== (const Stamp& other) const;
        bool operator!= (const Stamp& other) const { return ! operator== (other); }
    };

    /** The folder's stamp now. */
    static Stamp readStamp (const juce::String& folderPath);

    /** True when the stamp's modification time lies far enough in the past (by the wall
        clock) that no entry change can still share it: file systems stamp with a coarse
        clock (a kernel tick, two seconds on FAT), so two changes close together may leave
        one time. Only such a stamp proves that nothing changed since it was read. */
    static bool isSettled (const Stamp& stamp);

private:
    struct Entry
    {
        juce::String name;
        bool isFolder = false;
    };

    void readFolder();

    juce::String folder;
    bool read = false;
    std::vector<Entry> entries;
    size_t nextEntry = 0;

    JUCE_DECLARE_NON_COPYABLE (FolderListing)
};
