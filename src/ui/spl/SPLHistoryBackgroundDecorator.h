#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace SPLHistory
{
/** The rounded panel behind a part of the history window: placed inside the component it
    decorates, behind its other children, following its size and letting clicks through.
    Fill colour id 0x2010, outline 0x2011 (transparent colours are not drawn). */
class BackgroundDecorator : public juce::Component,
                            private juce::ComponentListener
{
public:
    enum ColourIds
    {
        fillColourId = 0x2010,
        outlineColourId = 0x2011
    };

    enum Corners
    {
        topLeft = 1,
        topRight = 2,
        bottomLeft = 4,
        bottomRight = 8,
        allCorners = 15
    };

    /** Adds itself to the decorated component, behind its children. */
    explicit BackgroundDecorator (juce::Component& decorated, int roundedCorners = allCorners);
    ~BackgroundDecorator() override;

    void setFillColour (juce::Colour colour) { setColour (fillColourId, colour); }
    void setOutlineColour (juce::Colour colour) { setColour (outlineColourId, colour); }
    juce::Colour getFillColour() const { return fill; }
    const juce::Path& getPath() const { return path; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void colourChanged() override;

private:
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;

    juce::Component& decorated;
    int corners;
    juce::Colour fill, outline;
    juce::Path path;
};
}
