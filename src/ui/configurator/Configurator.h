#pragma once

#include "ui/configurator/ConfiguratorContentComponent.h"

/** The modal dialog in which inputs, measurements and SPL meters are set up ("Configurator").
    There is no Cancel: every page applies its changes as they are made; closing it (its close
    button, Escape or a page's OK) tells the listener, which writes the configuration. */
class Configurator : public juce::DialogWindow
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** From the destructor, before the window goes. */
        virtual void configuratorClosing() = 0;
    };

    explicit Configurator (BroadbandMeter::IController& meterController);
    ~Configurator() override;

    void setListener (Listener* newListener) noexcept { listener = newListener; }
    ConfiguratorContentComponent& getContent() noexcept { return content; }

    /** The close button and Escape. */
    void closeButtonPressed() override { exitModalState (1); }

private:
    ConfiguratorContentComponent content;
    Listener* listener = nullptr;
};
