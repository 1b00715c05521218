#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Keeps a window's content at a fixed width-to-height ratio while it is resized (by the user
    or the program), within the minimum and maximum sizes, and never lets the window's top go
    above the user area of its display. A ratio of 0 only clamps the size. */
class AspectRatioConstrainer : public juce::ComponentBoundsConstrainer
{
public:
    /** Takes the window's frame (content border) as it is now. */
    explicit AspectRatioConstrainer (juce::ResizableWindow& window);

    /** Content width / height; 0 for none. */
    void setRatio (double ratio) noexcept { aspectRatio = ratio; }
    double getRatio() const noexcept { return aspectRatio; }
    juce::BorderSize<int> getBorder() const noexcept { return border; }
    /** The display user area used for the top limit (tests; default: the window's display). */
    void setUserArea (juce::Rectangle<int> area) { userArea = area; }

    void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                      const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                      bool isStretchingBottom, bool isStretchingRight) override;

private:
    juce::Rectangle<int> currentUserArea() const;

    juce::BorderSize<int> border;
    double aspectRatio = 0.0;
    juce::ResizableWindow& window;
    juce::Rectangle<int> userArea;
};
