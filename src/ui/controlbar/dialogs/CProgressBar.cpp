/*
 * Takes the share done from whatever thread reports it, keeps it in two atomics and lets a timer
 * repaint from them, so the writer never waits for the drawing. The timer follows isShowing(),
 * which is checked on visibility changes, on the watcher's call and again on each tick.
 */
#include "ui/controlbar/dialogs/CProgressBar.h"

CProgressBar::CProgressBar()
{
    setInterceptsMouseClicks (false, false);
}

CProgressBar::~CProgressBar()
{
    stopTimer();
}

void CProgressBar::setProgress (float newProgress, bool showPercentage)
{
    percentageShown.store (showPercentage);
    progress.store (juce::jlimit (0.0f, 1.0f, newProgress));
}

juce::String CProgressBar::getPercentageText() const
{
    // A share of 0.456 gives 45.6, which is rounded and written as "46%".
    return juce::String (juce::roundToInt (getProgress() * 100.0f)) + "%";
}

void CProgressBar::visibilityChanged()
{
    updateRepainting();
}

void CProgressBar::updateRepainting()
{
    if (isShowing())
    {
        // A running timer is left alone, since starting it again would restart its countdown.
        if (! isTimerRunning())
            startTimer (10);
    }
    else
    {
        stopTimer();
    }
}

void CProgressBar::timerCallback()
{
    // A parent hidden without telling us (a window closed behind our back) stops us too.
    if (! isShowing())
    {
        stopTimer();
        return;
    }
    repaint();
}

void CProgressBar::paint (juce::Graphics& g)
{
    const auto width = getWidth();
    const auto height = getHeight();
    g.fillAll (backgroundColour);
    g.setColour (backgroundColour.contrasting (0.2f));
    g.drawRect (getLocalBounds(), 1);

    const auto value = getProgress();
    if (dynamic_cast<juce::LookAndFeel_V2*> (&getLookAndFeel()) != nullptr)
    {
        // The two pixels taken off are the frame's: a width of 102 at 0.5 gives a bar 50 wide from
        // x 1.
        const auto barWidth = juce::jlimit (0.0f, (float) (width - 2), value * (float) (width - 2));
        if (barWidth > 0.0f)
            juce::LookAndFeel_V2::drawGlassLozenge (g, 1.0f, 1.0f, barWidth, (float) (height - 2), barColour,
                                                    0.5f, 0.0f, true, true, true, true);
    }

    if (isShowingPercentage())
    {
        g.setColour (juce::Colour::contrasting (barColour, backgroundColour));
        g.setFont ((float) height * 0.6f);
        g.drawText (getPercentageText(), getLocalBounds(), juce::Justification::centred, false);
    }
}
