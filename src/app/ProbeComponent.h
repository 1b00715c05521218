#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The content of the updater's "Checking for updates..." window (250 x 50): a label and
    a Cancel button that tells the listener. Message thread only. */
class ProbeComponent : public juce::Component
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void probeCancelled() = 0;
    };

    explicit ProbeComponent (Listener& listenerToTell);

    void resized() override;

private:
    juce::Label label { {}, "Checking for updates..." };
    juce::TextButton cancelButton { "Cancel" };

    JUCE_DECLARE_NON_COPYABLE (ProbeComponent)
};
