/*
 * Draws the time as text, asking the time source afresh at each paint, so no time is kept between
 * ticks. A timer that runs while the component is visible causes the repaints, and a configuration
 * message re-reads the 12/24-hour flag.
 */
#include "ui/controlbar/panels/CClock.h"

#include "app/ConfigKeys.h"
#include "app/ConfigStore.h"

CClock::CClock() : juce::Component ("Clock"), now ([] { return juce::Time::getCurrentTime(); })
{
    readSetting();
    ChangeMessageHub::getInstance()->addListener (this);
}

CClock::~CClock()
{
    ChangeMessageHub::getInstance()->removeListener (this);
}

// Hours 0 and 12 both read 12 in the 12-hour form, so five past midnight gives "12:05".
juce::String CClock::formatTime (const juce::Time& time, bool use24Hour)
{
    if (use24Hour)
        return time.formatted ("%H:%M");
    // "%I" pads the hour with a zero, and glibc has no flag that drops it.
    return juce::String (time.getHoursInAmPmFormat()) + time.formatted (":%M");
}

void CClock::readSetting()
{
    bool value = use24Hour;
    ConfigStore::getInstance()->getBool ({ ConfigKeys::Global::section }, ConfigKeys::Global::clock24Hour, value, use24Hour);
    use24Hour = value;
}

void CClock::changeMessageReceived (const CChangeMsg& message)
{
    // A message from another thread ends here and comes back on the message thread, so the flag
    // needs no lock.
    if (CChangeMessageInvoker::repostOffMessageThread (*this, message))
        return;
    if (message.getKind() == CChangeMsg::kindConfiguration && message.hasKey (ChangeKeys::config))
    {
        readSetting();
        repaint();
    }
}

void CClock::paint (juce::Graphics& g)
{
    g.setColour (findColour (juce::Label::textColourId));
    g.setFont (font);
    g.drawText (getText(), getLocalBounds(), juce::Justification::centred, false);
}

void CClock::visibilityChanged()
{
    if (isVisible())
        startTimer (repaintMilliseconds);
    else
        stopTimer();
}
