#include "ui/controlbar/panels/CSoundLevelCtrl.h"

#include "app/ConfigKeys.h"
#include "app/ConfigStore.h"

CSoundLevelCtrl::CSoundLevelCtrl (const juce::String& componentName) : ISoundLevelControl (componentName)
{
    setSize (preferredWidth, preferredHeight);
    ConfigStore::getInstance()->getBool ({ ConfigKeys::Global::section }, ConfigKeys::Global::clock24Hour, use24Hour, false);
}

CSoundLevelCtrl::~CSoundLevelCtrl()
{
    stopTimer();
}

juce::String CSoundLevelCtrl::formatTime (const juce::Time& time, bool use24Hour)
{
    if (use24Hour)
        return time.formatted ("%H:%M");
    return juce::String (time.getHoursInAmPmFormat()) + time.formatted (":%M");
}

void CSoundLevelCtrl::paint (juce::Graphics& g)
{
    // Rounded on the right only: the area hangs from the window's right edge.
    const auto shape = [] (juce::Rectangle<float> area)
    {
        juce::Path path;
        path.addRoundedRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                  juce::jmin (area.getWidth() / 2, 8.0f), juce::jmin (area.getHeight() / 2, 8.0f),
                                  false, true, false, true);
        return path;
    };
    g.setColour (findColour (outerColourId));
    g.fillPath (shape (getLocalBounds().toFloat()));
    g.setColour (findColour (innerColourId));
    g.fillPath (shape (getLocalBounds().toFloat().reduced (1.0f)));

    g.setColour (findColour (juce::Label::textColourId));
    g.setFont (juce::Font (60.0f, juce::Font::bold));
    g.drawFittedText (formatTime (juce::Time::getCurrentTime(), use24Hour), getLocalBounds(), juce::Justification::centred, 1);
}

void CSoundLevelCtrl::visibilityChanged()
{
    if (isVisible())
        startTimer (clockIntervalMs);
    else
        stopTimer();
}
