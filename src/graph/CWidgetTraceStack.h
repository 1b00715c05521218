#pragma once

#include "graph/IWidget.h"

/** The name of a plot's front trace at its top right (layout flags 12), with a menu arrow; a
    click only tells the listeners. Drawn in the caller's current colour; at least 60 pixels
    wide, wider for a long name. */
class CWidgetTraceStack : public IWidget
{
public:
    CWidgetTraceStack (const juce::String& name, const juce::String& ownerName);

    /** The shown text (the view sets the front trace's name); marks the texture when changed. */
    void setText (const juce::String& text);
    juce::String getText() const;

    void draw (bool highlighted, float width, float height, float x, float y, float z, bool centreX, bool centreY) override;
    void clicked (int x, int y, bool flag) override;
    void hovered (int x, int y, bool flag) override;
    void refreshColours() override;
    void renderTexture() override;

private:
    juce::String text;
};
