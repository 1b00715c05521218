#pragma once

#include "spl/ILevelAssessor.h"

#include <vector>

/** The level ledger's queue of assessments waiting to be filed: a ring of entries made once, so
    its memory is fixed. When the ring is full, a new assessment is merged into the entry that
    already waits for its channel: that entry keeps the merged maxima of what it held and takes
    the newest values, so nothing is lost when filing falls behind.
    Threads: push on the assessor threads, pop on the ledger's dispatch thread, clear on the
    message thread; one lock guards the ring and is held only while copying one entry. */
class AssessmentQueue
{
public:
    struct Entry
    {
        int deviceId = 0;
        int channel = 0;
        /** The maxima of the assessments merged before the newest one (merged only). */
        bool merged = false;
        ILevelAssessor::CalibratedAssessment maxima;
        ILevelAssessor::CalibratedAssessment value;
    };

    explicit AssessmentQueue (int capacity);

    /** False (nothing stored) only when the ring is full and no entry of that channel waits. */
    bool push (int deviceId, int channel, const ILevelAssessor::Assessment& assessment);
    /** Copies the oldest entry into out and frees it; false when empty. */
    bool pop (Entry& out);
    void clear();
    int size() const;
    int getCapacity() const { return (int) entries.size(); }

private:
    static void assign (ILevelAssessor::CalibratedAssessment& target, const ILevelAssessor::Assessment& source);
    mutable juce::CriticalSection lock;
    std::vector<Entry> entries;
    size_t head = 0;   // oldest entry
    size_t count = 0;
};
