#include "ui/library/IndexComparator.h"

int IndexComparator::compare (const juce::String& a, const juce::String& b)
{
    const juce::ScopedLock sl (index->getLock());
    return index->getPosition (a) - index->getPosition (b);
}
