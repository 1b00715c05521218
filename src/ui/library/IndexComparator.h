#pragma once

#include "ui/library/ITraceDirectoryModel.h"
#include "ui/library/TraceFolderIndex.h"

#include <memory>

/** Orders names by their place in one folder's index (see TraceFolderIndex::getPosition):
    two hash look-ups under the index's lock per comparison. It shares the index with the
    folder's scanner, so a tree that keeps it after the scanner went (the library root
    changed) sorts by the last order instead of touching freed memory. */
class IndexComparator : public ITraceDirectoryModel::Comparator
{
public:
    explicit IndexComparator (std::shared_ptr<const TraceFolderIndex> indexToUse) : index (std::move (indexToUse)) {}

    int compare (const juce::String& a, const juce::String& b) override;

private:
    std::shared_ptr<const TraceFolderIndex> index;
};
