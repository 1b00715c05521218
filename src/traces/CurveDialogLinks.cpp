/*
 * Holds callbacks that higher layers install and the curve dialogs trigger. Setters replace a
 * callback under one lock; each trigger copies its callback under that lock, releases it and then
 * runs the copy, doing nothing if it is empty.
 */
#include "traces/CurveDialogLinks.h"

namespace CurveDialogLinks
{
namespace
{
struct Links
{
    juce::CriticalSection lock;
    TargetCurveViews views;
    std::function<void()> weightingRemoved;
};

Links& links()
{
    static Links instance;
    return instance;
}

/** A copy of the link, run outside the lock so that a link may install links itself. */
std::function<void()> copyOf (const std::function<void()>& link)
{
    const juce::ScopedLock sl (links().lock);
    return link;
}
}

// Replaces both view callbacks together, so a member left empty in views switches that one off.
void setTargetCurveViews (TargetCurveViews views)
{
    const juce::ScopedLock sl (links().lock);
    links().views = std::move (views);
}

void refreshActiveTargetCurveView()
{
    if (auto link = copyOf (links().views.refreshActiveView))
        link();
}

void refreshEveryActiveTargetCurveView()
{
    if (auto link = copyOf (links().views.refreshEveryActiveView))
        link();
}

void setWeightingCurvesRemoved (std::function<void()> lookUpAgain)
{
    const juce::ScopedLock sl (links().lock);
    links().weightingRemoved = std::move (lookUpAgain);
}

void weightingCurvesRemoved()
{
    if (auto link = copyOf (links().weightingRemoved))
        link();
}
}
