#pragma once

#include "ui/widgets/ShowingWatcher.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

/** A plain progress bar: the share done as a glass bar over a white field, optionally with
    the percentage written over it.
    setProgress may come from any thread (it only stores); the bar repaints itself every 10 ms
    while it is showing on the screen and not at all while it is hidden. */
class CProgressBar : public juce::Component, private juce::Timer
{
public:
    CProgressBar();
    ~CProgressBar() override;

    /** Stores the share done, held to 0..1, and whether to write the percentage. */
    virtual void setProgress (float newProgress, bool showPercentage);

    float getProgress() const noexcept { return progress.load(); }
    bool isShowingPercentage() const noexcept { return percentageShown.load(); }
    /** The text written over the bar: the rounded percentage and "%". */
    juce::String getPercentageText() const;
    /** Whether the 10 ms repaint runs (only while the bar is showing). */
    bool isRepainting() const { return isTimerRunning(); }

    void paint (juce::Graphics& g) override;

    juce::Colour backgroundColour { 0xFFFFFFFF };
    juce::Colour barColour { 0xFFADD8E6 };

private:
    void timerCallback() override;
    void visibilityChanged() override;
    void updateRepainting();

    std::atomic<float> progress { 0.0f };
    std::atomic<bool> percentageShown { true };
    ShowingWatcher watcher { *this, [this] { updateRepainting(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CProgressBar)
};
