#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** What the curve dialogs ask of the libraries above the traces, which install it: the graph
    registry rebuilds the target-curve lists of graph views, the data manager looks its
    weighting curves up again. The traces library links neither. A link not installed does
    nothing. Installed and called on any thread; the calls come from the message thread. */
namespace CurveDialogLinks
{
struct TargetCurveViews
{
    /** The target-curve list of the view "ActiveView" of the graph "ActiveGraph" is rebuilt
        from the library. */
    std::function<void()> refreshActiveView;
    /** The same for the view "ActiveView" of every registered graph. */
    std::function<void()> refreshEveryActiveView;
};

void setTargetCurveViews (TargetCurveViews views);
void refreshActiveTargetCurveView();
void refreshEveryActiveTargetCurveView();

/** Run after a weighting curve left the library, so that no setting keeps it. */
void setWeightingCurvesRemoved (std::function<void()> lookUpAgain);
void weightingCurvesRemoved();
}
