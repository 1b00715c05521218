#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

/** The row of command buttons along the bottom of a main window: up to ten buttons in equal
    slots, each invoking its command through the application command manager and enabled
    exactly while its command is. Message thread. */
class UserBar : public juce::Component,
                private juce::Button::Listener,
                private juce::ApplicationCommandManagerListener
{
public:
    static constexpr int outerColourId = 0x1600, innerColourId = 0x1601;
    static constexpr int slotCount = 10;

    /** Listens to the command manager (not owned) for its whole life. */
    UserBar (const juce::String& componentName, juce::ApplicationCommandManager& commands);
    ~UserBar() override;

    /** One button per position whose id is not 0 and whose text is not empty, closing up
        from the left. */
    void setCommands (const juce::Array<juce::CommandID>& commandIds, const juce::StringArray& texts);
    /** The ids and texts of the buttons, in button order. */
    void getCommands (juce::Array<juce::CommandID>& commandIds, juce::StringArray& texts) const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;

private:
    class UserBarButton : public juce::Button
    {
    public:
        UserBarButton (const juce::String& text, juce::CommandID id);
        juce::CommandID getCommandId() const noexcept { return commandId; }
        void paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

    private:
        const juce::CommandID commandId;
    };

    void buttonClicked (juce::Button* button) override;
    void applicationCommandInvoked (const juce::ApplicationCommandTarget::InvocationInfo&) override {}
    void applicationCommandListChanged() override;

    juce::ApplicationCommandManager& commandManager;
    std::vector<std::unique_ptr<UserBarButton>> buttons;
    juce::Colour outerColour, innerColour;

    JUCE_DECLARE_NON_COPYABLE (UserBar)
};
