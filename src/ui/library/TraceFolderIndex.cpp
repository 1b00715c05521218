/*
 * Keeps a folder's file names in the user's order, each with an optional new name for a rename
 * that is announced but not completed. The list slots owns the entries, while byFileName and
 * byNewName map names to iterators into it, so the private helpers must change list and maps
 * together. announceRename stores the new name; takeOverRenameTo or completeRenameOf later makes
 * it the file name, in the same place. Public methods take the lock, and the helpers rely on it
 * being held. Position numbers are a cache, renewed when a comparison needs them.
 */
#include "ui/library/TraceFolderIndex.h"

#include "app/SafeFiles.h"

#include <cstring>
#include <string_view>

namespace
{
const juce::String indexTag { "index" };
const juce::String itemsTag { "items" };
const juce::String itemTag { "item" };
const juce::String fileNameAttribute { "fileName" };
const juce::String newNameAttribute { "newName" };
}

// Hashes the same bytes that NameEqual compares, as a map needs; names differing only in letter
// case are therefore different entries.
size_t TraceFolderIndex::NameHash::operator() (const juce::String& s) const
{
    const auto* bytes = s.toRawUTF8();
    return std::hash<std::string_view>() (std::string_view (bytes, std::strlen (bytes)));
}

bool TraceFolderIndex::NameEqual::operator() (const juce::String& a, const juce::String& b) const noexcept
{
    // Names reported to the trees share their text with the index: no need to read it.
    const auto* textA = a.getCharPointer().getAddress();
    const auto* textB = b.getCharPointer().getAddress();
    return textA == textB || std::strcmp (textA, textB) == 0;
}

TraceFolderIndex::TraceFolderIndex() = default;

bool TraceFolderIndex::isEmpty() const
{
    const juce::ScopedLock sl (lock);
    return slots.empty();
}

int TraceFolderIndex::size() const
{
    const juce::ScopedLock sl (lock);
    return (int) slots.size();
}

juce::Array<TraceFolderIndex::Entry> TraceFolderIndex::getEntries() const
{
    const juce::ScopedLock sl (lock);
    juce::Array<Entry> copy;
    copy.ensureStorageAllocated ((int) slots.size());
    for (const auto& slot : slots)
        copy.add (slot.entry);
    return copy;
}

bool TraceFolderIndex::contains (const juce::String& fileName) const
{
    const juce::ScopedLock sl (lock);
    return byFileName.count (fileName) != 0;
}

int TraceFolderIndex::getPosition (const juce::String& fileName) const
{
    const juce::ScopedLock sl (lock);
    const auto found = byFileName.find (fileName);
    if (found == byFileName.end())
        return -1;
    // Positions give an order, not indices: erasing the middle of 0, 1, 2 leaves 0 and 2.
    if (! positionsValid)
        renumber();
    return found->second->position;
}

void TraceFolderIndex::append (const juce::String& fileName)
{
    const juce::ScopedLock sl (lock);
    if (byFileName.count (fileName) == 0)
        insert (slots.end(), fileName);
}

// Finds the entry by its announced name. With A, B, C and B announced as D, a call for D returns B
// in oldName and leaves A, D, C.
bool TraceFolderIndex::takeOverRenameTo (const juce::String& newName, juce::String& oldName)
{
    const juce::ScopedLock sl (lock);
    const auto slot = find (byNewName, newName);
    if (slot == slots.end())
        return false;

    oldName = slot->entry.fileName;
    setNewName (slot, {});
    setFileName (slot, newName);
    return true;
}

bool TraceFolderIndex::completeRenameOf (const juce::String& fileName, juce::String& newName)
{
    const juce::ScopedLock sl (lock);
    const auto slot = find (byFileName, fileName);
    if (slot == slots.end() || slot->entry.newName.isEmpty())
        return false;

    // Copied first, because setNewName clears the entry's own text.
    newName = slot->entry.newName;
    setNewName (slot, {});
    setFileName (slot, newName);
    return true;
}

void TraceFolderIndex::forget (const juce::String& fileName)
{
    const juce::ScopedLock sl (lock);
    const auto slot = find (byFileName, fileName);
    if (slot != slots.end())
        erase (slot);
}

// With an empty anchor an unknown name is inserted at the top; with any other anchor both names
// must already be present. An empty index stays empty in either case.
void TraceFolderIndex::reorder (const juce::String& name, const juce::String& anchor)
{
    const juce::ScopedLock sl (lock);
    if (slots.empty())
        return;

    const auto moving = find (byFileName, name);

    if (anchor.isEmpty())
    {
        // To the top: the entry itself moves, so that the name keeps one entry.
        if (moving == slots.end())
            insert (slots.begin(), name);
        else
            slots.splice (slots.begin(), slots, moving);
        positionsValid = false;
        ++version;
        return;
    }

    const auto target = find (byFileName, anchor);
    if (moving == slots.end() || target == slots.end() || moving == target)
        return;

    if (! positionsValid)
        renumber();

    // Moving down it lands after the anchor, moving up before it.
    const auto before = moving->position < target->position ? std::next (target) : target;
    // In A, B, C, D, moving A to C gives B, C, A, D, and moving D to B gives A, D, B, C. splice
    // relinks the node without copying it, so the iterators in both maps stay valid.
    slots.splice (before, slots, moving);
    positionsValid = false;
    ++version;
}

void TraceFolderIndex::insertAfter (const juce::String& name, const juce::String& anchor)
{
    const juce::ScopedLock sl (lock);
    if (byFileName.count (name) != 0)
        return;

    if (anchor.isEmpty())
    {
        insert (slots.begin(), name);
        return;
    }

    const auto target = find (byFileName, anchor);
    if (target != slots.end())
        insert (std::next (target), name);
}

