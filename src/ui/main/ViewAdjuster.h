#pragma once

#include <juce_core/juce_core.h>

class GraphViewController;

/** How a main window's view state is read and applied by the tab view cache, the view
    dialogs and the window's commands: which mode view shows, its layout, the data bar and the
    user bar. Implemented by the window's main component; applying and capturing a view preset
    (CViewMgr) are built here on top of the rest. Message thread. */
class ViewAdjuster
{
public:
    /** What captureView did. */
    enum CaptureResult : int { nothingCaptured = 0, notStandardLayout = 2, dialogOpened = 3 };

    virtual ~ViewAdjuster() = default;

    /** Applies the preset of that slot (0-9): its mode view, its layout and its plots. Nothing
        for an empty slot or one canApplyView refuses. */
    void applyView (int slot);
    /** Asks for a name in the "New View" dialog (non-blocking) and then stores the shown plot
        layout as preset of the slot chosen there (-1: the first free slot). The preset there
        is replaced only when the new one is acceptable. */
    int captureView (int slot);

    virtual void showLiveView() = 0;
    virtual bool isLiveView() = 0;
    virtual void showImpulseView() = 0;
    virtual bool isImpulseView() = 0;
    /** True in the impulse view; in the live view, whether it shows its standard layout. */
    virtual bool isStandardView() = 0;
    /** Standard layout (true) or the multi-spectrum layout (false), in the live view. */
    virtual void setStandardView (bool standard) = 0;

    virtual bool isDataBarVisible() = 0;
    virtual void setDataBarVisible (bool show) = 0;
    /** The width of the live view's shown data bar; -1 without live view. */
    virtual int getDataBarWidth() = 0;
    /** Widths below the data bar's minimum are ignored. */
    virtual void setDataBarWidth (int width) = 0;
    virtual juce::String getDataBarState() = 0;
    virtual void setDataBarState (const juce::String& state) = 0;

    virtual void setUserBarVisible (bool show) = 0;
    /** Whether the user view of that slot (0-9) can be applied to the shown tab. */
    virtual bool canApplyView (int slot) = 0;
    /** The graph controller of the shown mode view; null when it has none. */
    virtual GraphViewController* getGraphViewController() = 0;
};
