#pragma once

#include "ui/controlbar/panels/ILinkedCtrlListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A link toggle coupling two rows of a dialog: a bracket with a small toggle at its open
    side. The toggle is made at the first layout (a state set before it is not kept); later
    layouts leave it where it is. A click tells the listener, if there is one. Message thread. */
class CLinkedCtrl : public juce::Component,
                    private juce::Button::Listener
{
public:
    /** The bracket's colour id in the look-and-feel. */
    enum ColourIds : int { bracketColourId = 0x1005400 };

    explicit CLinkedCtrl (const juce::String& name);
    ~CLinkedCtrl() override;

    void setListener (ILinkedCtrlListener* newListener);
    /** Sets the toggle without telling the listener; nothing before the first layout. */
    void setLinked (bool linked);
    bool isLinked() const;
    /** The toggle, null before the first layout. */
    juce::ToggleButton* getToggle() const noexcept { return toggle.get(); }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void buttonClicked (juce::Button* button) override;

    juce::CriticalSection linkLock;
    std::unique_ptr<juce::ToggleButton> toggle;
    ILinkedCtrlListener* listener = nullptr;

    JUCE_DECLARE_NON_COPYABLE (CLinkedCtrl)
};