// Walks down to the entry of oldName and only marks it; its file name stays until the rename is
// completed. Entries met on the way that still carry a new name are dropped.
void TraceFolderIndex::announceRename (const juce::String& newName, const juce::String& oldName)
{
    const juce::ScopedLock sl (lock);

    for (auto slot = slots.begin(); slot != slots.end();)
    {
        if (slot->entry.newName.isNotEmpty())
        {
            // Steps on before erasing, since erasing a list node invalidates the iterators to it.
            const auto stale = slot++;
            erase (stale);
            continue;
        }

        if (slot->entry.fileName == oldName)
        {
            // Two renames cannot both end in one name: the later announcement holds.
            const auto earlier = find (byNewName, newName);
            // The earlier entry keeps its file name and place and loses only its announced name.
            if (earlier != slots.end())
                setNewName (earlier, {});
            setNewName (slot, newName);
            return;
        }
        ++slot;
    }
}

std::unique_ptr<juce::XmlElement> TraceFolderIndex::createXml() const
{
    const juce::ScopedLock sl (lock);
    auto index = std::make_unique<juce::XmlElement> (indexTag);
    auto* items = index->createNewChildElement (itemsTag);
    for (const auto& slot : slots)
    {
        auto* item = items->createNewChildElement (itemTag);
        item->setAttribute (fileNameAttribute, slot.entry.fileName);
        if (slot.entry.newName.isNotEmpty())
            item->setAttribute (newNameAttribute, slot.entry.newName);
    }
    return index;
}

void TraceFolderIndex::restoreFromXml (const juce::XmlElement& index)
{
    const juce::ScopedLock sl (lock);
    slots.clear();
    byFileName.clear();
    byNewName.clear();
    // An empty list counts as numbered, so the appends below number it from 0 as they go.
    positionsValid = true;
    ++version;

    if (! index.hasTagName (indexTag))
        return;
    const auto* items = index.getChildByName (itemsTag);
    if (items == nullptr)
        return;

    // Names become paths inside the folder: anything but a plain file name is dropped.
    for (const auto* item : items->getChildWithTagNameIterator (itemTag))
    {
        const auto fileName = item->getStringAttribute (fileNameAttribute);
        if (! vantor::SafeFiles::isPlainFileName (fileName) || byFileName.count (fileName) != 0)
            continue;

        const auto slot = insert (slots.end(), fileName);
        const auto newName = item->getStringAttribute (newNameAttribute);
        if (vantor::SafeFiles::isPlainFileName (newName) && byNewName.count (newName) == 0)
            setNewName (slot, newName);
    }
}

void TraceFolderIndex::removeIf (const std::function<bool (const Entry&)>& shouldRemove)
{
    const juce::ScopedLock sl (lock);
    // Runs from the end. slot++ moves to the entry after the erased one, and the next --slot then
    // reaches the one before it. shouldRemove is called with the lock held, so a slow test holds
    // up other threads.
    for (auto slot = slots.end(); slot != slots.begin();)
    {
        --slot;
        if (shouldRemove (slot->entry))
            erase (slot++);
    }
}

TraceFolderIndex::Slots::iterator TraceFolderIndex::find (const NameMap& map, const juce::String& name) const
{
    const auto found = map.find (name);
    return found == map.end() ? slots.end() : found->second;
}

TraceFolderIndex::Slots::iterator TraceFolderIndex::insert (Slots::iterator before, const juce::String& fileName)
{
    const auto appending = before == slots.end();
    // Read before the insertion: a last position of 4 gives 5, an empty list gives 0. Elsewhere 0
    // is a placeholder until renumber runs. Callers make sure that fileName is not yet present, or
    // the map would lose the older entry.
    const auto position = appending && ! slots.empty() ? slots.back().position + 1 : 0;
    const auto slot = slots.insert (before, Slot { { fileName, {} }, position });
    byFileName[fileName] = slot;
    ++version;

    // An entry appended to a numbered list keeps it numbered; any other insertion renumbers
    // on the next comparison.
    if (! appending)
        positionsValid = false;
    return slot;
}

void TraceFolderIndex::erase (Slots::iterator slot)
{
    // Removing an entry leaves the others' numbers in order.
    byFileName.erase (slot->entry.fileName);
    if (slot->entry.newName.isNotEmpty())
        byNewName.erase (slot->entry.newName);
    slots.erase (slot);
    ++version;
}

void TraceFolderIndex::setFileName (Slots::iterator slot, const juce::String& fileName)
{
    // An older entry of the same name describes the file that the rename replaced.
    const auto previous = find (byFileName, fileName);
    // Must precede the new mapping: erase removes by name and would otherwise take this slot's own
    // map entry.
    if (previous != slots.end() && previous != slot)
        erase (previous);

    byFileName.erase (slot->entry.fileName);
    slot->entry.fileName = fileName;
    byFileName[fileName] = slot;
    ++version;
}

// Leaves version alone, as neither the order nor a file name changes. Callers first free newName
// from any other entry.
void TraceFolderIndex::setNewName (Slots::iterator slot, const juce::String& newName)
{
    if (slot->entry.newName.isNotEmpty())
        byNewName.erase (slot->entry.newName);
    slot->entry.newName = newName;
    if (newName.isNotEmpty())
        byNewName[newName] = slot;
}

// Walks the whole list, so several moves in a row cost one pass at the next comparison.
void TraceFolderIndex::renumber() const
{
    int position = 0;
    for (auto& slot : slots)
        slot.position = position++;
    positionsValid = true;
}
