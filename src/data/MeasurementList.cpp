/*
 * Keeps a tab's measurements in two vectors and presents them as one numbered sequence, so adding
 * or removing a spectrum shifts the position of every transfer function. Lookups hand out raw
 * pointers that the list still owns; they end with the entry. Reordering and deletion go through
 * applyToName or applyToMember, which find the entry and pass its family and index to an operation
 * while the lock is held.
 */
#include "data/MeasurementList.h"

#include <utility>

bool MeasurementList::append (std::unique_ptr<CMeasurement> measurement)
{
    if (measurement == nullptr)
        return false;

    // Read before the move below, which leaves the pointer empty.
    const auto kind = measurement->getKind();
    const juce::ScopedLock sl (lock);
    if (CMeasurement::isSpectrumFamily (kind))
        spectra.push_back (std::move (measurement));
    else if (CMeasurement::isTransferFunctionFamily (kind))
        transferFunctions.push_back (std::move (measurement));
    else
        return false;
    return true;
}

CMeasurement* MeasurementList::getMeasurement (int i) const
{
    const juce::ScopedLock sl (lock);
    if (i < 0)
        return nullptr;
    if (i < (int) spectra.size())
        return spectra[(size_t) i].get();

    // With 3 spectra, position 4 becomes index 1 of the transfer functions.
    i -= (int) spectra.size();
    return i < (int) transferFunctions.size() ? transferFunctions[(size_t) i].get() : nullptr;
}

CMeasurement* MeasurementList::getTransferFunctionMember (int i) const
{
    const juce::ScopedLock sl (lock);
    return juce::isPositiveAndBelow (i, (int) transferFunctions.size()) ? transferFunctions[(size_t) i].get() : nullptr;
}

CMeasurement* MeasurementList::findIf (Predicate predicate, const juce::String* argument) const
{
    if (predicate == nullptr)
        return nullptr;

    const juce::ScopedLock sl (lock);
    for (const auto* family : { &spectra, &transferFunctions })
        for (const auto& measurement : *family)
            if (predicate (*measurement, argument))
                return measurement.get();
    return nullptr;
}

void MeasurementList::applyToName (const juce::String& name, Operation operation)
{
    if (name.isEmpty() || operation == nullptr)
        return;

    const juce::ScopedLock sl (lock);
    // The search ends with the operation: it may have erased the entry, so neither loop may go on
    // over the vector.
    for (auto* family : { &spectra, &transferFunctions })
        for (size_t i = 0; i < family->size(); ++i)
            if ((*family)[i]->getName().equalsIgnoreCase (name))
                return operation (*family, (int) i);
}

bool MeasurementList::applyToMember (const CMeasurement* member, Operation operation)
{
    if (member == nullptr || operation == nullptr)
        return false;

    const juce::ScopedLock sl (lock);
    for (auto* family : { &spectra, &transferFunctions })
        for (size_t i = 0; i < family->size(); ++i)
            if ((*family)[i].get() == member)
            {
                // The member pointer may dangle after this call, as the operation can delete the
                // measurement.
                operation (*family, (int) i);
                return true;
            }
    return false;
}

void MeasurementList::clear()
{
    const juce::ScopedLock sl (lock);
    spectra.clear();
    transferFunctions.clear();
}

void MeasurementList::moveUp (Family& family, int index)
{
    if (index >= 1 && index < (int) family.size())
        std::swap (family[(size_t) index], family[(size_t) index - 1]);
}

void MeasurementList::moveDown (Family& family, int index)
{
    // The size is cast before the subtraction, so an empty family gives -1 instead of wrapping
    // round. With three entries, index 1 swaps with 2 and index 2 stays.
    if (index >= 0 && index < (int) family.size() - 1)
        std::swap (family[(size_t) index], family[(size_t) index + 1]);
}

void MeasurementList::removeAndDelete (Family& family, int index)
{
    // Later entries of the family move down by one, so indices held from before no longer fit.
    if (juce::isPositiveAndBelow (index, (int) family.size()))
        family.erase (family.begin() + index);
}

bool matchesMeasurementName (CMeasurement& measurement, const juce::String* name)
{
    return name != nullptr && measurement.getName().equalsIgnoreCase (*name);
}

bool matchesMeasurementId (CMeasurement& measurement, const juce::String* id)
{
    return id != nullptr && measurement.getId().equalsIgnoreCase (*id);
}
