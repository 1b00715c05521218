#pragma once

#include "ui/main/window/TitleBar.h"

/** "Select Config": continue with the current configuration, start a new one or pick a stored
    one, and whether to ask again at the next start. Shown as an undecorated desktop window;
    OK ends its modal state with the chosen option (low byte) and dontAskAgainFlag. */
class ConfigurationPrompt : public juce::Component,
                            private juce::Button::Listener
{
public:
    enum Option { noOption = 0, continueCurrent = 1, createNew = 2, selectPrevious = 3 };
    static constexpr int dontAskAgainFlag = 0x100;
    static constexpr int width = 550, height = 245;

    ConfigurationPrompt();

    /** The option ticked now, with dontAskAgainFlag when the box is ticked. */
    int getResult() const;
    juce::ToggleButton& getDontAskAgainBox() noexcept { return dontAskAgain; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void buttonClicked (juce::Button* button) override;

    TitleBar titleBar { "Select Config" };
    juce::Label title { "title", "Select your configuration preference:" };
    juce::ToggleButton continueButton { "Continue with the current configuration" };
    juce::ToggleButton createButton { "Create a new configuration" };
    juce::ToggleButton selectButton { "Select a previous configuration" };
    juce::ToggleButton dontAskAgain { "Do not show me this again." };
    juce::TextButton okButton { "OK" };
    juce::Image logo;
};
