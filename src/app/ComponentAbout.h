#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The content of the About dialog: the product logo, title and version, a copyright line,
    a legal notice and a Close button, 400 x 270 pixels.

    Close ends the enclosing dialog window: its modal state with result 1 when it is modal,
    otherwise the window closes as through its title-bar button. The logo is our own image,
    drawn once in code. Message thread only. */
class ComponentAbout : public juce::Component,
                       private juce::Button::Listener
{
public:
    ComponentAbout();
    ~ComponentAbout() override;

    void paint (juce::Graphics& g) override;

    static constexpr int width = 400;
    static constexpr int height = 270;

    /** The component id of the Close button. */
    static inline const juce::String closeButtonId { "2" };

private:
    void buildContent();
    void buttonClicked (juce::Button* button) override;
    void addLabel (const juce::String& text, juce::Rectangle<int> bounds, const juce::Font& font);

    juce::Image logo;
    bool built = false;
    juce::OwnedArray<juce::Component> children;

    JUCE_DECLARE_NON_COPYABLE (ComponentAbout)
};
