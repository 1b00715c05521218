#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <unordered_map>

/** The user's order of the entries of one trace folder, with the renames the program has
    announced and not yet seen on disk.

    Each entry is a file or folder name (no path) and, while a rename is pending, the name it
    will get. File names are unique in the index, and so are pending names. Look-ups by name
    cost O(1) whatever the size of the folder; reordering costs O(n), the first comparison
    after a change O(n) once.

    Thread-safe: every operation takes the index's own (re-entrant) lock, which the scanner
    also holds around several calls. While it is held, the scanner may take its list of known
    items and its renamed list, never the other way round. */
class TraceFolderIndex
{
public:
    struct Entry
    {
        juce::String fileName, newName;
    };

    TraceFolderIndex();

    const juce::CriticalSection& getLock() const { return lock; }

    bool isEmpty() const;
    int size() const;
    /** The entries in order (a copy). */
    juce::Array<Entry> getEntries() const;

    bool contains (const juce::String& fileName) const;
    /** The entry's place for sorting (a number that grows down the list), -1 when the name
        has no entry: names without an entry sort first. */
    int getPosition (const juce::String& fileName) const;
    /** Changes whenever a place may have changed (an entry added, removed, moved or renamed);
        read without the lock. */
    juce::uint64 getVersion() const { return version.load (std::memory_order_acquire); }

    /** Appends {fileName} unless it has an entry already. */
    void append (const juce::String& fileName);

    /** A folder entry appeared under a name that an announced rename is waiting for: that
        entry takes it. True with the entry's old name when there was one. */
    bool takeOverRenameTo (const juce::String& newName, juce::String& oldName);
    /** A known entry disappeared: when a rename is pending on it, it takes its new name.
        True with that new name. */
    bool completeRenameOf (const juce::String& fileName, juce::String& newName);

    /** Removes the entry of that name. */
    void forget (const juce::String& fileName);

    /** Moves the entry of name to the place of the entry of anchor (after it when it moves
        down, before it when it moves up); an empty anchor puts it first, inserting it when it
        has no entry. Nothing happens in an empty index. */
    void reorder (const juce::String& name, const juce::String& anchor);
    /** Inserts {name} after the entry of anchor, or first for an empty anchor; nothing when
        name has an entry already or anchor has none. */
    void insertAfter (const juce::String& name, const juce::String& anchor);

    /** The program is about to rename oldName to newName: the first entry named oldName
        gets newName as pending name. Entries before it that still wait for a rename are
        dropped (their rename never happened). */
    void announceRename (const juce::String& newName, const juce::String& oldName);

    /** "index" with "items" and one "item" per entry ("fileName", "newName" when pending). */
    std::unique_ptr<juce::XmlElement> createXml() const;
    /** Replaces the entries with those of an "index" element; items whose names are not
        plain file names, and repeated names, are skipped. */
    void restoreFromXml (const juce::XmlElement& index);

    /** Removes, from the last entry to the first, every entry the predicate picks. */
    void removeIf (const std::function<bool (const Entry&)>& shouldRemove);

    // Names compare and hash by their UTF-8 bytes: the same test as text equality, faster.
    struct NameHash  { size_t operator() (const juce::String& s) const; };
    struct NameEqual { bool operator() (const juce::String& a, const juce::String& b) const noexcept; };

private:
    struct Slot
    {
        Entry entry;
        int position = 0;   // grows down the list while positionsValid
    };
    using Slots = std::list<Slot>;

    using NameMap = std::unordered_map<juce::String, Slots::iterator, NameHash, NameEqual>;

    Slots::iterator find (const NameMap& map, const juce::String& name) const;
    Slots::iterator insert (Slots::iterator before, const juce::String& fileName);
    void erase (Slots::iterator slot);
    void setFileName (Slots::iterator slot, const juce::String& fileName);
    void setNewName (Slots::iterator slot, const juce::String& newName);
    void renumber() const;

    juce::CriticalSection lock;
    std::atomic<juce::uint64> version { 0 };
    mutable Slots slots;
    NameMap byFileName, byNewName;
    mutable bool positionsValid = true;
};
