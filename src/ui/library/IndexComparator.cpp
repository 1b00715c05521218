#include "ui/library/IndexComparator.h"

namespace
{
constexpr size_t firstCapacity = 64;

size_t slotFor (const void* text, size_t capacity)
{
    // Fibonacci hashing of the address; the low bits of heap addresses are always alike.
    return (size_t) (((juce::uint64) (juce::pointer_sized_uint) text * 0x9E3779B97F4A7C15ull) >> 20) & (capacity - 1);
}
}

IndexComparator::IndexComparator (std::shared_ptr<const TraceFolderIndex> indexToUse)
    : index (std::move (indexToUse))
{
    forgetAll();
}

int IndexComparator::compare (const juce::String& a, const juce::String& b)
{
    if (index->getVersion() != tableVersion)
        forgetAll();
    return positionOf (a) - positionOf (b);
}

int IndexComparator::positionOf (const juce::String& name)
{
    if (name.isEmpty())
        return index->getPosition (name);

    const auto* text = name.getCharPointer().getAddress();
    const auto mask = table.size() - 1;
    auto slot = slotFor (text, table.size());
    for (; table[slot].name.isNotEmpty(); slot = (slot + 1) & mask)
        if (table[slot].name.getCharPointer().getAddress() == text)
            return table[slot].position;

    const auto position = index->getPosition (name);

    // At most half full, so that probes stay short (names the index lacks may fill it).
    if (2 * (used + 1) > table.size())
    {
        auto old = std::move (table);
        resize (old.size() * 2);
        for (auto& entry : old)
            if (entry.name.isNotEmpty())
            {
                auto s = slotFor (entry.name.getCharPointer().getAddress(), table.size());
                while (table[s].name.isNotEmpty())
                    s = (s + 1) & (table.size() - 1);
                table[s] = std::move (entry);
                ++used;
            }
        slot = slotFor (text, table.size());
        while (table[slot].name.isNotEmpty())
            slot = (slot + 1) & (table.size() - 1);
    }

    table[slot] = { name, position };
    ++used;
    return position;
}

void IndexComparator::forgetAll()
{
    // Room for every name of the folder at most half full: a sort never grows the table.
    tableVersion = index->getVersion();
    resize ((size_t) index->size() * 2);
}

void IndexComparator::resize (size_t minimumCapacity)
{
    size_t capacity = firstCapacity;
    while (capacity < minimumCapacity)
        capacity *= 2;
    if (capacity != table.size())
        table.assign (capacity, {});
    else
        std::fill (table.begin(), table.end(), Remembered {});
    used = 0;
}
