#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** "New View": a name for a view preset and, when given a slot (0-8), the slot to store it in
    ("CboSlot", items "n : <preset name>" or "n : --Empty--"). OK (or Return in the name) closes
    with result 0 when the name is free among the presets, else keeps the dialog open with the
    "ViewInvalidName" alert; Cancel and Escape close with result 1. The name editor keeps the
    keyboard focus while the dialog shows. Run it modally; message thread. */
class CNewViewDlg : public juce::DialogWindow,
                    private juce::Timer
{
public:
    static constexpr int contentWidth = 275, heightWithSlot = 100, heightWithoutSlot = 75;
    static constexpr int maximumNameLength = 32, focusIntervalMs = 50;

    /** A negative slot leaves the slot row out (renaming). */
    CNewViewDlg (const juce::String& initialName, int slot);
    ~CNewViewDlg() override;

    /** The name as accepted (trimmed). */
    juce::String getViewName() const { return viewName; }
    /** The chosen slot (0-8), -1 without slot row. */
    int getSlot() const { return slot; }
    /** What OK and Return do. */
    void accept();

    void closeButtonPressed() override;

private:
    class Content;
    void timerCallback() override;

    juce::String viewName;
    int slot;
    Content* content = nullptr;

    JUCE_DECLARE_NON_COPYABLE (CNewViewDlg)
};
