#pragma once

#include "ui/library/ITraceDirectoryModel.h"
#include "ui/library/TraceFolderIndex.h"

#include <memory>
#include <vector>

/** Orders names by their place in one folder's index (see TraceFolderIndex::getPosition).

    A tree sorts the same names again and again, and the names it holds share their text with
    the index (they are the ones the scanner reported). So the comparator remembers each
    name's place by the address of its text, in a flat table that stays in the processor's
    cache, until the index changes: a comparison then costs about what comparing two names
    costs. A name seen for the first time is looked up in the index under its lock.

    It shares the index with the folder's scanner, so a tree that keeps it after the scanner
    went (the library root changed) sorts by the last order instead of touching freed memory.
    One comparator serves one thread (the message thread). */
class IndexComparator : public ITraceDirectoryModel::Comparator
{
public:
    explicit IndexComparator (std::shared_ptr<const TraceFolderIndex> indexToUse);

    int compare (const juce::String& a, const juce::String& b) override;

private:
    struct Remembered
    {
        juce::String name;   // holds the text, so that no other name can take its address
        int position = -1;
    };

    int positionOf (const juce::String& name);
    void forgetAll();
    void resize (size_t minimumCapacity);

    std::shared_ptr<const TraceFolderIndex> index;
    std::vector<Remembered> table;   // open addressing by text address; size a power of two
    size_t used = 0;
    juce::uint64 tableVersion = 0;
};
