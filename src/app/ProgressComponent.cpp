/*
 * Feeds a progress bar from a fraction written elsewhere and passes cancel clicks to a listener,
 * which must outlive the component.
 */
#include "app/ProgressComponent.h"

ProgressComponent::ProgressComponent (Listener& listenerToTell, const std::atomic<double>& fractionToShow)
    : fraction (fractionToShow),
      shownFraction (fractionToShow.load())
{
    addAndMakeVisible (bar);
    addAndMakeVisible (cancelButton);
    cancelButton.onClick = [&listenerToTell] { listenerToTell.downloadCancelled(); };
    setSize (450, 150);
    startTimer (50);
}

void ProgressComponent::timerCallback()
{
    // No repaint is requested: the bar polls this double with its own timer.
    shownFraction = fraction.load();
}

void ProgressComponent::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    bar.setBounds (10, (h - 25) / 2, w - 20, 25);
    cancelButton.setBounds (w - 60, h - 30, 50, 20);
}
