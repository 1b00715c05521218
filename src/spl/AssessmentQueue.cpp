/*
 * Passes level assessments between threads through a fixed ring, oldest entry first. push fills
 * free entries and, once none is left, folds a new assessment into one already waiting; pop copies
 * an entry out under the same lock, so that no reference into the ring escapes.
 */
#include "spl/AssessmentQueue.h"

AssessmentQueue::AssessmentQueue (int capacity)
    : entries ((size_t) juce::jmax (1, capacity))
{
}

void AssessmentQueue::assign (ILevelAssessor::CalibratedAssessment& target, const ILevelAssessor::Assessment& source)
{
    // reset first: an uncalibrated assessment must not leave an earlier entry's calibrated levels
    target.reset();
    target.copyFrom (source);
}

bool AssessmentQueue::push (int deviceId, int channel, const ILevelAssessor::Assessment& assessment)
{
    const juce::ScopedLock sl (lock);
    const size_t capacity = entries.size();
    if (count < capacity)
    {
        auto& entry = entries[(head + count) % capacity];
        entry.deviceId = deviceId;
        entry.channel = channel;
        // The slot's maxima may still be from an earlier use; this flag keeps pop from copying
        // them.
        entry.merged = false;
        assign (entry.value, assessment);
        ++count;
        return true;
    }
    // Full: the newest waiting entry of this channel absorbs the assessment.
    for (size_t i = count; i-- > 0;)
    {
        auto& entry = entries[(head + i) % capacity];
        if (entry.deviceId != deviceId || entry.channel != channel)
            continue;
        // If levels 60, 70 and 65 meet in one entry, maxima takes 60, then the larger of 60 and
        // 70, while value ends as 65.
        if (entry.merged)
            entry.maxima.mergeMaximum (entry.value);
        else
            entry.maxima.copyFrom (entry.value);
        entry.merged = true;
        assign (entry.value, assessment);
        return true;
    }
    return false;
}

bool AssessmentQueue::pop (Entry& out)
{
    const juce::ScopedLock sl (lock);
    if (count == 0)
        return false;
    const auto& entry = entries[head];
    out.deviceId = entry.deviceId;
    out.channel = entry.channel;
    out.merged = entry.merged;
    // Without a merge out.maxima stays as the caller passed it, so it counts only when merged is
    // set.
    if (entry.merged)
        out.maxima.copyFrom (entry.maxima);
    out.value.reset();
    out.value.copyFrom (entry.value);
    head = (head + 1) % entries.size();
    --count;
    return true;
}

void AssessmentQueue::clear()
{
    const juce::ScopedLock sl (lock);
    head = 0;
    count = 0;
}

int AssessmentQueue::size() const
{
    const juce::ScopedLock sl (lock);
    return (int) count;
}
