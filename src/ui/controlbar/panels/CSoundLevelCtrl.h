#pragma once

#include "ui/controlbar/panels/ISoundLevelControl.h"

/** The readout area of a main window. Today it shows the clock ("Global" / "Clock24Hour", read
    when made: 14:05 or 2:05), repainted every 500 ms while visible, on the area's rounded
    background; the level readout and its input chooser come with the SPL readout itself. Message thread. */
class CSoundLevelCtrl : public ISoundLevelControl,
                        private juce::Timer
{
public:
    static constexpr int outerColourId = 0x601, innerColourId = 0x600;
    static constexpr int clockIntervalMs = 500;

    explicit CSoundLevelCtrl (const juce::String& componentName);
    ~CSoundLevelCtrl() override;

    /** The clock's text for that time: "%H:%M" with the 24-hour setting, else the hour
        without a leading zero. */
    static juce::String formatTime (const juce::Time& time, bool use24Hour);

    void getAllCommands (juce::Array<juce::CommandID>&) override {}
    void getCommandInfo (juce::CommandID, juce::ApplicationCommandInfo&) override {}
    bool perform (const InvocationInfo&) override { return false; }

    void paint (juce::Graphics& g) override;
    void visibilityChanged() override;

private:
    void timerCallback() override { repaint(); }

    bool use24Hour = false;

    JUCE_DECLARE_NON_COPYABLE (CSoundLevelCtrl)
};
