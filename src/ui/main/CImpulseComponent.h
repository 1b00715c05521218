#pragma once

#include "app/SerializedApplicationCommandTarget.h"
#include "ui/controlbar/BarController.h"
#include "ui/widgets/ConfigurableComponent.h"

/** The impulse-response mode view of a main window, as far as the window needs it today: it
    takes the window's place below the tab bar, keeps the tab it shows, folds the user bar with
    its "Toggle Command Bar" arrow and ends the window's command chain. Its graph, control
    panel, capture and files come with the impulse view itself. Message thread. */
class CImpulseComponent : public ConfigurableComponent,
                          public BarController,
                          public SerializedApplicationCommandTarget
{
public:
    explicit CImpulseComponent (const juce::String& componentName);
    ~CImpulseComponent() override;

    void selectGroup (const juce::Uuid& groupId) { group = groupId; }
    juce::Uuid getGroup() const noexcept { return group; }
    /** The height kept free at the top for the window's SPL readout. */
    void setControlBarTopOffset (int offset);

    void getAllCommands (juce::Array<juce::CommandID>&) override {}
    void getCommandInfo (juce::CommandID, juce::ApplicationCommandInfo&) override {}
    bool perform (const InvocationInfo&) override { return false; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::Uuid group = juce::Uuid::null();
    int controlBarTopOffset = 0;

    JUCE_DECLARE_NON_COPYABLE (CImpulseComponent)
};
