#pragma once

#include "graph/IWidget.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The crop toggle of the impulse master plot ("CropWidget" of "IRMaster", 32 x 32): each
    click toggles it and tells the listeners at once, which crop the impulse response to the
    selection. A button face (normal, highlighted when hovered, toggled) with a crop symbol. */
class CWidgetIRCrop : public IWidget
{
public:
    CWidgetIRCrop();
    ~CWidgetIRCrop() override;

    bool isToggled() const;
    /** Shows the toggle state without telling the listeners (the impulse's cropped state). */
    void setToggled (bool on);

    void clicked (int x, int y, bool flag) override;
    void hovered (int x, int y, bool flag) override;
    void refreshColours() override;
    void renderTexture() override;
    void deleteTexture() override;

protected:
    unsigned int textureFor (bool highlighted) const override;

private:
    void paintState (juce::Graphics& g, juce::Colour face, float s);

    bool toggled = false;
    bool pressed = false, hover = false;
    unsigned int normalTexture = 0, highlightedTexture = 0, toggledTexture = 0;
    juce::Colour buttonColour, buttonOnColour, symbolColour;
    // Only handed to the look-and-feel to paint a button face; never shown.
    juce::TextButton face;
};
