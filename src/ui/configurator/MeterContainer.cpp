/*
 * Turns the standard input zones into a meter for one table cell, then places that meter in
 * resized and paints the rounded frame, also computed there, behind it.
 */
#include "ui/configurator/MeterContainer.h"

#include "ui/configurator/MeterLevelProxy.h"

MeterContainer::MeterContainer()
{
    auto zones = CMeterCtrl::inputLevelZones();
    // The zones are a local copy, so the white end colour stays with this meter.
    for (auto& zone : zones)
        zone.endColour = juce::Colours::white;
    meter.setZones (zones);
    meter.setLevel (MeterLevelProxy::noLevel);
    // Clicks belong to the table row.
    meter.setInterceptsMouseClicks (false, false);
    setInterceptsMouseClicks (false, false);
    addAndMakeVisible (meter);
}

void MeterContainer::resized()
{
    const int width = getWidth(), height = getHeight();
    meter.setBounds (10, height / 4, width - 20, height / 2);
    const float frameHeight = 0.75f * (float) height;
    // At height 20 the frame spans y 2.5 to 17.5 and the meter y 5 to 15.
    frame = { 5.0f, ((float) height - frameHeight) / 2.0f, (float) width - 10.0f, frameHeight };
}

void MeterContainer::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::black);
    g.fillRoundedRectangle (frame, 3.0f);
    g.setColour (juce::Colour (frameColour));
    g.fillRoundedRectangle (frame.reduced (1.0f), 3.0f);
    g.setColour (juce::Colours::black);
    g.drawVerticalLine (getWidth() - 1, 0.0f, (float) getHeight());
}
