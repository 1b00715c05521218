/*
 * Signals alarms on a window by flashing its background red and showing red text in its title bar.
 * Each alarm has a slot with a text and a deadline, where a deadline of 0 marks it idle.
 * Triggering only fills the slot and starts the timer; the timer callback flashes, shows and hides
 * the labels, and stops itself when no slot is left.
 */
#include "ui/spl/BroadbandMeterAlarmHandler.h"

namespace BroadbandMeter
{
// The background colour at this moment is the one restored after an alarm.
AlarmHandler::AlarmHandler (juce::DocumentWindow& w)
    : window (w), normalColour (w.getBackgroundColour()), now ([] { return juce::Time::currentTimeMillis(); })
{
    for (auto& slot : slots)
    {
        slot.label.setBorderSize ({ 2, 0, 0, 0 });
        slot.label.setColour (juce::Label::textColourId, juce::Colour (0xffff0000));
        slot.label.setJustificationType (juce::Justification::centred);
        // Clicks pass through the labels, so they do not block the title bar beneath.
        slot.label.setInterceptsMouseClicks (false, false);
        window.Component::addChildComponent (slot.label);
    }
    layoutLabels();
    window.addComponentListener (this);
}

AlarmHandler::~AlarmHandler()
{
    window.removeComponentListener (this);
    stopTimer();
}

void AlarmHandler::alarmTriggered (int number, int levelDb, int durationSeconds)
{
    auto& slot = slots[number == 1 ? 0 : 1];
    // Ignores a repeat that would add little time. For a duration of 10 s with 9.2 s left, 10 - 9
    // is 1 and nothing happens; with 8.5 s left, 10 - 8 is 2 and the deadline is renewed. A
    // shorter duration never cuts a longer one.
    if (slot.deadline != 0 && durationSeconds - (int) ((slot.deadline - now()) / 1000) <= 1)
        return;
    show (slot, "Alarm " + juce::String (number) + " - " + juce::String (levelDb) + " dB", durationSeconds);
}

void AlarmHandler::showAlarm1 (const juce::String& text, int durationSeconds) { show (slots[0], text, durationSeconds); }
void AlarmHandler::showAlarm2 (const juce::String& text, int durationSeconds) { show (slots[1], text, durationSeconds); }

void AlarmHandler::show (Slot& slot, const juce::String& text, int durationSeconds)
{
    slot.text = text;
    slot.deadline = now() + (juce::int64) durationSeconds * 1000;
    // Both slots share one timer, so a second alarm does not disturb the flashing.
    if (! isTimerRunning())
    {
        flashColour = juce::Colour (0xffff0000);
        startTimer (flashMilliseconds);
    }
}

void AlarmHandler::timerCallback()
{
    // Swapping the two colours at each tick makes the window alternate between them.
    const auto current = window.getBackgroundColour();
    window.setBackgroundColour (flashColour);
    flashColour = current;
    const auto time = now();
    bool any = false;
    for (auto& slot : slots)
    {
        if (slot.deadline == 0)
            continue;
        if (time >= slot.deadline)
        {
            slot.deadline = 0;
            slot.label.setVisible (false);
            continue;
        }
        any = true;
        if (! slot.label.isVisible())
        {
            slot.label.setText (slot.text, juce::dontSendNotification);
            slot.label.setVisible (true);
            slot.label.toFront (false);
        }
    }
    if (! any)
    {
        stopTimer();
        // The last swap may have left the window red.
        window.setBackgroundColour (normalColour);
    }
}

void AlarmHandler::layoutLabels()
{
    const int T = window.getTitleBarHeight();
    const int W = window.getWidth();
    const int titleWidth = juce::Font ((float) T).getStringWidth (window.getName());
    // The space on either side of a centred title.
    const int cx = (W - titleWidth) / 2;
    int d = 0, e = W;
    bool anyButton = false;
    for (auto* button : { window.getCloseButton(), window.getMinimiseButton(), window.getMaximiseButton() })
        if (button != nullptr && button->isVisible())
        {
            anyButton = true;
            d = juce::jmax (d, button->getRight());
            e = juce::jmin (e, button->getX());
        }
    if (! anyButton)
    {
        d = 0;
        e = W;
    }
    // The width taken by the buttons on their side, plus 5. With W 400 and buttons from 320 to
    // 395, g is 85; for a title 100 wide, cx is 150 and the second label runs from 250 to 315,
    // just short of the buttons. Without buttons g is 5.
    const int g = juce::jmin (d, W - e) + 5;
    if (d < W / 2)
    {
        slots[0].label.setBounds (g, 0, cx - g, T);
        slots[1].label.setBounds (W - cx, 0, cx, T);
    }
    else
    {
        slots[0].label.setBounds (0, 0, cx, T);
        slots[1].label.setBounds (W - cx, 0, cx - g, T);
    }
}
}
