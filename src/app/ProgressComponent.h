#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

/** The content of the updater's download window (450 x 150): a progress bar and a Cancel
    button that tells the listener.

    The bar follows a fraction that the download thread writes: 0 to 1, or any negative
    value while the length of the download is unknown, which shows a moving bar without a
    percentage. The component copies the fraction for its bar every 50 ms on the message
    thread; the fraction must outlive the component. */
class ProgressComponent : public juce::Component,
                          private juce::Timer
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void downloadCancelled() = 0;
    };

    ProgressComponent (Listener& listenerToTell, const std::atomic<double>& fractionToShow);

    /** The fraction the bar shows now. */
    double getShownFraction() const { return shownFraction; }

    void resized() override;

private:
    void timerCallback() override;

    const std::atomic<double>& fraction;
    double shownFraction;
    juce::ProgressBar bar { shownFraction };
    juce::TextButton cancelButton { "Cancel" };

    JUCE_DECLARE_NON_COPYABLE (ProgressComponent)
};
