#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A question with "OK", "Cancel" and a "Don't ask me again" tick box, titled "Vantor v8".
    OK ends the modal state with 1, Cancel and Escape with 0. */
class PromptWithOptOut : public juce::DialogWindow,
                         public juce::Button::Listener
{
public:
    explicit PromptWithOptOut (const juce::String& message);

    bool isOptOutTicked() const { return content.optOut.getToggleState(); }

    void buttonClicked (juce::Button* button) override;
    void closeButtonPressed() override;
    bool escapeKeyPressed() override;

    /** The controls, laid out over the content area. */
    class Content : public juce::Component
    {
    public:
        Content();
        void resized() override;

        juce::Label message;
        juce::ToggleButton optOut { "Don't ask me again" };
        juce::TextButton okButton { "OK" }, cancelButton { "Cancel" };
    };

    Content& getContent() { return content; }

private:
    Content content;
};
