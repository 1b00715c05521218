#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CGraph;
class CNewViewDlg;

/** Ends a capture: when the "New View" dialog closes with OK (result 0) and a free name, the
    shown plots of the graph's active view become the preset of the slot chosen there (mode 0
    for the live view "ViewLive", else 1), without live IR plots and the impulse overview. A
    layout with nothing else leaves the slot's preset as it was. Message thread. */
class CaptureViewHandler : public juce::ModalComponentManager::Callback
{
public:
    CaptureViewHandler (CNewViewDlg& dialog, CGraph& graph);
    void modalStateFinished (int result) override;

private:
    juce::Component::SafePointer<CNewViewDlg> dialog;
    juce::Component::SafePointer<CGraph> graph;
};
