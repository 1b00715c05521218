#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace BroadbandMeter
{
/** The SPL meter window's alarm display: flashes the window red every 500 ms and writes each
    alarm's text into the title bar (alarm 1 left of the title, other alarms right of it) until
    its duration has passed. Message thread. */
class AlarmHandler : private juce::Timer,
                     private juce::ComponentListener
{
public:
    using Clock = std::function<juce::int64()>;
    static constexpr int flashMilliseconds = 500;

    explicit AlarmHandler (juce::DocumentWindow& window);
    ~AlarmHandler() override;

    /** Tests: the time in ms (default: the system clock). */
    void setClock (Clock clock) { now = std::move (clock); }

    /** An alarm fired: shows "Alarm <number> - <level> dB" for its duration, unless the same
        slot was armed less than a second ago (a repeating alarm re-arms once a second). */
    void alarmTriggered (int number, int levelDb, int durationSeconds);
    void showAlarm1 (const juce::String& text, int durationSeconds);
    void showAlarm2 (const juce::String& text, int durationSeconds);
    void setNormalColour (juce::Colour colour) { normalColour = colour; }

    juce::Label& getLabel (int slot) { return slots[slot].label; }
    juce::int64 getDeadline (int slot) const { return slots[slot].deadline; }
    bool isFlashing() const { return isTimerRunning(); }
    /** One flash step as the timer runs it (tests). */
    void flash() { timerCallback(); }
    void layoutLabels();

private:
    struct Slot
    {
        juce::Label label;
        juce::int64 deadline = 0;   // ms; 0 = none
        juce::String text;
    };

    void show (Slot& slot, const juce::String& text, int durationSeconds);
    void timerCallback() override;
    void componentMovedOrResized (juce::Component&, bool, bool) override { layoutLabels(); }

    juce::DocumentWindow& window;
    juce::Colour flashColour { 0xffff0000 };
    juce::Colour normalColour;
    Slot slots[2];
    Clock now;
};
}
