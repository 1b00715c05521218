#pragma once

#include "ui/configurator/ConfiguratorContentComponent.h"

#include <optional>

/** The modal dialog in which inputs, measurements and SPL meters are set up ("Configurator").
    There is no Cancel: every page applies its changes as they are made; closing it (its close
    button, Escape or the I-O page's OK) tells the listener, which writes the configuration. */
class Configurator : public juce::DialogWindow
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** From the destructor, before the window goes. */
        virtual void configuratorClosing() = 0;
        /** Tells the user that a feature is not enabled yet. */
        virtual void featureNotAvailable() = 0;
        /** Closes the SPL history window when it is open, else opens it. */
        virtual void toggleSPLHistoryRequested() = 0;
        /** The calibration dialog of an input channel; the callback (owned by the receiver) is
            invoked when the dialog closes. */
        virtual void calibrationRequested (const juce::String& deviceName, const juce::String& channelName,
                                           juce::ModalComponentManager::Callback* callback) = 0;
    };

    static constexpr const char* windowName = "Configurator";

    Configurator (IWindowController& windowController, BroadbandMeter::IController& meterController);
    ~Configurator() override;

    void setListener (Listener* newListener) noexcept { listener = newListener; }
    Listener* getListener() const noexcept { return listener; }
    ConfiguratorContentComponent& getContent() noexcept { return content; }

    /** Applies a stored place ("x y width height") when it lies wholly on the screens; false
        (and the window left where it is) otherwise. */
    bool restoreLocation (const juce::String& storedBounds);
    /** The place a stored "x y width height" names, when it lies wholly within the screens. */
    static std::optional<juce::Rectangle<int>> boundsOnScreens (const juce::String& storedBounds,
                                                                const juce::RectangleList<int>& screens);
    /** A window's place as it is stored: "x y width height". */
    static juce::String locationText (juce::Rectangle<int> bounds);

    /** The close button and Escape. */
    void closeButtonPressed() override { exitModalState (1); }

private:
    ConfiguratorContentComponent content;
    Listener* listener = nullptr;
};
