#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The base of a measurement's settings pages: the page tells its host (the "Measurement
    Config" page) of the changes the host shows in its tree and table. */
class ConfigMeasurementSettings
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** A name, colour or delay of the page's measurement changed. */
        virtual void measurementSettingsChanged() = 0;

    private:
        // Questions answered after the host closed must find it gone.
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    virtual ~ConfigMeasurementSettings() = default;

    /** Not owned; may be null. */
    void setSettingsListener (Listener* newListener) noexcept { settingsListener = newListener; }
    Listener* getSettingsListener() const noexcept { return settingsListener; }

protected:
    void notifySettingsListener()
    {
        if (settingsListener != nullptr)
            settingsListener->measurementSettingsChanged();
    }

private:
    Listener* settingsListener = nullptr;
};
