#pragma once

#include "app/ChangeMessageHub.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The clock of the SPL and clock readout ("Clock"): the local time in a bold 60-point font,
    24-hour ("14:05") when "Global" / "Clock24Hour" says so, else 12-hour without a leading
    zero ("2:05"). Repaints every 500 ms while visible; reads the setting when made and on
    every "Config" change message. Message thread. */
class CClock : public juce::Component,
               private juce::Timer,
               private IChangeMessageListener
{
public:
    using TimeSource = std::function<juce::Time()>;
    static constexpr int repaintMilliseconds = 500;

    CClock();
    ~CClock() override;

    /** Tests: where the time comes from (default: the system clock). */
    void setTimeSource (TimeSource source) { now = std::move (source); }

    /** The text for that time. */
    static juce::String formatTime (const juce::Time& time, bool use24Hour);
    /** What the clock shows now. */
    juce::String getText() const { return formatTime (now(), use24Hour); }
    bool uses24Hour() const noexcept { return use24Hour; }

    void paint (juce::Graphics& g) override;
    void visibilityChanged() override;

private:
    void timerCallback() override { repaint(); }
    void changeMessageReceived (const CChangeMsg& message) override;
    void readSetting();

    bool use24Hour = false;
    juce::Font font { 60.0f, juce::Font::bold };
    TimeSource now;
};
