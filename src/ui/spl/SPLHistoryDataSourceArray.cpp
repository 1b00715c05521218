/*
 * Keeps an ordered list of borrowed source pointers and tells its listeners about changes.
 * Duplicate tests and early returns rest on indexOf, which compares addresses. Removal and
 * reordering are announced before the vector changes and insertion after it, so a listener can
 * still look the source up by its index.
 */
#include "ui/spl/SPLHistoryDataSourceArray.h"

#include <algorithm>

namespace SPLHistory
{
IDataSource* DataSourceArray::operator[] (int index) const
{
    return index >= 0 && index < size() ? sources[(size_t) index] : nullptr;
}

int DataSourceArray::indexOf (const IDataSource* source) const
{
    const auto found = std::find (sources.begin(), sources.end(), source);
    return found != sources.end() ? (int) (found - sources.begin()) : -1;
}

void DataSourceArray::add (IDataSource* source)
{
    if (source == nullptr || contains (source))
        return;
    sources.insert (sources.begin(), source);
    for (auto* listener : listeners)
        listener->sourceAdded (source);
}

void DataSourceArray::remove (IDataSource* source)
{
    const int index = indexOf (source);
    if (index < 0)
        return;
    // The index was taken before these calls, so a listener must not alter the array from inside
    // the callback.
    for (auto* listener : listeners)
        listener->sourceRemoved (source);
    sources.erase (sources.begin() + index);
}

void DataSourceArray::bringToFront (IDataSource* source)
{
    const int index = indexOf (source);
    // Covers both -1 (not present) and 0 (already in front).
    if (index <= 0)
        return;
    for (auto* listener : listeners)
        listener->sourceBroughtToFront (source);
    sources.erase (sources.begin() + index);
    sources.insert (sources.begin(), source);
}

void DataSourceArray::rotate()
{
    if (sources.size() < 2)
        return;
    for (auto* listener : listeners)
        listener->sourcesRotated();
    // Rotates left by one: A, B, C becomes B, C, A.
    std::rotate (sources.begin(), sources.begin() + 1, sources.end());
}

void DataSourceArray::addListener (Listener* listener)
{
    if (listener != nullptr && std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

void DataSourceArray::removeListener (Listener* listener)
{
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}
}
