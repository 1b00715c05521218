#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A table cell holding one 20 x 20 toggle button, centred. The owner sets its state without
    a notification; clicks may be left to the table (setInterceptsMouseClicks). Message thread
    only. */
class CGridToggleBtn : public juce::Component
{
public:
    CGridToggleBtn();

    void setToggleState (bool on) { button.setToggleState (on, juce::dontSendNotification); }
    bool getToggleState() const { return button.getToggleState(); }
    juce::ToggleButton& getButton() noexcept { return button; }

    void resized() override;

    static constexpr int buttonSize = 20;

private:
    juce::ToggleButton button;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CGridToggleBtn)
};
