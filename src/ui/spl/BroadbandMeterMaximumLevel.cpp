/*
 * Draws the held maximum as text beside a round lamp button whose click is passed to the listener.
 * The lamp's colour is baked into images, so a change to the flags shows only after updateLamp(),
 * which setOverload() and resized() call themselves.
 */
#include "ui/spl/BroadbandMeterMaximumLevel.h"

#include "ui/spl/BroadbandMeterLimitColours.h"

namespace BroadbandMeter
{
MaximumLevel::MaximumLevel() : juce::Component ("maximum level")
{
    // A toggled ImageButton shows its "down" image, so the lamp shows the state colour that
    // updateLamp() puts there.
    lamp.setToggleState (true, juce::dontSendNotification);
    lamp.addListener (this);
    addAndMakeVisible (lamp);
    lookAndFeelChanged();
}

void MaximumLevel::lookAndFeelChanged()
{
    textColour = findColour (juce::Label::textColourId);
    repaint();
}

void MaximumLevel::setOverload (bool on)
{
    if (on == overload)
        return;
    overload = on;
    grey = false;
    updateLamp();
}

juce::String MaximumLevel::getText() const
{
    if (overload)
        return "OVERLOAD";
    return "Max: " + (value == noValue ? juce::String() : juce::String (value, 1));
}

juce::Colour MaximumLevel::getLampColour() const
{
    if (overload)
        return juce::Colour (LimitColours::red);
    return juce::Colour (grey ? LimitColours::lampGrey : LimitColours::green);
}

void MaximumLevel::resized()
{
    const int H = (int) font.getHeight();
    textY = (getHeight() - H) / 2 - (int) font.getDescent();
    const int tw = font.getStringWidth ("Max: -XX.X");
    // The free width is split in three: for width 200, text 80 and H 20, the text starts at 33 and
    // the lamp at 146. Without free width, both keep H / 4 from the edges.
    textX = (getWidth() - tw - H) / 3;
    int lampX;
    if (textX <= 0)
    {
        textX = H / 4;
        lampX = getWidth() - 5 * H / 4;
    }
    else
    {
        lampX = tw + 2 * textX;
    }
    // Adding the descent back centres the lamp vertically.
    lamp.setBounds (lampX, textY + (int) font.getDescent(), H, H);
    updateLamp();
}

juce::Image MaximumLevel::makeLamp (juce::Colour inner) const
{
    // Before the first layout the lamp has no height, and an image needs at least one pixel.
    const int size = juce::jmax (1, lamp.getHeight());
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);
    g.setColour (juce::Colour (LimitColours::lampRim));
    g.fillEllipse (0.0f, 0.0f, (float) size, (float) size);
    g.setColour (inner);
    g.fillEllipse (1.0f, 1.0f, (float) size - 2.0f, (float) size - 2.0f);
    return image;
}

void MaximumLevel::updateLamp()
{
    const auto normal = makeLamp (juce::Colour (LimitColours::red));
    const auto pressed = makeLamp (getLampColour());
    lamp.setImages (false, false, true, normal, 1.0f, {}, normal, 1.0f, {}, pressed, 1.0f, {});
}

void MaximumLevel::paint (juce::Graphics& g)
{
    g.setFont (font);
    g.setColour (textColour);
    g.drawText (getText(), textX, textY, getWidth(), getHeight(), juce::Justification::topLeft, true);
}

void MaximumLevel::buttonClicked (juce::Button*)
{
    if (listener != nullptr)
        listener->maximumResetClicked();
}
}
