#pragma once

#include "data/CMeasurement.h"

#include <memory>
#include <vector>

/** The members of one tab, in two families: the spectrum family (kinds 0 and 2) and the
    transfer-function family (kinds 1 and 3). Member positions count through the spectrum
    family first and go on into the transfer-function family; every walk over a tab's
    members uses that order.

    The list owns its measurements. It has a lock of its own, taken inside the data
    manager's and the tab's locks; predicates and operations run with it held and must not
    call back into the data manager. */
class MeasurementList
{
public:
    using Family = std::vector<std::unique_ptr<CMeasurement>>;
    /** A test on a member with a text argument (which may be null). */
    using Predicate = bool (*) (CMeasurement& measurement, const juce::String* argument);
    /** An operation on the member at that index of its family. */
    using Operation = void (*) (Family& family, int index);

    MeasurementList() = default;

    /** Appends the measurement to the end of its family; false for none or for a kind other
        than 0 to 3 (the measurement is then deleted). */
    bool append (std::unique_ptr<CMeasurement> measurement);

    /** The member at position i (spectrum family, then transfer-function family); null past
        the end or for a negative i. */
    CMeasurement* getMeasurement (int i) const;
    /** Element i of the transfer-function family; null past the end. */
    CMeasurement* getTransferFunctionMember (int i) const;

    /** The first member in member order for which predicate(member, argument) holds; null
        when none does or no predicate is given. */
    CMeasurement* findIf (Predicate predicate, const juce::String* argument) const;

    /** Finds the first member whose name equals the name ignoring case and calls
        operation(its family, its index); nothing for an empty name or no operation. */
    void applyToName (const juce::String& name, Operation operation);
    /** The same for exactly this member (names may repeat; the member is the one meant);
        false when the list does not hold it. */
    bool applyToMember (const CMeasurement* member, Operation operation);
    /** Deletes every member of both families. */
    void clear();

    /** Operations for applyToName. moveUp and moveDown swap the entry with its neighbour
        before or after it and do nothing at the ends; removeAndDelete drops the entry and
        deletes the measurement. */
    static void moveUp (Family& family, int index);
    static void moveDown (Family& family, int index);
    static void removeAndDelete (Family& family, int index);

private:
    mutable juce::CriticalSection lock;
    Family spectra;
    Family transferFunctions;

    JUCE_DECLARE_NON_COPYABLE (MeasurementList)
};

/** The member's name equals the argument ignoring case; false for a null argument. */
bool matchesMeasurementName (CMeasurement& measurement, const juce::String* name);
/** The member's id equals the argument ignoring case; false for a null argument. */
bool matchesMeasurementId (CMeasurement& measurement, const juce::String* id);
